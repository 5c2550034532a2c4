#pragma once

// The logged-in user's rights group as the server sends it.

#include "uRestObjects.Base.h"

#include <QList>

// The rights group of the logged-in user, as the server sends it under "/group".
class TQORGroup : public TBaseRestObject
{
    SO_CLASS(TQORGroup, TBaseRestObject)
public:
    SO_PROPERTY(ID, FID)
    SO_PROPERTY(Enabled, FEnabled)
    SO_PROPERTY(Name, FName)
    // Codes of the rights the group holds.
    SO_PROPERTY(Rights, FRights)
    // Codes of the capabilities.
    SO_PROPERTY(Capabilities, FCapabilities)
    // Ids of the companies the group may reach.
    SO_PROPERTY(AccessibleCompanies, FAccessibleCompanies)

private:
    VMNullable<qint32> FID;
    VMNullable<bool> FEnabled;
    VMNullable<QString> FName;
    QList<qint32> FRights;
    QList<qint32> FCapabilities;
    QList<qint64> FAccessibleCompanies;
};

// Registers TQORGroup by name; called at start-up after RegisterRestObjectClasses (and by tests).
void RegisterGroupClasses();
