#pragma once

// The rack numbers of a milk-yield recording.

#include "uRestObjects.Base.h"

// One rack of a milk-yield recording.
class TRackData : public TBaseRestObject
{
    SO_CLASS(TRackData, TBaseRestObject)
public:
    TRackData();

    // The rack number as recorded.
    SO_PROPERTY(CurrentNR, FCurrentNR)
    // The corrected rack number.
    SO_PROPERTY(NewNR, FNewNR)
    // Id of the milk-yield recording.
    SO_PROPERTY(MPRID, FMPRID)
    // Remove this rack; False (not null) on a new object.
    SO_PROPERTY(Delete, FDelete)

private:
    VMNullable<qint32> FCurrentNR;
    VMNullable<qint32> FNewNR;
    VMNullable<qint64> FMPRID;
    VMNullable<bool> FDelete;
};
