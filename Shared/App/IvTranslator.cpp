/*
 * Answers Qt's translate calls from the dictionary by source text alone, ignoring context,
 * disambiguation and plural count.
 */
#include "IvTranslator.h"

#include "IvDictionary.h"

TIvTranslator::TIvTranslator(const TIvCustomDictionary *ADictionary, QObject *AParent)
    : QTranslator(AParent), FDictionary(ADictionary)
{}

QString TIvTranslator::translate(const char *, const char *ASourceText, const char *, int) const
{
    if (!FDictionary || !ASourceText)
        return QString();
    QString Result;
    // Qt passes source texts as UTF-8.
    if (FDictionary->TranslateText(QString::fromUtf8(ASourceText), Result))
        return Result;
    return QString();
}
