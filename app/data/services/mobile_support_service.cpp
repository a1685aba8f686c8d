/*
 * Sends feedback tickets and diagnostic log archives to the configured support host over HTTPS,
 * and keeps the time until which each device must wait before the next submission. Both kinds of
 * request gather their metadata, await the trust set-up, run one exchange, and then either parse
 * the acknowledgement or turn the failure into a MobileSupportException. The trust set-up has to
 * come before trust(), because it fills the pinned certificate that trust() copies. That
 * certificate and any set-up error are shared by all requests of one service. The cooldown store
 * works on its own, with preferences as its only storage.
 */
#include "data/services/mobile_support_service.h"

#include "data/services/mobile_device_identity.h"
#include "data/services/mobile_support_cooldown_store.h"
#include "data/services/mobile_support_exception.h"

#include "core/config/app_config.h"
#include "core/services/diagnostic_log_service.h"
#include "core/utils/error_text.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/preferences_utils.h"
#include "data/models/json_value_readers.h"
#include "data/services/version_service.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QMetaEnum>
#include <QtCore/QSysInfo>
#include <QtCore/QTimeZone>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

const QString kInvalidResult = QStringLiteral("服务器返回的反馈结果无效");
const QString kMissingIdentity = QStringLiteral("请先连接支持问题反馈的维摩拉设备");

// A JSON value as text: a text as is, a whole number in decimal; none otherwise.
std::optional<QString> textOf(const Json *value)
{
    // A missing key and an explicit JSON null give the same answer, so callers such as
    // _parseResult need a single check for both.
    if (!value || value->is_null())
        return std::nullopt;
    // A real keeps Qt's six-digit form; the shared text form would write the JSON one.
    if (value->is_number_float())
        return QString::number(value->get<double>());
    return JsonValueReaders::textForm(*value);
}

// Gives the enumerator's name for the log, such as ConnectionRefusedError. valueToKey returns null
// for a value without an enumerator, and the plain number is written then.
QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(error));
    return name ? QString::fromLatin1(name) : QString::number(int(error));
}

// Converts to UTC before formatting, because the trailing Z is literal text and would be wrong on
// a local time. For example, 08:30 at UTC+8 is written as 00:30:00.000Z.
QString isoUtc(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

} // namespace

// ---- identity, device facts, result, failure ----

std::optional<MobileDeviceIdentity> MobileDeviceIdentity::fromStoredValue(const std::optional<QString> &value)
{
    // An absent value, one that cannot be normalized and one that normalizes to nothing all end as
    // no identity, so an identity made here never holds an empty identifier.
    if (!value)
        return std::nullopt;
    const std::optional<QString> normalized = normalizeDeviceIdentifier(*value);
    if (!normalized || normalized->isEmpty())
        return std::nullopt;
    return MobileDeviceIdentity{*normalized};
}

// Leaves the key out altogether when the value is absent, blank or one of the two placeholder
// words. The words are compared after trimming and with exact case, so " Unknown " is dropped
// while " V12 " is stored as "V12".
void MobileSupportDeviceInfo::_addKnownValue(QMap<QString, QString> &target, const QString &key, const std::optional<QString> &value)
{
    if (!value)
        return;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed == QStringLiteral("未知") || trimmed == QLatin1String("Unknown"))
        return;
    target.insert(key, trimmed);
}

QMap<QString, QString> MobileSupportDeviceInfo::toMetadata() const
{
    QMap<QString, QString> out;
    _addKnownValue(out, QStringLiteral("target_device_model"), model);
    _addKnownValue(out, QStringLiteral("target_device_android_version"), androidVersion);
    _addKnownValue(out, QStringLiteral("target_device_software_version"), softwareVersion);
    _addKnownValue(out, QStringLiteral("target_device_firmware_version"), firmwareVersion);
    return out;
}

// The base class gets the message as UTF-8 bytes for what(), while m_message keeps the QString so
// that the Chinese text needs no conversion back. An empty code or delay means that none is known.
MobileSupportException::MobileSupportException(const QString &message, std::optional<QString> code, std::optional<int> retryAfterSeconds)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(std::move(code))
    , m_retryAfter(retryAfterSeconds)
{
}

// ---- the service ----

