#pragma once

// The printf-like format routine over argument lists that request paths are built with.

#include "SysUtils.h"
#include "uArrayHelper.h"

#include <QString>

// The text-formatting routine over an argument list: %s %d %u %x %f %g %e %n %m, each with
// optional "index:", "-", width and ".precision" ("*" takes the width or precision from the
// next integer argument); "%%" is one "%". A directive without an argument, or whose
// argument is of the wrong kind, raises EConvertError "Format '%s' invalid or incompatible
// with argument".
QString Format(const QString &AFormat, const TConstArray &AArgs);
