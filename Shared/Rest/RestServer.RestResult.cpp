/*
 * Turns an HTTP reply into a TRestResult. LoadFromResponse records the status and headers, then
 * inflates a deflate or gzip body through InflateBytes, which sizes its output with
 * InflateInitialSize and stops at MaxDecodedSize. The decoded bytes go into the content buffer,
 * and JSON or plain-text bodies are also decoded into FContent by DecodeText. A body that cannot
 * be inflated leaves the result unsuccessful with a message instead of letting the exception
 * escape. GetHTTPStatusText maps status codes to fixed texts.
 */
#include "RestServer.RestResult.h"

#include <QHash>
#include <QStringDecoder>

#include <zlib.h>

namespace {

// The stream's own message is more specific than the generic text for the return code, so zError
// is only the fallback when msg is null.
QString ZlibErrorText(int ACode, const z_stream &AStream)
{
    if (AStream.msg != nullptr) {
        return QString::fromUtf8(AStream.msg);
    }
    return QString::fromUtf8(zError(ACode));
}

// The body as text: UTF-8 unless a byte-order mark names UTF-16; the mark is dropped.
QString DecodeText(const QByteArray &ABytes)
{
    // A UTF-8 mark is three bytes long; those three are skipped.
    if (ABytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(ABytes.constData() + 3, ABytes.size() - 3);
    }
    // Both UTF-16 marks are two bytes, sliced off before decoding; a body with no mark is taken as
    // UTF-8.
    if (ABytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(ABytes).sliced(2));
    }
    if (ABytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return decoder.decode(QByteArrayView(ABytes).sliced(2));
    }
    return QString::fromUtf8(ABytes);
}

} // namespace

qint64 InflateInitialSize(const QByteArray &AInput, int AWindowBits, qint64 AMaxSize)
{
    // Deflate never expands data more than about 1032 times: beyond that no claim is believed.
    constexpr qint64 MaxDeflateRatio = 1032;
    // The largest size any input of this length can honestly inflate to; for a 1000-byte input
    // that is 1,032,000.
    const qint64 possible = qint64(AInput.size()) * MaxDeflateRatio;
    // Without a trailer to trust, the guess is four times the input: 1000 bytes gives 4000, then
    // max(4096, 4001) = 4096.
    qint64 expected = qint64(AInput.size()) * 4;
    // The gzip trailer names the size (modulo 4 GiB); reserving it saves the copies of growing,
    // but it is only the sender's word.
    if (AWindowBits > 15 && AInput.size() >= 18) {
        // The last four bytes of a gzip stream are the uncompressed size, little-endian; 18 bytes
        // is the smallest whole gzip stream.
        const auto *tail = reinterpret_cast<const uchar *>(AInput.constData() + AInput.size() - 4);
        // For example, trailer bytes 00 10 00 00 give 4096.
        const qint64 claimed = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
        // A claim of zero (an empty file, or a size that is a multiple of 4 GiB) says nothing, so
        // the guess stays at four times the input.
        if (claimed > 0)
            expected = qMin(claimed, possible);
    }
    // One byte more than expected, so the end of the stream is seen without growing first.
    return qMin(qMax<qint64>(4096, expected + 1), AMaxSize + 1);
}

