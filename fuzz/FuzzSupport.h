#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The input in a heap buffer of exactly its size, so that the sanitizer reports a read past its
// end; a QByteArray keeps a terminator and often spare room behind its bytes, which would hide it.
class TFuzzInput
{
public:
    TFuzzInput(const uint8_t *AData, size_t ASize) : FData(std::make_unique<char[]>(ASize)), FSize(qsizetype(ASize))
    {
        if (ASize > 0)
            std::memcpy(FData.get(), AData, ASize);
    }

    const char *Data() const { return FData.get(); }
    qsizetype Size() const { return FSize; }
    // The bytes without a copy: valid while this object lives, and not terminated.
    QByteArray Bytes() const { return QByteArray::fromRawData(FData.get(), FSize); }

private:
    std::unique_ptr<char[]> FData;
    qsizetype FSize;
};

// Splits off the text before the first line feed of ARest (all of it when there is none).
inline QByteArrayView TakeLine(QByteArrayView &ARest)
{
    const qsizetype End = ARest.indexOf('\n');
    if (End < 0)
        return std::exchange(ARest, QByteArrayView());
    const QByteArrayView Line = ARest.first(End);
    ARest = ARest.sliced(End + 1);
    return Line;
}
