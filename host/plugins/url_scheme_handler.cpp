#include "plugins/url_scheme_handler.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

namespace {

constexpr int kQueryTimeoutMs = 3000;

} // namespace

bool desktopHasSchemeHandler(const QString &scheme)
{
    static const QRegularExpression plainScheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    const QString name = scheme.toLower();
    if (!plainScheme.match(name).hasMatch())
        return false;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + name});
    if (!query.waitForStarted(kQueryTimeoutMs))
        return false;
    if (!query.waitForFinished(kQueryTimeoutMs)) {
        query.kill();
        query.waitForFinished(kQueryTimeoutMs);
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty();
}

bool desktopHasBrowser(const QString &scheme)
{
    // What the desktop's opener falls back to when no default is set: the user's BROWSER, then
    // the system's browser alternatives. The opener itself reports success either way, so a
    // desktop without any of them would open nothing and say nothing.
    if (!qEnvironmentVariable("BROWSER").trimmed().isEmpty())
        return true;
    for (const char *name : {"x-www-browser", "www-browser"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    return desktopHasSchemeHandler(scheme);
}

bool desktopCanOpenUrl(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return desktopHasBrowser(scheme);
    return desktopHasSchemeHandler(scheme);
}
