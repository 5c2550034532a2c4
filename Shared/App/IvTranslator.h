#pragma once

// The bridge that serves the dictionary to Qt's own translation of widget texts.

#include <QTranslator>

class TIvCustomDictionary;

// Hands a dictionary to Qt's translation machinery: installed on the application it serves
// every tr() and QCoreApplication::translate() call, Qt's own dialog texts included, whatever
// the context (the dictionary knows no contexts). Not translated means a null text, so Qt
// falls back to the source. The dictionary must outlive the translator.
class TIvTranslator : public QTranslator
{
    Q_OBJECT
public:
    explicit TIvTranslator(const TIvCustomDictionary *ADictionary, QObject *AParent = nullptr);

    QString translate(const char *AContext, const char *ASourceText, const char *ADisambiguation = nullptr,
                      int AN = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const TIvCustomDictionary *FDictionary;
};
