// Feeds any bytes to the Base64 reader of stream fields, with the processor's fast routines and
// with the portable ones: both must give what a plain character-by-character reading gives.
// Those bytes must encode (fast and portable alike) to Qt's Base64 of them in CR LF-separated
// lines of 76 characters, and that text, in a buffer of exactly its size, must read back to them.

#include "FuzzSupport.h"

#include "Base64Lines.h"

namespace {

// Every character of the alphabet adds six bits, everything else is skipped; bits that do not
// make a whole byte at the end are dropped.
QByteArray ReferenceDecode(QByteArrayView AText)
{
    constexpr QByteArrayView Alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray Bytes;
    quint32 Bits = 0;
    int Count = 0;
    for (const char Ch : AText) {
        const qsizetype Value = Alphabet.indexOf(Ch);
        if (Value < 0)
            continue;
        Bits = (Bits << 6) | quint32(Value);
        Count += 6;
        if (Count >= 8) {
            Count -= 8;
            Bytes.append(char(Bits >> Count));
        }
    }
    return Bytes;
}

QByteArray Lines(const QByteArray &ABase64)
{
    QByteArray Text;
    for (qsizetype I = 0; I < ABase64.size(); I += 76) {
        if (I > 0)
            Text.append("\r\n");
        Text.append(ABase64.mid(I, 76));
    }
    return Text;
}

template <class F> auto WithRoutines(bool APortable, const F &ARun)
{
    Base64Lines::UsePortableRoutines(APortable);
    auto Result = ARun();
    Base64Lines::UsePortableRoutines(false);
    return Result;
}

QByteArray DecodeBoth(const char *AText, size_t ASize, const char *AWhat)
{
    const QByteArray Fast = WithRoutines(false, [&] { return Base64Lines::Decode(AText, ASize); });
    const QByteArray Portable = WithRoutines(true, [&] { return Base64Lines::Decode(AText, ASize); });
    FuzzCheck(Fast == Portable, AWhat, QString::fromLatin1(Fast.toHex() + " / " + Portable.toHex()));
    return Fast;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TFuzzInput Input(Data, Size);
    const QByteArray Decoded = DecodeBoth(Input.Data(), Size, "fast and portable routines decode differently");
    FuzzCheck(Decoded == ReferenceDecode(QByteArrayView(Input.Data(), Input.Size())),
              "decoded bytes differ from a plain reading", QString::fromLatin1(Decoded.toHex()));

    const QByteArray Encoded = WithRoutines(false, [&] { return Base64Lines::EncodeToByteArray(Decoded); });
    FuzzCheck(Encoded == WithRoutines(true, [&] { return Base64Lines::EncodeToByteArray(Decoded); }),
              "fast and portable routines encode differently", QString::fromLatin1(Encoded));
    FuzzCheck(Encoded == Lines(Decoded.toBase64()), "encoded text is not Base64 in lines of 76",
              QString::fromLatin1(Encoded));
    FuzzCheck(qsizetype(Base64Lines::EncodedLength(size_t(Decoded.size()))) == Encoded.size(),
              "encoded length differs from its announcement");

    const TFuzzInput Text(reinterpret_cast<const uint8_t *>(Encoded.constData()), size_t(Encoded.size()));
    FuzzCheck(DecodeBoth(Text.Data(), size_t(Text.Size()), "encoded text decodes differently") == Decoded,
              "encoded text does not decode to its bytes", QString::fromLatin1(Encoded));
    return 0;
}
