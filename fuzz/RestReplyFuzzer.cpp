// Feeds a reply to the reply decoder. The input is three lines and the body:
//
//     <status code>\n<Content-Type>\n<Content-Encoding>\n<body bytes>
//
// The decoded body must be what zlib itself inflates, and a decoding failure must be a failed
// call. Beside that, the inflater runs under a cap of exactly the inflated size (it must
// succeed) and one byte less (it must refuse).

#include "FuzzSupport.h"

#include "RestServer.RestResult.h"

#include <zlib.h>

#include <optional>

namespace {

// zlib's own reading of the whole stream, without any of our buffer handling; nothing when the
// data is corrupt or cut short.
std::optional<QByteArray> ReferenceInflate(const QByteArray &AInput, int AWindowBits)
{
    z_stream Stream{};
    if (inflateInit2(&Stream, AWindowBits) != Z_OK)
        return std::nullopt;
    Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AInput.constData()));
    Stream.avail_in = uInt(AInput.size());
    QByteArray Output;
    std::optional<QByteArray> Result;
    char Chunk[4096];
    for (;;) {
        Stream.next_out = reinterpret_cast<Bytef *>(Chunk);
        Stream.avail_out = sizeof Chunk;
        const int Code = inflate(&Stream, Z_NO_FLUSH);
        Output.append(Chunk, qsizetype(sizeof Chunk - Stream.avail_out));
        if (Code == Z_STREAM_END) {
            Result = Output;
            break;
        }
        if (Code != Z_OK)
            break;
    }
    inflateEnd(&Stream);
    return Result;
}

std::optional<QByteArray> ReferenceDecode(const QByteArray &ABody, const QString &AEncoding)
{
    if (AEncoding.compare(QStringLiteral("gzip"), Qt::CaseInsensitive) == 0)
        return ReferenceInflate(ABody, 31);
    if (AEncoding.compare(QStringLiteral("deflate"), Qt::CaseInsensitive) == 0) {
        // zlib-wrapped when the header says so and it inflates, else raw deflate.
        if (ABody.size() >= 2 && uchar(ABody[0]) == 0x78 && (uchar(ABody[0]) * 256 + uchar(ABody[1])) % 31 == 0)
            if (auto Wrapped = ReferenceInflate(ABody, 15))
                return Wrapped;
        return ReferenceInflate(ABody, -15);
    }
    return ABody;
}

void CheckCaps(const QByteArray &ABody)
{
    for (const int WindowBits : {15, -15, 31}) {
        const std::optional<QByteArray> Expected = ReferenceInflate(ABody, WindowBits);
        QByteArray Output;
        if (!Expected) {
            try {
                InflateBytes(ABody, WindowBits, Output);
            } catch (const EZDecompressionError &) {
                continue;
            }
            FuzzFailure("corrupt data inflated", QString::number(WindowBits));
        }
        try {
            InflateBytes(ABody, WindowBits, Output, Expected->size());
        } catch (const EZDecompressionError &E) {
            FuzzFailure("refused under a cap of its own size", E.Message());
        }
        FuzzCheck(Output == *Expected, "inflated bytes differ from zlib's", QString::number(WindowBits));
        if (Expected->isEmpty())
            continue;
        bool Refused = false;
        try {
            InflateBytes(ABody, WindowBits, Output, Expected->size() - 1);
        } catch (const EZDecompressionError &) {
            Refused = true;
        }
        FuzzCheck(Refused, "inflated beyond its cap", QString::number(Expected->size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const TFuzzInput Input(Data, Size);
    QByteArrayView Rest(Input.Data(), Input.Size());
    THTTPResponse Response;
    Response.StatusCode = TakeLine(Rest).trimmed().toInt();
    Response.StatusText = QStringLiteral("OK");
    Response.Headers.append({QStringLiteral("Content-Type"), QString::fromUtf8(TakeLine(Rest).trimmed())});
    Response.Headers.append({QStringLiteral("Content-Encoding"), QString::fromUtf8(TakeLine(Rest).trimmed())});
    // The body as the transport would hand it over, ending where the input's buffer ends.
    const QByteArray Body = QByteArray::fromRawData(Rest.data(), Rest.size());
    Response.ContentLength = Body.size();
    Response.ContentStream = Body;

    TRestResult Result;
    Result.LoadFromResponse(&Response);
    Result.GetContent();
    Result.GetHTTPStatusMsg();

    const bool StatusOk = Response.StatusCode >= 200 && Response.StatusCode <= 299;
    if (!Body.isEmpty()) {
        const std::optional<QByteArray> Expected = ReferenceDecode(Body, Response.ContentEncoding());
        if (Expected) {
            FuzzCheck(Result.GetSuccessful() == StatusOk, "decodable reply with the wrong outcome");
            FuzzCheck(Result.GetContentStream()->buffer() == *Expected, "decoded body differs from zlib's");
        } else {
            FuzzCheck(!Result.GetSuccessful(), "undecodable reply reported as success");
            FuzzCheck(Result.GetContentStream()->buffer().isEmpty(), "undecodable reply left a body");
        }
        CheckCaps(Body);
    }
    return 0;
}
