#pragma once

// The hypermedia link that server records carry.

#include "uSOClasses.h"

// A hypermedia link of a server record.
class TSOHATEOASLink : public TSerializableObject
{
    SO_CLASS(TSOHATEOASLink, TSerializableObject)
public:
    SO_PROPERTY(Rel, FRel)
    SO_PROPERTY(HRef, FHRef)

private:
    QString FRel;
    QString FHRef;
};
