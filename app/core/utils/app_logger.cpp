/*
 * Builds a text line for each log call and prints it through qDebug, whatever the level. The level
 * methods differ in the level word and emoji they hand to _log(), which has format() assemble the
 * text.
 */
#include "core/utils/app_logger.h"

#include <QtCore/QDebug>
#include <QtCore/QTime>

QString AppLogger::format(const QString &level, const QString &message, const QString &emoji, const QString &tag)
{
    QString text = u'[' + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("] [") + level
        + QStringLiteral("] [") + tag + QStringLiteral("] ");
    // Without an emoji its separating space goes too, so the follow-up lines of error() read
    // "[time] [ERROR] [tag] Error: ...".
    if (!emoji.isEmpty())
        text += emoji + u' ';
    return text + message;
}

void AppLogger::_log(const QString &level, const QString &message, const QString &emoji, const QString &tag)
{
    // noquote() stops QDebug from putting the text in quotes and escaping its line breaks.
    qDebug().noquote() << format(level, message, emoji, tag);
}

void AppLogger::debug(const QString &message, const QString &tag)
{
    _log(QStringLiteral("DEBUG"), message, QStringLiteral("🔍"), tag);
}

void AppLogger::info(const QString &message, const QString &tag)
{
    _log(QStringLiteral("INFO"), message, QStringLiteral("✅"), tag);
}

void AppLogger::warning(const QString &message, const QString &tag)
{
    _log(QStringLiteral("WARN"), message, QStringLiteral("\u26A0\uFE0F"), tag);
}

void AppLogger::error(const QString &message, const QString &tag, const QString &error, const QString &stackTrace)
{
    _log(QStringLiteral("ERROR"), message, QStringLiteral("❌"), tag);
    // The test is for null, not empty: the default argument is null and prints nothing, while an
    // empty but non-null text still prints its "Error: " line.
    if (!error.isNull())
        _log(QStringLiteral("ERROR"), QStringLiteral("Error: ") + error, QString(), tag);
    if (!stackTrace.isNull())
        _log(QStringLiteral("ERROR"), QStringLiteral("StackTrace:\n") + stackTrace, QString(), tag);
}
