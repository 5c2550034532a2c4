#pragma once

// The common head of several server records.

#include "uSOClasses.h"

// The common head of several server records.
class TBaseRestObject : public TSerializableObject
{
    SO_CLASS(TBaseRestObject, TSerializableObject)
public:
    SO_PROPERTY(Created, FCreated)
    SO_PROPERTY(Updated, FUpdated)
    SO_PROPERTY(User, FUser)

private:
    VMNullable<TDateTime> FCreated;
    VMNullable<TDateTime> FUpdated;
    VMNullable<qint64> FUser;
};
