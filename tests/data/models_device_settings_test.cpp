/*
 * Checks how device settings replies are split into groups, which placeholders fill a reply
 * without data, and which malformed groups are refused. Values are looked up by key through typed
 * getters whose optional result tells an absent value from zero, false or empty. Strictness
 * differs by group and field: some coerce loose input, others raise RecordReadError for a missing
 * key or a wrong type. Each slot parses its own documents, so none depends on another.
 */
#include "data/models/device_settings_groups.h"
#include "data/models/device_settings_info.h"
#include "data/models/json_value_readers.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
Json jq(const char *text)
{
    // Both conversions use UTF-8, so Chinese fixture text such as 上海 survives the quote
    // replacement.
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
} // namespace

class ModelsDeviceSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholders()
    {
        const auto s = DeviceSettingsInfo::fromJson(jq("{'code':200,'type':'settings','data':null}"));
        QCOMPARE(s.data.about.text("device_model"), std::optional<QString>(QStringLiteral("CORVI-R5Pro")));
        QCOMPARE(s.data.inout.text("input"), std::optional<QString>(QStringLiteral("未知设备类型")));
        QCOMPARE(s.data.network.text("ipAddress"), std::optional<QString>(QStringLiteral("未连接")));
        QCOMPARE(s.data.display.number("brightness"), std::optional<qint64>(0));
        // Numeric placeholders differ: brightness gets 0, stand_by_time and auto_time get -1. Zero
        // is therefore no general mark for missing data.
        QCOMPARE(s.data.display.number("stand_by_time"), std::optional<qint64>(-1));
        QCOMPARE(s.data.common.number("auto_time"), std::optional<qint64>(-1));
        QVERIFY(!s.data.dsd.text("total_dsd_mode"));
        // This envelope has its code as text and no data key at all, and reading it throws,
        // whereas the explicit null above is accepted.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, DeviceSettingsInfo::fromJson(jq("{'code':'200','type':'t'}")));
    }

    void groups()
    {
        const auto only = DeviceSettingsInfo::fromJson(jq(
            "{'code':200,'type':'t','data':{'audio':{'jump':true,'remember':false,'volume_display_mode':1,"
            "'digital_signal_output_volume_control':' TRUE '}}}"));
        // volume_display_mode is read as another name for volume_show_mode. The value is written
        // back under the second name, so reading and writing once renames the key.
        QVERIFY(only.data.audio.usesRawVolumeScale());
        QCOMPARE(only.data.audio.flag("digital_signal_output_volume_control"), std::optional<bool>(true));
        const Json written = only.data.audio.toJson();
        QCOMPARE(written["volume_show_mode"].get<int>(), 1);
        QVERIFY(!written.contains("volume_display_mode"));
        // The flag goes out as the number 1, not as JSON true.
        QCOMPARE(written["digital_signal_output_volume_control"].get<int>(), 1);
        // A data object that lacks a group still gets that group's placeholders.
        QCOMPARE(only.data.about.text("device_model"), std::optional<QString>(QStringLiteral("CORVI-R5Pro")));

        // Supplies jump and remember so that one key varies per check; extra must bring its own
        // leading comma. The joined string lives until the full expression ends, so c_str() stays
        // valid while jq runs.
        auto audio = [](const char *extra) {
            return DeviceAudioSettings::fromJson(jq((std::string("{'jump':true,'remember':true") + extra + "}").c_str()));
        };
        QCOMPARE(audio(",'volume_show_mode':'1'").number("volume_show_mode"), std::optional<qint64>(1));
        // The text '1' is accepted as a mode but the float 1.0 is not, although it is a whole
        // number.
        QVERIFY(!audio(",'volume_show_mode':1.0").number("volume_show_mode"));
        // A present but unrecognised value, such as 2 or an empty array, reads as false. Null
        // counts as absent and leaves the flag unset.
        QCOMPARE(audio(",'digital_signal_output_volume_control':2").flag("digital_signal_output_volume_control"), std::optional<bool>(false));
        QCOMPARE(audio(",'digital_signal_output_volume_control':[]").flag("digital_signal_output_volume_control"), std::optional<bool>(false));
        QVERIFY(!audio(",'digital_signal_output_volume_control':null").flag("digital_signal_output_volume_control"));

        const auto inout = DeviceInOutSettings::fromJson(jq(
            "{'input':'a','output':'b','isAudioDirect':'yes','canAdjustVolume':0.0,'fixedVolume':' 1 ','volumeControlMode':'2 ','volumeLockReason':2.9}"));
        // An unrecognised word leaves this flag unset, where the audio flag above turned
        // unrecognised values into false.
        QVERIFY(!inout.flag("isAudioDirect"));
        QCOMPARE(inout.flag("canAdjustVolume"), std::optional<bool>(false));
        QCOMPARE(inout.flag("fixedVolume"), std::optional<bool>(true));
        QCOMPARE(inout.number("volumeControlMode"), std::optional<qint64>(2));
        // 2.9 is cut to 2, not rounded to 3.
        QCOMPARE(inout.number("volumeLockReason"), std::optional<qint64>(2));
        QVERIFY(!inout.textList("input_list"));
    }

    void strictFailures()
    {
        // use_storage is required: the same object with it added is accepted. device_model may be
        // missing, and no placeholder fills it when the group is read directly.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, DeviceAboutSettings::fromJson(jq("{'device_name':'P','ram':'4G'}")));
        const auto about = DeviceAboutSettings::fromJson(jq("{'device_name':'P','ram':'4G','use_storage':'1G'}"));
        QVERIFY(!about.text("device_model"));
        // Brightness must be a JSON number. Text is refused even if it holds digits, while 55.8 is
        // cut to 55.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, DeviceDisplaySettings::fromJson(jq("{'brightness':'55'}")));
        QCOMPARE(DeviceDisplaySettings::fromJson(jq("{'brightness':55.8}")).number("brightness"), std::optional<qint64>(55));
        // One element that is not text rejects the whole list instead of being skipped.
        QVERIFY_THROWS_EXCEPTION(RecordReadError, DeviceDisplaySettings::fromJson(jq("{'hdmi_resolution_list':['a',1]}")));
        const auto common = DeviceCommonSettings::fromJson(jq(
            "{'language':'zh','language_list':['zh'],'data_now':'d','time_now':'t','time_zone':'上海','time_zone_list':['上海'],"
            "'otgmode':'host','otgmode_list':['host']}"));
        // A missing id list reads as a set but empty list, while the missing single id stays
        // unset, so callers need a different check for each.
        QCOMPARE(common.textList("time_zone_id_list"), std::optional<QStringList>(QStringList{}));
        QVERIFY(!common.text("time_zone_id"));
        DeviceCommonSettings changed = common;
        // The key was absent from the reply, yet a value set later has to survive writing and
        // re-reading.
        changed.setValue("time_zone_id", QStringLiteral("Asia/Shanghai"));
        QCOMPARE(DeviceCommonSettings::fromJson(changed.toJson()).text("time_zone_id"), std::optional<QString>(QStringLiteral("Asia/Shanghai")));
    }
};

VH_TEST_CLASS(ModelsDeviceSettingsTest)
#include "models_device_settings_test.moc"