MobileSupportService::MobileSupportService(QObject *parent)
    : MobileSupportService(Options(), parent)
{
}

// The options are moved in first and read later on demand. The preferences and logs pointers in
// them are not owned, so those objects must outlive the service.
MobileSupportService::MobileSupportService(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_client(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
MobileSupportService::~MobileSupportService() = default;

PreferencesUtils &MobileSupportService::prefs() const
{
    return m_options.preferences ? *m_options.preferences : PreferencesUtils::instance();
}

DiagnosticLogService &MobileSupportService::logs() const
{
    return m_options.logs ? *m_options.logs : DiagnosticLogService::instance();
}

// Trimmed and lower-cased, so that a setting with stray spaces or capitals still gives one form
// for the URL, the pin check and the test for a placeholder host.
QString MobileSupportService::supportHost() const
{
    return (m_options.host ? *m_options.host : AppConfig::value(ConfigKeys::mobileSupportHost)).trimmed().toLower();
}

int MobileSupportService::supportPort() const
{
    if (m_options.port)
        return *m_options.port;
    // A setting that is no number or lies outside 1 to 65535 falls back to 443: "8443" gives 8443,
    // while "0", "70000" and "abc" give 443. A port given in the options is used as it is.
    bool ok = false;
    const int port = AppConfig::value(ConfigKeys::mobileSupportPort).trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 443;
}

// Leaves the default port unwritten, so url.port() reports -1 for it. This is why trust() asks for
// url.port(443) when it compares ports.
QUrl MobileSupportService::endpoint(const QString &path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(supportHost());
    if (supportPort() != 443)
        url.setPort(supportPort());
    url.setPath(QString::fromLatin1(kBasePath) + path);
    return url;
}

// All four conditions must hold. The check for an empty pin keeps an unset certificate from
// matching empty presented bytes. The host is compared without regard to case, the port exactly,
// and the certificate byte for byte, so a renewed certificate with the same name does not match
// the old pin.
bool MobileSupportService::matchesPinnedOtaCertificate(const QByteArray &presentedDer, const QString &host, int port,
                                                       const QByteArray &pinnedDer, const QString &supportHost, int supportPort)
{
    return !pinnedDer.isEmpty() && host.toLower() == supportHost.toLower() && port == supportPort && presentedDer == pinnedDer;
}

QByteArray MobileSupportService::_loadPinnedCertificate() const
{
    const QString name = (m_options.pinnedCertificate ? *m_options.pinnedCertificate
                                                      : AppConfig::value(ConfigKeys::mobileSupportPinnedCertificate)).trimmed();
    // A file beside the program (or a path of its own) wins over the built-in asset.
    QStringList candidates;
    // An absolute path is the sole candidate. A plain name is looked up in the data folder beside
    // the program first and in the Qt resources second.
    if (QFileInfo(name).isAbsolute())
        candidates << name;
    else
        candidates << QDir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"))).filePath(name)
                   << QStringLiteral(":/") + name;
    for (const QString &path : std::as_const(candidates)) {
        QFile file(path);
        // Only a file that cannot be opened leads on to the next candidate. Once one opens, its
        // content decides: invalid Base64 throws and does not fall back to the built-in asset.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll().trimmed();
        // Strict decoding refuses characters outside the Base64 alphabet, line breaks inside the
        // text included. The trim above removes white space at the two ends only.
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            throw std::runtime_error("The pinned certificate is not valid Base64: " + name.toStdString());
        return decoded.decoded;
    }
    throw std::runtime_error("The pinned certificate asset is missing: " + name.toStdString());
}

QCoro::Task<> MobileSupportService::_ensureTlsTrust()
{
    // The set-up runs once per service; its outcome, failure included, holds for every request.
    // The shipped placeholder names no real host: an unconfigured build sends nothing.
    if (supportHost().isEmpty() || supportHost().endsWith(QLatin1String(".invalid")))
        throw MobileSupportException(QStringLiteral("网络请求失败"), QStringLiteral("not_configured"));
    // The flag is set before the certificate is loaded, so a failed load counts as done as well.
    // Later requests do not read the file again; they meet the stored error below.
    if (!m_trustReady) {
        m_trustReady = true;
        try {
            m_pinned = _loadPinnedCertificate();
            LogUtils::i(QStringLiteral("[MobileSupport] OTA trust configured mode=certificate-pinning"));
        } catch (const std::exception &error) {
            // Keeps the text of the error, from which each request then throws an exception of its
            // own.
            m_trustError = errorText(error);
        }
    }
    if (m_trustError)
        throw std::runtime_error(m_trustError->toStdString());
    // Nothing in this function awaits, so this statement is what makes it a coroutine. The
    // exceptions above therefore travel inside the task and appear where the caller awaits it.
    co_return;
}

HttpsTrust MobileSupportService::trust() const
{
    HttpsTrust trust;
    trust.extraAuthorities = m_options.extraAuthorities;
    // The callback captures copies of the pin, host and port, so it reads no member of the service
    // when the exchange calls it later.
    const QByteArray pinned = m_pinned;
    const QString host = supportHost();
    const int port = supportPort();
    trust.acceptRejected = [pinned, host, port](const QSslCertificate &presented, const QUrl &url) {
        return matchesPinnedOtaCertificate(presented.toDer(), url.host(), url.port(443), pinned, host, port);
    };
    return trust;
}

QString MobileSupportService::platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

// The app and system keys are inserted even when their value is empty, since QMap::value returns
// an empty string for a missing key. The device keys are present only when toMetadata found a
// known value.
QMap<QString, QString> MobileSupportService::_collectMetadata(const std::optional<MobileSupportDeviceInfo> &deviceInfo) const
{
    const QMap<QString, QString> app = m_options.appVersion ? m_options.appVersion() : VersionService::instance().currentVersionNow();
    QMap<QString, QString> out;
    out.insert(QStringLiteral("app_version"), app.value(QStringLiteral("version")));
    out.insert(QStringLiteral("build_number"), app.value(QStringLiteral("buildNumber")));
    out.insert(QStringLiteral("platform"), platformName());
    out.insert(QStringLiteral("os_version"), QSysInfo::prettyProductName());
    if (deviceInfo)
        out.insert(deviceInfo->toMetadata());
    return out;
}

namespace {
// The fields in the order they are sent: the app's, then the device's.
const char *const kMetadataOrder[] = {"app_version", "build_number", "platform", "os_version", "target_device_model",
                                      "target_device_android_version", "target_device_software_version",
                                      "target_device_firmware_version"};
} // namespace

// Accepts a reply only when success is the boolean true and both identifiers are non-empty. The
// text "true" or the number 1 does not count as success. An identifier may arrive as a number: a
// ticket_no of 42 becomes the text "42".
MobileSupportResult MobileSupportService::_parseResult(const QByteArray &body)
{
    const Json json = parseJsonOrDiscarded(body);
    if (json.is_discarded() || !json.is_object())
        throw MobileSupportException(kInvalidResult);
    const Json *success = StrictJson::find(json, "success");
    const QString feedbackId = textOf(StrictJson::find(json, "feedback_id")).value_or(QString());
    const QString ticket = textOf(StrictJson::find(json, "ticket_no")).value_or(QString());
    if (!success || !success->is_boolean() || !success->get<bool>() || feedbackId.isEmpty() || ticket.isEmpty())
        throw MobileSupportException(kInvalidResult);
    return {feedbackId, ticket};
}

// The order of the cases matters. The server's own codes are tested before the bare status, so a
// 429 with daily_quota_exceeded gives the quota text, while a 429 without a code named above that
// test becomes ip_rate_limited. Codes that match no case keep their value and take the general
// message at the end.
MobileSupportException MobileSupportService::_mapRequestError(const HttpsExchange &exchange)
{
    // An empty body becomes JSON null, which is no object. The code and the delay then stay unset,
    // and the status or the client's message decides.
    const Json body = exchange.body.isEmpty() ? Json() : parseJsonOrDiscarded(exchange.body);
    const bool isObject = !body.is_discarded() && body.is_object();
    const std::optional<QString> code = isObject ? textOf(StrictJson::find(body, "error")) : std::nullopt;
    std::optional<int> delay;
    if (isObject) {
        // Clamped as a double before the conversion, because converting a double that does not fit
        // an int is undefined in C++. A value of 90.9 becomes 90, and 1e12 becomes 1000000000.
        const Json *retry = StrictJson::find(body, "retry_after_seconds");
        if (retry && retry->is_number())
            delay = int(std::clamp<double>(retry->get<double>(), -1e9, 1e9));
    }
    // The text names 60 seconds when the server sent no usable delay, but the exception's own
    // delay stays empty then, so a caller can tell a default from a real value.
    if (code == QLatin1String("rate_limited"))
        return MobileSupportException(QStringLiteral("操作过于频繁，请在 ") + QString::number(delay.value_or(60)) + QStringLiteral(" 秒后重试"),
                                      *code, delay);
    if (code == QLatin1String("daily_quota_exceeded"))
        return MobileSupportException(QStringLiteral("今日提交次数已达上限，请明天再试"), *code);
    if (code == QLatin1String("storage_quota_exceeded"))
        return MobileSupportException(QStringLiteral("该设备的诊断日志存储已达上限，请等待旧日志过期后再试"), *code);
    if (code == QLatin1String("storage_capacity_reached"))
        return MobileSupportException(QStringLiteral("平台诊断日志存储暂时已满，请稍后再试"), *code);
    if (exchange.status == 429)
        return MobileSupportException(QStringLiteral("当前网络提交过于频繁，请稍后再试"), QStringLiteral("ip_rate_limited"));
    // Two server codes are reported as one, so callers have a single code to test for an identity
    // the platform does not accept.
    if (code == QLatin1String("device_not_found") || code == QLatin1String("invalid_device_identity"))
        return MobileSupportException(QStringLiteral("当前设备身份无法在平台验证，请重新连接设备后再试"), QStringLiteral("invalid_device_identity"));
    // The server's message comes first, then the client's own, then a fixed text. Trimming makes a
    // blank message count as missing, so the user never gets an empty one.
    QString message = isObject ? textOf(StrictJson::find(body, "message")).value_or(QString()).trimmed() : QString();
    if (message.isEmpty())
        message = exchange.clientMessage.trimmed();
    if (message.isEmpty())
        message = QStringLiteral("网络请求失败");
    return MobileSupportException(message, code, delay);
}

void MobileSupportService::_logRequestError(const QString &operation, const HttpsExchange &exchange, const QUrl &url) const
{
    // Scheme, host and path only: the query and the body never reach the log.
    LogUtils::w(QStringLiteral("[MobileSupport] ") + operation + QStringLiteral(" failed type=") + HttpsExchange::failureName(exchange.failure)
                + QStringLiteral(" status=") + (exchange.status ? QString::number(*exchange.status) : QStringLiteral("null"))
                + QStringLiteral(" uri=") + url.scheme() + QStringLiteral("://") + url.host() + url.path()
                + QStringLiteral(" message=") + (exchange.clientMessage.isEmpty() ? QStringLiteral("null") : exchange.clientMessage)
                + QStringLiteral(" cause=") + networkErrorName(exchange.networkError));
}

// The parameters are taken by value because the coroutine suspends: its frame keeps the copies,
// where references could outlive the caller's objects.
QCoro::Task<MobileSupportResult> MobileSupportService::submitFeedback(QString category, QString contact, QString content,
                                                                       std::optional<MobileSupportDeviceInfo> deviceInfo,
                                                                       MobileDeviceIdentity identity)
{
    const QMap<QString, QString> metadata = _collectMetadata(deviceInfo);
    co_await _ensureTlsTrust();
    Json body = Json::object();
    body["device_identifier"] = identity.identifier.toStdString();
    body["category"] = category.toStdString();
    body["content"] = content.trimmed().toStdString();
    body["contact"] = contact.trimmed().toStdString();
    // QMap would give the keys in alphabetical order. Walking the fixed list keeps the intended
    // order, which ordered_json preserves in the text. A metadata key that is not in
    // kMetadataOrder is not sent, so a new field has to be added there too.
    for (const char *key : kMetadataOrder) {
        const QString k = QString::fromLatin1(key);
        if (metadata.contains(k))
            body[key] = metadata.value(k).toStdString();
    }
    const QUrl url = endpoint(QStringLiteral("/feedback"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    // Zero turns off Qt's own transfer timeout, which leaves the time limits to the ones passed to
    // runHttpsExchange.
    request.setTransferTimeout(0);
    const HttpsExchange exchange = co_await runHttpsExchange(*m_client, request, "POST", QByteArray::fromStdString(body.dump()),
                                                             nullptr, m_options.limits, trust());
    if (!exchange.ok()) {
        _logRequestError(QStringLiteral("feedback"), exchange, url);
        throw _mapRequestError(exchange);
    }
    co_return _parseResult(exchange.body);
}

QCoro::Task<MobileSupportResult> MobileSupportService::uploadDiagnosticLogs(std::optional<MobileSupportDeviceInfo> deviceInfo,
                                                                             MobileDeviceIdentity identity,
                                                                             std::optional<QString> feedbackId)
{
    const QMap<QString, QString> metadata = _collectMetadata(deviceInfo);
    co_await _ensureTlsTrust();
    // Read once, so that the creation time and the zone offset describe the same moment even
    // around a clock change.
    const QDateTime now = m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
    Json description = Json::object();
    description["schema_version"] = 1;
    description["created_at_utc"] = isoUtc(now).toStdString();
    description["locale"] = QLocale::system().name().toStdString();
    description["time_zone"] = QString::fromUtf8(QTimeZone::systemTimeZoneId()).toStdString();
    // offsetFromUtc counts seconds: UTC+5:30 gives 19800 / 60 = 330, and zones west of UTC give
    // negative minutes.
    description["time_zone_offset_minutes"] = now.toLocalTime().offsetFromUtc() / 60;
    const QString id = feedbackId.value_or(QString()).trimmed();
    // Without a feedback ticket the description carries an explicit null, whereas the form below
    // leaves the field out.
    description["feedback_id"] = id.isEmpty() ? Json() : Json(id.toStdString());
    for (const char *key : kMetadataOrder) {
        const QString k = QString::fromLatin1(key);
        if (metadata.contains(k))
            description[key] = metadata.value(k).toStdString();
    }

    // Built outside the try block: if this throws, there is no archive path yet to delete, and the
    // error goes straight to the caller.
    const QString archive = co_await logs().buildArchive(description);
    // C++ does not allow co_await inside a catch handler, and deleting the archive has to be
    // awaited. Failures are therefore stored in these variables, and thrown only after the
    // deletion.
    std::optional<MobileSupportException> refusal;
    std::exception_ptr other;
    MobileSupportResult result;
    const QUrl url = endpoint(QStringLiteral("/logs"));
    try {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto addText = [multipart](const QString &name, const QString &value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            multipart->append(part);
        };
        addText(QStringLiteral("device_identifier"), identity.identifier);
        if (!id.isEmpty())
            addText(QStringLiteral("feedback_id"), id);
        for (const char *key : kMetadataOrder) {
            const QString k = QString::fromLatin1(key);
            if (metadata.contains(k))
                addText(k, metadata.value(k));
        }
        // The archive streams from its file.
        auto *file = new QFile(archive, multipart);
        if (!file->open(QIODevice::ReadOnly)) {
            delete multipart;
            throw std::runtime_error("The diagnostic archive cannot be read: " + file->errorString().toStdString());
        }
        QHttpPart filePart;
        filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QString::fromLatin1(kArchiveFileName)));
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/zip"));
        // The part reads from the file while the request is being sent, so the file has to stay
        // open and alive until then. Having the multipart object as its parent ties the two
        // lifetimes together.
        filePart.setBodyDevice(file);
        multipart->append(filePart);

        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        request.setTransferTimeout(0);
        const HttpsExchange exchange = co_await runHttpsExchange(*m_client, request, "POST", QByteArray(), multipart,
                                                                 m_options.limits, trust());
        if (!exchange.ok()) {
            _logRequestError(QStringLiteral("logs"), exchange, url);
            refusal = _mapRequestError(exchange);
        } else {
            // A reply that cannot be parsed throws inside the try block, so this case passes
            // through the deletion below as well.
            result = _parseResult(exchange.body);
        }
    } catch (const MobileSupportException &error) {
        refusal = error;
    } catch (...) {
        other = std::current_exception();
    }
    // Whatever the outcome, the archive does not stay behind.
    co_await logs().deleteArchive(archive);
    if (refusal)
        throw *refusal;
    if (other)
        std::rethrow_exception(other);
    co_return result;
}

// Prefers the serial number of the current device. The stored number is used only when no device
// is current: a current device without a usable number leads to the error, because the stored one
// could belong to another device.
QCoro::Task<MobileDeviceIdentity> MobileSupportService::loadDeviceIdentity(std::optional<QString> currentDeviceSn, bool hasCurrentDevice)
{
    if (const auto identity = MobileDeviceIdentity::fromStoredValue(currentDeviceSn)) {
        LogUtils::i(QStringLiteral("[MobileSupport] device identity resolved source=current_device"));
        co_return *identity;
    }
    if (!hasCurrentDevice) {
        if (const auto identity = MobileDeviceIdentity::fromStoredValue(prefs().getDeviceSn())) {
            LogUtils::i(QStringLiteral("[MobileSupport] device identity resolved source=stored_cache"));
            co_return *identity;
        }
    }
    throw MobileSupportException(kMissingIdentity, QStringLiteral("missing_device_identity"));
}

// ---- cooldowns ----

QString mobileSupportCooldownKeyText(MobileSupportCooldownType type)
{
    return type == MobileSupportCooldownType::feedback ? QStringLiteral("feedback") : QStringLiteral("diagnostic_logs");
}

MobileSupportCooldownStore::MobileSupportCooldownStore(PreferencesUtils *preferences, std::function<QDateTime()> clock)
    : m_preferences(preferences)
    , m_clock(std::move(clock))
{
}

QDateTime MobileSupportCooldownStore::now() const
{
    // An injected clock may return local time, so the result is converted either way and
    // comparisons and stored values stay in UTC.
    return (m_clock ? m_clock() : QDateTime::currentDateTimeUtc()).toUTC();
}

PreferencesUtils &MobileSupportCooldownStore::prefs() const
{
    return m_preferences ? *m_preferences : PreferencesUtils::instance();
}

// Base64url output has no dot, so the identifier cannot be confused with the separators around it,
// whatever characters it contains. "ABC" and " ABC " both give
// mobile_support.cooldown.v1.QUJD.feedback for the feedback type. Changing this format would leave
// the cooldowns already stored unread.
QString MobileSupportCooldownStore::_storageKey(const QString &deviceIdentifier, MobileSupportCooldownType type)
{
    const QString trimmed = deviceIdentifier.trimmed();
    if (trimmed.isEmpty())
        throw std::invalid_argument("Invalid argument (deviceIdentifier): must not be empty");
    const QByteArray encoded = trimmed.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("mobile_support.cooldown.v1.") + QString::fromLatin1(encoded) + QLatin1Char('.')
        + mobileSupportCooldownKeyText(type);
}

QCoro::Task<> MobileSupportCooldownStore::save(QString deviceIdentifier, MobileSupportCooldownType type, QDateTime until)
{
    const QString key = _storageKey(deviceIdentifier, type);
    const QDateTime end = until.toUTC();
    // An end that is not later than now removes the entry, so saving a past time clears a
    // cooldown. Otherwise the end is stored as milliseconds since the epoch, which do not depend
    // on the time zone.
    if (end > now())
        prefs().setInt(key, end.toMSecsSinceEpoch());
    else
        prefs().remove(key);
    co_return;
}

// Returns the end only while it lies in the future. An end equal to now counts as over, as in
// save(). Reading also cleans up, since an expired entry is removed on the way.
std::optional<QDateTime> MobileSupportCooldownStore::_readActiveUntil(const QString &deviceIdentifier, MobileSupportCooldownType type)
{
    const QString key = _storageKey(deviceIdentifier, type);
    const std::optional<qint64> stored = prefs().getInt(key);
    if (!stored)
        return std::nullopt;
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(*stored, Qt::UTC);
    if (end > now())
        return end;
    prefs().remove(key);
    return std::nullopt;
}

QCoro::Task<MobileSupportCooldownState> MobileSupportCooldownStore::load(QString deviceIdentifier)
{
    MobileSupportCooldownState state;
    // The two types have separate keys, so one cooldown can be active without the other. A blank
    // identifier throws in _storageKey before anything is read.
    state.feedbackUntil = _readActiveUntil(deviceIdentifier, MobileSupportCooldownType::feedback);
    state.diagnosticLogsUntil = _readActiveUntil(deviceIdentifier, MobileSupportCooldownType::diagnosticLogs);
    co_return state;
}
