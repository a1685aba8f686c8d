#pragma once

#include "core/config/app_config.h"
#include "core/constants/preference_keys.h"
#include "core/services/diagnostic_log_service.h"
#include "core/platform/url_launcher_plugin.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/services/api_errors.h"
#include "data/services/device_clients.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/services/kugou_failure_text.h"

#include "device_simulator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>
#include <QtCore/QStringList>

#include <memory>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

namespace kugoutest {

using Json = nlohmann::ordered_json;

inline QString key(const char *name) { return QString::fromLatin1(name); }

// Where the character at index lands (its glyph's centre) when the text is laid out alone in a
// right-to-left paragraph, as an Arabic page lays it.
inline qreal placeInRightToLeft(const QString &text, const QFont &font, int index)
{
    QTextLayout laid(text, font);
    QTextOption rightToLeft;
    rightToLeft.setTextDirection(Qt::RightToLeft);
    laid.setTextOption(rightToLeft);
    laid.beginLayout();
    laid.createLine().setLineWidth(4000);
    laid.endLayout();
    QRectF box;
    for (const QGlyphRun &run : laid.glyphRuns(index, 1))
        box |= run.boundingRect();
    return box.center().x();
}

// The first and last columns a widget's light glyphs are painted in, drawn over black; -1 for
// the last when nothing is painted.
inline std::pair<int, int> inkColumns(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 128) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    return {first, last};
}

inline QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// The simulated player on an address of the test's own; null when it cannot listen.
inline std::unique_ptr<devicesim::DeviceSimulator> startPlayer(const QString &host, QString *error)
{
    devicesim::SimConfig config;
    config.address = QHostAddress(host);
    auto sim = std::make_unique<devicesim::DeviceSimulator>(config);
    if (!sim->start(error))
        return nullptr;
    return sim;
}

// The player at the address is the selected device of the app's device client.
inline void selectPlayer(const QString &host)
{
    DeviceClients::instance().http().clearBonsoirDevice();
    DeviceClients::instance().http().setMdnsDevice(ServiceInfo{.name = QStringLiteral("Den"), .hostName = host, .address = host, .port = 5000});
}

inline void setConfig(const char *entry, const QString &value)
{
    AppConfig::setOverride(entry, value, PreferencesUtils::instance(), SecretStore::instance());
}

// A fresh start of the Kugou runtime, with credentials that never expire and the anonymous token set.
inline void resetRuntime(const QString &pid = QStringLiteral("kg_pid_test"), const QString &pkey = QStringLiteral("kgpk_test_5e1f"))
{
    KugouVipLocalConfig::reset();
    KugouVipLocalConfig::setClock({});
    KugouVipLocalConfig::setRuntimeCredentials(0, pid, pkey, QStringLiteral("test"));
    setConfig(ConfigKeys::kugouAnonymousToken, QStringLiteral("qwertyui"));
}

// A login as a save leaves it in storage, and in the runtime configuration.
inline void storeLogin(const QString &userId, const QString &token, qint64 expiry = 0, const QString &deviceId = QString())
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    prefs.init();
    prefs.setString(key(PreferenceKeys::kugouUserId), userId);
    prefs.setInt(key(PreferenceKeys::kugouUserExpireEpochSeconds), expiry);
    if (!deviceId.isEmpty())
        prefs.setString(key(PreferenceKeys::kugouSharedDeviceId), deviceId);
    SecretStore::instance().setValue(key(PreferenceKeys::kugouUserToken), token);
    KugouVipLocalConfig::setRuntimeUserAuth(userId, token);
}

inline bool loginStored()
{
    return PreferencesUtils::instance().getString(key(PreferenceKeys::kugouUserId)).has_value()
        || SecretStore::instance().value(key(PreferenceKeys::kugouUserToken)).has_value();
}

// How one open-API call ended.
struct Outcome {
    enum Kind { ok, requestError, authExpired, otherError };
    Kind kind = otherError;
    Json data;
    QString message;
};

inline QCoro::Task<Outcome> outcomeOf(QCoro::Task<Json> call)
{
    Outcome out;
    try {
        out.data = co_await std::move(call);
        out.kind = Outcome::ok;
    } catch (const ServiceError &e) {
        out.kind = e.failure().kind == ServiceFailureKind::signedOut ? Outcome::authExpired : Outcome::otherError;
        out.message = kugouFailureText(e.failure());
    } catch (const HttpException &e) {
        out.kind = Outcome::requestError;
        out.message = e.message();
    } catch (const std::exception &e) {
        out.message = QString::fromUtf8(e.what());
    }
    co_return out;
}

// The lines the diagnostic log received while the scan lived (already masked, as they are
// stored). The log is started in a folder under the temporary one when nothing started it.
class DiagnosticLogScan {
public:
    DiagnosticLogScan()
    {
        DiagnosticLogService &log = DiagnosticLogService::instance();
        if (!log.isInitialized())
            log.initialize(QDir(QDir::tempPath()).filePath(QStringLiteral("velmora-kugou-test-logs")));
        m_path = log.logPath(0);
        m_start = QFile(m_path).size();
    }
    QString text() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        // A rotation since the start leaves a shorter file: read it whole.
        if (file.size() >= m_start)
            file.seek(m_start);
        return QString::fromUtf8(file.readAll());
    }
    bool contains(const QString &part) const { return text().contains(part); }
    QStringList matching(const QString &part) const { return text().split(QLatin1Char('\n')).filter(part); }

private:
    QString m_path;
    qint64 m_start = 0;
};

// The URL launcher plug-in as the tests install it: it records every address it is asked to open.
class RecordingLauncher : public UrlLauncherPlugin {
public:
    bool isAvailable() const override { return true; }
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched << url;
        return opens;
    }
    QList<QUrl> launched;
    // Whether a browser takes the address.
    bool opens = true;
};

} // namespace kugoutest
