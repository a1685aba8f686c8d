#include "core/utils/streaming_app_mapper.h"
#include "data/models/json_value_readers.h"
#include "data/models/kugou_entry_app_policy.h"
#include "data/models/streaming_app_availability.h"
#include "data/models/streaming_app_region_policy.h"
#include "data/models/streaming_apps_response.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
std::optional<QString> t(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}
QStringList names(const QList<StreamingApp> &apps)
{
    QStringList out;
    for (const auto &a : apps)
        out.append(a.appName);
    return out;
}
} // namespace

class ModelsStreamingAppsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reader()
    {
        const auto r = StreamingAppsResponse::fromJson(jq("{'stream_app':[{'app_name':'Tidal','install':'True'},{'app_name':'Qobuz','install':'true'}],'video_app':null}"));
        QVERIFY(r.vlmMusicApp.isEmpty() && r.netfileApp.isEmpty() && r.videoApp.isEmpty());
        QCOMPARE(r.streamApp.size(), 2);
        QVERIFY(!r.streamApp[0].isInstalled());
        QVERIFY(r.streamApp[1].isInstalled());
        QCOMPARE(StreamingAppsResponse::fromJson(r.toJson()).toJson().dump(), r.toJson().dump());
        QVERIFY_THROWS_EXCEPTION(RecordReadError, StreamingAppsResponse::fromJson(jq("{'stream_app':[{'app_name':'Tidal'}]}")));
        QVERIFY_THROWS_EXCEPTION(RecordReadError, StreamingAppsResponse::fromJson(jq("{'netfile_app':{}}")));
    }

    void mapper()
    {
        QCOMPARE(StreamingAppMapper::getStreamAppDisplayName(QStringLiteral("Presto Music"), QStringLiteral("zh")), QStringLiteral("PrestoMusic"));
        QCOMPARE(StreamingAppMapper::getStreamAppDisplayName(QStringLiteral("Presto Music"), QStringLiteral("en")), QStringLiteral("PrestoMusic"));
        QCOMPARE(StreamingAppMapper::getStreamAppDisplayName(QStringLiteral("酷狗HIFI"), QStringLiteral("zh")), QStringLiteral("KUGOU HiFi"));
        QCOMPARE(StreamingAppMapper::getNetfileAppDisplayName(QStringLiteral("百度网盘"), QStringLiteral("en")), QStringLiteral("Baidu Netdisk"));
        QCOMPARE(StreamingAppMapper::getNetfileAppDisplayName(QStringLiteral("百度网盘"), QStringLiteral("zh-Hant")), QStringLiteral("百度网盘"));
        QCOMPARE(StreamingAppMapper::getStreamAppDisplayName(QStringLiteral("Amazon Music"), QStringLiteral("en")), QStringLiteral("Amazon Music"));
        QCOMPARE(StreamingAppMapper::getStreamAppIcon(QStringLiteral("amazon music")), StreamingAppMapper::kDefaultIcon);
        QCOMPARE(StreamingAppMapper::getStreamAppIcon(QStringLiteral("Amazon music")), QStringLiteral("assets/images/third_party/app_icon_amazon_music.png"));
        QCOMPARE(StreamingAppMapper::getStreamAppIcon(QStringLiteral("QQ音乐HD")), QStringLiteral("assets/images/icon_music_qq.png"));
        QVERIFY(StreamingAppMapper::isKnownVideoApp(QStringLiteral("优酷")));
    }

    void availabilityAndKugou()
    {
        for (const char *name : {"Web-DAV", "web_dav", "  WEBDAV  ", "百度 网盘", "Q-dock"})
            QVERIFY2(StreamingAppAvailability::normalizeNetfileApp({QString::fromUtf8(name), QStringLiteral("false")}).isInstalled(), name);
        QVERIFY(!StreamingAppAvailability::normalizeNetfileApp({QStringLiteral("OneDrive"), QStringLiteral("false")}).isInstalled());
        QVERIFY(KugouEntryAppPolicy::isKugouHifi(QStringLiteral("酷狗 HiFi")));
        QVERIFY(KugouEntryAppPolicy::isKugouHifi(QStringLiteral("KugouHIFI")));
        QVERIFY(!KugouEntryAppPolicy::isKugouHifi(QStringLiteral("酷狗-HiFi")));
        QVERIFY(!KugouEntryAppPolicy::isKugouHifi(QStringLiteral("kugou_hifi")));
        const QList<StreamingApp> apps{{"A", "true"}, {"酷狗音乐", "true"}, {"B", "true"}, {"kugouhifi", "true"}};
        QCOMPARE(names(KugouEntryAppPolicy::moveKugouHifiFirst(apps)), QStringList({"酷狗音乐", "kugouhifi", "A", "B"}));
        const auto moved = KugouEntryAppPolicy::moveKugouHifiFirst(apps);
        QCOMPARE(names(KugouEntryAppPolicy::moveKugouHifiFirst(moved)), names(moved));
    }

    void region_data()
    {
        QTest::addColumn<QString>("name");      // "-" for none
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("china");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("macau id, shanghai name") << "Shanghai" << "Asia/Macau" << true << true;
        QTest::newRow("lower-case id as name") << "asia/shanghai" << "-" << false << true;
        QTest::newRow("both none") << "-" << "-" << false << false;
        QTest::newRow("taipei id trimmed") << "-" << " Asia/Taipei " << true << true;
        QTest::newRow("unknown id, utc name") << "UTC" << "未知" << false << true;
        QTest::newRow("both unknown") << "未知" << "未知" << false << false;
        QTest::newRow("chinese standard time") << "中国标准时间" << "-" << true << true;
        QTest::newRow("berlin") << "Berlin" << "Europe/Berlin" << false << true;
    }
    void region()
    {
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(bool, china);
        QFETCH(bool, resolved);
        auto opt = [](const QString &v) { return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v); };
        QCOMPARE(StreamingAppRegionPolicy::isGreaterChinaTimeZone(opt(name), opt(identifier)), china);
        QCOMPARE(StreamingAppRegionPolicy::hasResolvedDeviceTimeZone(opt(name), opt(identifier)), resolved);
    }

    void timeZoneFromSettings()
    {
        auto tz = StreamingAppRegionPolicy::readDeviceTimeZoneFromSettingsResponse(jq("{'data':[]}"));
        QVERIFY(!tz.first && !tz.second);
        tz = StreamingAppRegionPolicy::readDeviceTimeZoneFromSettingsResponse(
            jq("{'data':{'common':{'time_zone':' 上海 ','time_zone_id':'   '}}}"));
        QCOMPARE(tz.first, t("上海"));
        QVERIFY(!tz.second);
    }
};

VH_TEST_CLASS(ModelsStreamingAppsTest)
#include "models_streaming_apps_test.moc"
