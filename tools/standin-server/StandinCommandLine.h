#pragma once

#include "StandinFarmServer.h"

#include <QString>
#include <QStringList>

// Reads the program's arguments (the program name first) into AOptions; false with AError for
// an unknown option, a bad value or an unreadable certificate or key. AHelp is set for --help.
bool ParseStandinCommandLine(const QStringList &AArguments, TStandinOptions &AOptions, bool &AHelp, QString &AError);
QString StandinUsage();
