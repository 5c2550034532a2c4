/*
 * Creates the text of new random GUIDs through Qt's QUuid.
 */
#include "uString.h"

#include <QUuid>

QString CreateGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
