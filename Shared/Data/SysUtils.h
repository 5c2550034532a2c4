#pragma once

// The exception classes of the whole program, each with its fixed text.

#include <QByteArray>
#include <QString>

#include <exception>

// The exception classes of the whole program. Every error carries a fixed English text
// (callers and tests compare it), kept as QString and as UTF-8 for what().
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message) : FMessage(message), FUtf8(message.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A cast between classes, or between value kinds, that is not allowed.
class EInvalidCast : public Exception
{
public:
    EInvalidCast() : Exception(QStringLiteral("Invalid class typecast")) {}
    explicit EInvalidCast(const QString &message) : Exception(message) {}
};

// A text or number that cannot be converted (dates out of range, bad GUID texts).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A variant value of a kind that cannot be converted.
class EVariantTypeCastError : public Exception
{
public:
    EVariantTypeCastError() : Exception(QStringLiteral("Invalid variant type conversion")) {}
    explicit EVariantTypeCastError(const QString &message) : Exception(message) {}
};

// An integer division by zero.
class EDivByZero : public Exception
{
public:
    using Exception::Exception;
};

// Raised by a dictionary or list on misuse ("Duplicates not allowed").
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// The text of any exception: ours, the standard library's, or "Unknown exception".
inline QString ExceptionMessage(std::exception_ptr AError)
{
    try {
        std::rethrow_exception(AError);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}
