#pragma once

// The entries of server code lists.

#include "uSOClasses.h"

// An entry of a server code list; its JSON keys are given explicitly.
class TSOVMCode : public TSerializableObject
{
    SO_CLASS(TSOVMCode, TSerializableObject)
public:
    SO_PROPERTY(Code, FCode)
    SO_PROPERTY(Abbr, FAbbr)
    SO_PROPERTY(Description1, FDescription1)
    SO_PROPERTY(Description2, FDescription2)
    SO_PROPERTY(Description3, FDescription3)
    SO_PROPERTY(Description4, FDescription4)
    SO_PROPERTY(Sort, FSort)
    SO_PROPERTY(Value1, FValue1)
    SO_PROPERTY(Value2, FValue2)
    SO_PROPERTY(InActive, FInActive)

private:
    qint64 FCode = 0;
    VMNullable<QString> FAbbr;
    VMNullable<QString> FDescription1;
    VMNullable<QString> FDescription2;
    VMNullable<QString> FDescription3;
    VMNullable<QString> FDescription4;
    VMNullable<qint32> FSort;
    VMNullable<qint32> FValue1;
    VMNullable<qint32> FValue2;
    VMNullable<bool> FInActive;
};

// Registers the code-list class by name (part of the client's data-class registration).
void RegisterCodeClasses();