void InflateBytes(const QByteArray &AInput, int AWindowBits, QByteArray &AOutput, qint64 AMaxSize)
{
    // Value-initialised so zalloc, zfree and opaque are null, which makes zlib use its default
    // allocator.
    z_stream stream{};
    int code = inflateInit2(&stream, AWindowBits);
    if (code != Z_OK) {
        throw EZDecompressionError(ZlibErrorText(code, stream));
    }
    // Made at its size: growing an empty array would round the allocation up to a power of two.
    AOutput = QByteArray(qsizetype(InflateInitialSize(AInput, AWindowBits, AMaxSize)), Qt::Uninitialized);
    // zlib's next_in is not const, but inflate only reads through it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(AInput.constData()));
    qint64 inputLeft = AInput.size();
    qint64 produced = 0;
    for (;;) {
        // The buffer never exceeds AMaxSize + 1, so a full buffer past AMaxSize proves the limit
        // is broken. With AMaxSize 10000 it grows from 4096 to 8192 and then to 10001; filling
        // that last size throws.
        if (produced == AOutput.size()) {
            if (produced > AMaxSize) {
                inflateEnd(&stream);
                AOutput.clear();
                throw EZDecompressionError(QStringLiteral("The reply inflates to more than %1 bytes").arg(AMaxSize));
            }
            AOutput.resize(qsizetype(qMin<qint64>(produced * 2, AMaxSize + 1)));
        }
        // avail_in and avail_out are uInt, so each round offers at most 1 GiB and later rounds
        // feed the rest.
        const uInt inChunk = uInt(qMin<qint64>(inputLeft, 1 << 30));
        stream.avail_in = inChunk;
        stream.next_out = reinterpret_cast<Bytef *>(AOutput.data() + produced);
        const uInt outChunk = uInt(qMin<qint64>(AOutput.size() - produced, 1 << 30));
        stream.avail_out = outChunk;
        code = inflate(&stream, Z_NO_FLUSH);
        // What inflate consumed and wrote this round is what it was offered minus what it left.
        inputLeft -= inChunk - stream.avail_in;
        produced += outChunk - stream.avail_out;
        if (code == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR with output room to spare means inflate made no progress for lack of input.
        if (code == Z_BUF_ERROR && stream.avail_out > 0) {
            // No input left before the end of the stream.
            inflateEnd(&stream);
            AOutput.clear();
            throw EZDecompressionError(QStringLiteral("unexpected end of compressed data"));
        }
        // Z_BUF_ERROR with a full output buffer is not an error; the next round grows the buffer.
        if (code != Z_OK && code != Z_BUF_ERROR) {
            const QString text = ZlibErrorText(code, stream);
            inflateEnd(&stream);
            AOutput.clear();
            throw EZDecompressionError(text);
        }
        // All input has been consumed and there is room in the output, yet the stream has not
        // ended, so the input stops before its end.
        if (inputLeft == 0 && stream.avail_out > 0 && code == Z_OK) {
            // Everything consumed, room to spare, and still no end: the data is cut short.
            inflateEnd(&stream);
            AOutput.clear();
            throw EZDecompressionError(QStringLiteral("unexpected end of compressed data"));
        }
    }
    inflateEnd(&stream);
    // The stream can end exactly as it fills the extra byte reserved above AMaxSize; that byte
    // alone exceeds the limit.
    if (produced > AMaxSize) {
        AOutput.clear();
        throw EZDecompressionError(QStringLiteral("The reply inflates to more than %1 bytes").arg(AMaxSize));
    }
    // Trims the spare capacity down to what was produced.
    AOutput.resize(qsizetype(produced));
}

TRestResult::TRestResult()
{
    // Opened once, here. Later replies replace the buffer's bytes, and the device stays open to
    // read and seek them.
    FContentStream.open(QIODevice::ReadWrite);
}

void TRestResult::LoadFromResponse(const THTTPResponse *AResponse)
{
    if (AResponse == nullptr) {
        FContent = QStringLiteral("Unable to connect to server.");
        FSuccessful = false;
        return;
    }
    const int status = AResponse->StatusCode;
    // Only 2xx statuses count as success; the body is still decoded for other statuses.
    FSuccessful = status >= 200 && status <= 299;
    FHTTPStatus = status;
    FHTTPStatusMsg = GetHTTPStatusText(status);
    FContentType = AResponse->ContentType();
    FContentLength = AResponse->ContentLength;

    const QByteArray &body = AResponse->ContentStream;
    const QString encoding = AResponse->ContentEncoding();
    QByteArray decoded;
    try {
        if (body.isEmpty()) {
            // HEAD, 204 and 304 replies name the encoding of a body they do not carry.
        } else if (encoding.compare(QStringLiteral("deflate"), Qt::CaseInsensitive) == 0) {
            const uchar first = body.size() > 0 ? uchar(body[0]) : 0;
            const uchar second = body.size() > 1 ? uchar(body[1]) : 0;
            bool inflated = false;
            // A zlib header starts with 0x78 and forms a 16-bit number divisible by 31; for
            // example 0x78 0x9C gives 30876 = 31 × 996. Anything else is tried as raw deflate
            // only.
            if (first == 0x78 && (first * 256 + second) % 31 == 0) {
                try {
                    InflateBytes(body, 15, decoded);
                    inflated = true;
                } catch (const EZDecompressionError &) {
                    // Servers label raw deflate data "deflate" too: try that next.
                    decoded.clear();
                }
            }
            if (!inflated) {
                InflateBytes(body, -15, decoded);
            }
        } else if (encoding.compare(QStringLiteral("gzip"), Qt::CaseInsensitive) == 0) {
            // Window bits 31 (15 + 16) make zlib expect and check the gzip wrapper.
            InflateBytes(body, 31, decoded);
        } else {
            decoded = body;
        }
    } catch (const EZDecompressionError &e) {
        // A body we cannot decode is a failed call, never an exception out of the reply handling.
        FSuccessful = false;
        // Clears the buffer so no bytes from an earlier reply remain readable.
        FContentStream.buffer().clear();
        FContentStream.seek(0);
        FContent = QStringLiteral("The server's reply could not be decoded (%1): %2").arg(encoding, e.Message());
        return;
    }

    // The decoded bytes are moved in, not copied; the stream is rewound so they are read from the
    // start.
    FContentStream.buffer() = std::move(decoded);
    FContentStream.seek(0);
    const QString contentType = FContentType.toLower();
    // Other content types leave FContent as it was; their body is reached only through the stream.
    if (contentType.contains(u"application/json") || contentType.contains(u"text/plain")) {
        FContent = DecodeText(FContentStream.buffer());
        // After the text is taken, the stream is left at its end, so a reader must seek back to 0
        // to reread the bytes.
        FContentStream.seek(FContentStream.size());
    }
    // With status 0 this text replaces any content that was decoded above.
    if (status == 0) {
        FContent = AResponse->StatusText + QStringLiteral("\r\nIP Address probably banned! (Wait 5 minutes)");
    }
}

QString GetHTTPStatusText(int ACode)
{
    // A function-local static, built once on the first call; C++ makes that first initialisation
    // thread-safe.
    static const QHash<int, QString> texts{
        {100, QStringLiteral("Continue")},
        {101, QStringLiteral("Switching Protocols")},
        {102, QStringLiteral("Processing")},
        {200, QStringLiteral("OK")},
        {201, QStringLiteral("Created")},
        {202, QStringLiteral("Accepted")},
        {203, QStringLiteral("Non-Authoritative Information")},
        {204, QStringLiteral("No Content")},
        {205, QStringLiteral("Reset Content")},
        {206, QStringLiteral("Partial Content")},
        {207, QStringLiteral("Multi-Status (WebDAV)")},
        {300, QStringLiteral("Multiple Choices")},
        {301, QStringLiteral("Moved Permanently")},
        {302, QStringLiteral("Found")},
        {303, QStringLiteral("See Other")},
        {304, QStringLiteral("Not Modified")},
        {305, QStringLiteral("Use Proxy")},
        {306, QStringLiteral("Switch Proxy")},
        {307, QStringLiteral("Temporary Redirect")},
        {400, QStringLiteral("Bad Request")},
        {401, QStringLiteral("Unauthorized")},
        {402, QStringLiteral("Payment Required")},
        {403, QStringLiteral("Forbidden")},
        {404, QStringLiteral("Not Found")},
        {405, QStringLiteral("Method Not Allowed")},
        {406, QStringLiteral("Not Acceptable")},
        {407, QStringLiteral("Proxy Authentication Required")},
        {408, QStringLiteral("Request Timeout")},
        {409, QStringLiteral("Conflict")},
        {411, QStringLiteral("Length Required")},
        {412, QStringLiteral("Precondition Failed")},
        {413, QStringLiteral("Request Entity Too Large")},
        {414, QStringLiteral("Request-URI Too Long")},
        {415, QStringLiteral("Unsupported Media Type")},
        {416, QStringLiteral("Requested Range Not Satisfiable")},
        {417, QStringLiteral("Expectation Failed")},
        {418, QStringLiteral("I'm a teapot")},
        {422, QStringLiteral("Unprocessable Entity (WebDAV)")},
        {423, QStringLiteral("Locked (WebDAV)")},
        {424, QStringLiteral("Failed Dependency (WebDAV)")},
        {425, QStringLiteral("Unordered Collection")},
        {426, QStringLiteral("Upgrade Required")},
        {444, QStringLiteral("No Response")},
        {449, QStringLiteral("Retry With")},
        {450, QStringLiteral("Blocked by Windows Parental Controls")},
        {499, QStringLiteral("Client Closed Request")},
        {500, QStringLiteral("Internal Server Error")},
        {501, QStringLiteral("Not Implemented")},
        {502, QStringLiteral("Bad Gateway")},
        {503, QStringLiteral("Service Unavailable")},
        {504, QStringLiteral("Gateway Timeout")},
        {505, QStringLiteral("HTTP Version Not Supported")},
        {506, QStringLiteral("Variant Also Negotiates")},
        {507, QStringLiteral("Insufficient Storage (WebDAV)")},
        {509, QStringLiteral("Bandwidth Limit Exceeded")},
        {510, QStringLiteral("Not Extended")},
        {900, QStringLiteral("Object us in use")},
    };
    const auto it = texts.constFind(ACode);
    // Codes missing from the table are answered with their number, e.g. 299 gives "Unknown
    // statuscode : 299".
    return it != texts.constEnd() ? *it : QStringLiteral("Unknown statuscode : %1").arg(ACode);
}
