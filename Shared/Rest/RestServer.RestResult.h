#pragma once

// The outcome of one REST call: status, decoded body, transport error; the status texts.

#include "RestServer.HTTPClient.h"

#include <QBuffer>
#include <QString>

#include <memory>

// The outcome of one REST call. Made and read on the main thread; shared by reference count.
class IRestResult
{
public:
    virtual ~IRestResult() = default;
    // Fills the result from a reply, or from none (nullptr) when the transport failed.
    virtual void LoadFromResponse(const THTTPResponse *AResponse) = 0;
    virtual int GetErrorCode() const = 0;
    virtual bool GetSuccessful() const = 0;
    virtual QString GetURL() const = 0;
    virtual int GetHTTPStatus() const = 0;
    virtual QString GetHTTPStatusMsg() const = 0;
    virtual QString GetContentType() const = 0;
    virtual qint64 GetContentLength() const = 0;
    virtual QString GetContent() const = 0;
    // The decoded body; owned by the result.
    virtual QBuffer *GetContentStream() = 0;
    virtual bool GetErrorHandled() const = 0;
    virtual void SetErrorHandled(bool AValue) = 0;
    // Why the transport got no response (refused connection, refused certificate, time-out),
    // in its own words and code; empty and 0 when a response came.
    virtual QString GetTransportError() const = 0;
    virtual int GetTransportErrorCode() const = 0;
};
using IRestResultPtr = std::shared_ptr<IRestResult>;

class TRestResult : public IRestResult
{
public:
    // Replies are never inflated beyond this; a larger one is a decoding error.
    static constexpr qint64 MaxDecodedSize = qint64(256) * 1024 * 1024;

    TRestResult();

    void LoadFromResponse(const THTTPResponse *AResponse) override;
    int GetErrorCode() const override { return FErrorCode; }
    bool GetSuccessful() const override { return FSuccessful; }
    QString GetURL() const override { return FURL; }
    int GetHTTPStatus() const override { return FHTTPStatus; }
    QString GetHTTPStatusMsg() const override { return FHTTPStatusMsg; }
    QString GetContentType() const override { return FContentType; }
    qint64 GetContentLength() const override { return FContentLength; }
    QString GetContent() const override { return FContent; }
    QBuffer *GetContentStream() override { return &FContentStream; }
    bool GetErrorHandled() const override { return FErrorHandled; }
    void SetErrorHandled(bool AValue) override { FErrorHandled = AValue; }
    QString GetTransportError() const override { return FTransportError.Text; }
    int GetTransportErrorCode() const override { return FTransportError.Code; }
    void SetTransportError(const TTransportError &AValue) { FTransportError = AValue; }

private:
    int FErrorCode = 0;
    bool FSuccessful = false;
    QString FURL;
    int FHTTPStatus = 0;
    QString FHTTPStatusMsg;
    QString FContentType;
    qint64 FContentLength = 0;
    QString FContent;
    QBuffer FContentStream;
    bool FErrorHandled = false;
    TTransportError FTransportError;
};

// A compressed reply that cannot be inflated, or inflates beyond the cap.
class EZDecompressionError : public Exception
{
public:
    using Exception::Exception;
};

// The system's own text for an HTTP status code (not the server's reason phrase).
QString GetHTTPStatusText(int ACode);

// The output size reserved before inflating: what the body can become by its length (a gzip
// trailer's claim counts only that far), at least 4 KiB, at most AMaxSize + 1; it grows from there.
qint64 InflateInitialSize(const QByteArray &AInput, int AWindowBits, qint64 AMaxSize);

// Inflates a zlib (15), raw deflate (-15) or gzip (31) stream, by zlib window bits, into AOutput.
// Throws EZDecompressionError on corrupt or truncated data and on output beyond AMaxSize.
void InflateBytes(const QByteArray &AInput, int AWindowBits, QByteArray &AOutput,
                  qint64 AMaxSize = TRestResult::MaxDecodedSize);
