#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// A broken property of a reader: printed, then the run stops so libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const char *AWhat, const QString &ADetail = QString())
{
    std::fprintf(stderr, "fuzz check failed: %s %s\n", AWhat, ADetail.toUtf8().constData());
    std::abort();
}

inline void FuzzCheck(bool ACondition, const char *AWhat, const QString &ADetail = QString())
{
    if (!ACondition)
        FuzzFailure(AWhat, ADetail);
}

inline QByteArray FuzzBytes(const uint8_t *AData, size_t ASize)
{
    return QByteArray(reinterpret_cast<const char *>(AData), qsizetype(ASize));
}

// Splits off the text before the first line feed of ARest (all of it when there is none).
inline QByteArray TakeLine(QByteArray &ARest)
{
    const qsizetype End = ARest.indexOf('\n');
    if (End < 0)
        return std::exchange(ARest, QByteArray());
    const QByteArray Line = ARest.left(End);
    ARest.remove(0, End + 1);
    return Line;
}
