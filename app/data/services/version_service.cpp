/*
 * Fetches the update document over HTTPS and decides whether it names something newer than the
 * installed app. A check builds the address, refuses one that cannot be used, runs the exchange
 * and parses the body, and reports its failures as VersionCheckError. The decision is a separate
 * step: the caller passes the document's data to the comparison, which prefers the platform's own
 * section to the general fields. Options are read at each call, so they have to be set before the
 * check they are meant for.
 */
#include "data/services/version_service.h"

#include "core/config/app_config.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "data/models/json_value_readers.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

#ifndef VELMORA_APP_VERSION
// Used when the build defines no version. As 0.0.0 it compares as older than any higher numeric
// version.
#define VELMORA_APP_VERSION "0.0.0"
#endif
#ifndef VELMORA_BUILD_NUMBER
#define VELMORA_BUILD_NUMBER "0"
#endif

VersionCheckError::VersionCheckError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

VersionService &VersionService::instance()
{
    static VersionService service;
    return service;
}

VersionService::VersionService()
    : m_client(std::make_unique<QNetworkAccessManager>())
{
}

VersionService::~VersionService() = default;

void VersionService::setOptions(Options options)
{
    m_options = std::move(options);
}

// Keeps the scheme, host and port of the configured address but replaces its path and removes its
// query, so a setting that carries a path of its own still leads to kDocumentPath.
QUrl VersionService::documentUrl() const
{
    QUrl base = m_options.baseUrl ? *m_options.baseUrl : QUrl(AppConfig::value(ConfigKeys::appUpdateServerUrl));
    base.setPath(QString::fromLatin1(kDocumentPath));
    base.setQuery(QString());
    return base;
}

QString VersionService::unusableServerReason() const
{
    const QUrl url = documentUrl();
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QStringLiteral("the update server is not an https address");
    // The shipped placeholder names no real host: an unconfigured build asks nobody.
    if (url.host().endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive))
        return QStringLiteral("the update server is not configured");
    return QString();
}

QCoro::Task<AppVersionResponse> VersionService::checkForUpdate()
{
    const QUrl url = documentUrl();
    // The reason is worked out before any request is made, so an unusable address costs no network
    // traffic.
    if (const QString reason = unusableServerReason(); !reason.isEmpty())
        throw VersionCheckError(QStringLiteral("网络请求失败: ") + reason);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    HttpsTrust trust;
    trust.extraAuthorities = m_options.extraAuthorities;
    HttpsLimits limits = m_options.limits;
    const HttpsExchange exchange = co_await runHttpsExchange(*m_client, request, "GET", QByteArray(), nullptr, limits, trust);
    if (!exchange.ok()) {
        // A bad response is described by its status number, with 0 standing in when there is none;
        // other failures carry the exchange's own message.
        const QString detail = exchange.failure == HttpsExchange::Failure::badResponse
            ? QStringLiteral("HTTP status ") + QString::number(exchange.status.value_or(0))
            : exchange.clientMessage;
        throw VersionCheckError(QStringLiteral("网络请求失败: ") + detail);
    }
    // Both malformed JSON and a document of the wrong shape end in the catch below and get the
    // parse prefix, which keeps them apart from network failures.
    try {
        const auto json = parseJsonText(exchange.body);
        if (!json.is_object())
            throw RecordReadError("the update document is not an object");
        co_return AppVersionResponse::fromJson(json);
    } catch (const std::exception &error) {
        throw VersionCheckError(QStringLiteral("解析数据失败: ") + errorText(error));
    }
}

// Compares numerically, part by part: "1.10.0" against "1.9.9" gives 1 because 10 > 9, and "1.2"
// equals "1.2.0". A part that is empty or not a number, as in "1.2.0-beta", makes the whole result
// 0.
int VersionService::compareVersion(const QString &a, const QString &b)
{
    auto parts = [](const QString &version, bool *ok) {
        QList<qint64> out;
        const QStringList texts = version.split(QLatin1Char('.'));
        for (const QString &text : texts) {
            bool isNumber = !text.isEmpty();
            // isDigit also accepts digits of other scripts, so the code point is limited to ASCII
            // as well.
            for (const QChar c : text)
                isNumber = isNumber && c.isDigit() && c.unicode() < 128;
            // toLongLong clears the flag when the number does not fit, so an overflowing part
            // counts as not comparable.
            const qint64 value = isNumber ? text.toLongLong(&isNumber) : 0;
            if (!isNumber) {
                *ok = false;
                return out;
            }
            out.append(value);
        }
        // Padding guarantees the three elements that the loop below indexes without a bounds
        // check.
        while (out.size() < 3)
            out.append(0);
        return out;
    };
    bool ok = true;
    const QList<qint64> left = parts(a, &ok);
    const QList<qint64> right = parts(b, &ok);
    if (!ok)
        return 0;
    for (int i = 0; i < 3; ++i) {
        if (left[i] != right[i])
            return left[i] > right[i] ? 1 : -1;
    }
    return 0;
}

QMap<QString, QString> VersionService::buildVersion()
{
    return {{QStringLiteral("version"), QStringLiteral(VELMORA_APP_VERSION)},
            {QStringLiteral("buildNumber"), QStringLiteral(VELMORA_BUILD_NUMBER)},
            {QStringLiteral("packageName"), QStringLiteral("com.velmora.home")},
            {QStringLiteral("appName"), QStringLiteral("Velmora Home")}};
}

QMap<QString, QString> VersionService::currentVersionNow() const
{
    return m_options.currentVersion ? m_options.currentVersion() : buildVersion();
}

QCoro::Task<QMap<QString, QString>> VersionService::getCurrentVersion()
{
    co_return currentVersionNow();
}

const PlatformPackageInfo *VersionService::platformSection(const AppVersionData &data)
{
#ifdef Q_OS_WIN
    return data.windows ? &*data.windows : nullptr;
#else
    return data.linux_ ? &*data.linux_ : nullptr;
#endif
}

// Falls back field by field: a section that has a build number but no version takes its version
// from the general data.
QString VersionService::platformVersion(const AppVersionData &data)
{
    const PlatformPackageInfo *section = platformSection(data);
    return section && section->version ? *section->version : data.version;
}

qint64 VersionService::platformBuildNumber(const AppVersionData &data)
{
    const PlatformPackageInfo *section = platformSection(data);
    return section && section->buildNumber ? *section->buildNumber : data.buildNumber;
}

QString VersionService::platformDownloadUrl(const AppVersionData &data)
{
    const PlatformPackageInfo *section = platformSection(data);
    return section ? section->url.trimmed() : QString();
}

bool VersionService::isUsable(const AppVersionResponse &response)
{
    return (response.code == 200 || response.code == 1) && response.data.has_value();
}

QCoro::Task<bool> VersionService::needsUpdate(AppVersionData data)
{
    try {
        const QMap<QString, QString> current = co_await getCurrentVersion();
        bool ok = false;
        const qint64 installedBuild = current.value(QStringLiteral("buildNumber")).trimmed().toLongLong(&ok);
        // An installed build number that cannot be read ends the question here, before the
        // versions are compared.
        if (!ok)
            co_return false;
        const int c = compareVersion(platformVersion(data), current.value(QStringLiteral("version")));
        if (c != 0)
            co_return c > 0;
        co_return installedBuild < platformBuildNumber(data);
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> VersionService::needsForceUpdate(AppVersionData data)
{
    co_return data.forceUpdate;
}
