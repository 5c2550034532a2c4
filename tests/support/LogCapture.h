#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every message ("<category> <text>", from any thread) while it lives, under the given
// logging rules (QT_LOGGING_RULES syntax); the rules and the previous handler come back after.
class TLogCapture
{
public:
    explicit TLogCapture(const QString &ARules)
    {
        QLoggingCategory::setFilterRules(ARules);
        QMutexLocker locker(&Mutex());
        Current() = this;
        FPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &AContext, const QString &AText) {
            QMutexLocker guard(&Mutex());
            if (Current())
                Current()->FLines << QString::fromLatin1(AContext.category) + u' ' + AText;
        });
    }
    ~TLogCapture()
    {
        {
            QMutexLocker locker(&Mutex());
            Current() = nullptr;
        }
        qInstallMessageHandler(FPrevious);
        QLoggingCategory::setFilterRules(QString());
    }
    TLogCapture(const TLogCapture &) = delete;
    TLogCapture &operator=(const TLogCapture &) = delete;

    // The messages of one category so far.
    QStringList Of(const QString &ACategory) const
    {
        QMutexLocker locker(&Mutex());
        return FLines.filter(QRegularExpression(u'^' + QRegularExpression::escape(ACategory) + u' '));
    }
    QStringList Lines() const
    {
        QMutexLocker locker(&Mutex());
        return FLines;
    }

private:
    static QMutex &Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static TLogCapture *&Current()
    {
        static TLogCapture *current = nullptr;
        return current;
    }

    QtMessageHandler FPrevious = nullptr;
    QStringList FLines;
};
