/*
 * Declares TRackData's serializable fields, naming the rack numbers and the recording id
 * CURRENTNR, NEWNR and MPRID; the delete flag has no field name and starts False.
 */
#include "uRestObjects.MilkYields.h"

using namespace Qt::StringLiterals;

SO_FIELDS(TRackData, "uRestObjects.MilkYields", SO_FIELD(FCurrentNR, Serializable(), DBFieldName(u"CURRENTNR"_s)),
          SO_FIELD(FNewNR, Serializable(), DBFieldName(u"NEWNR"_s)),
          SO_FIELD(FMPRID, Serializable(), DBFieldName(u"MPRID"_s)), SO_FIELD(FDelete, Serializable()))

TRackData::TRackData() : FDelete(false) {}
