/*
 * Feeds small JSON fragments and plain values to the audio route parsers and helpers and compares
 * the results with fixed expectations. The JSON cases settle which loosely typed values count,
 * such as numbers given as text or padded strings. The others settle which source wins when an
 * icon, a device key or a displayed volume is derived. The slots share nothing but the jq helper,
 * so they can run in any order.
 */
#include "core/utils/audio_device_profile.h"
#include "core/utils/volume_display_utils.h"
#include "data/models/audio_input_route_set_result.h"
#include "data/models/audio_route_icon_resolver.h"
#include "data/models/audio_route_status.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
// Lets the fragments use single quotes to avoid escapes. Every single quote is replaced, so a test
// string can't contain an apostrophe.
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
} // namespace

class ModelsAudioRoutesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routeStatus()
    {
        // Both input and output must be present as objects; a missing output or an array in place
        // of input gives no status at all.
        QVERIFY(!AudioRouteStatus::tryParse(jq("{'input':{}}")));
        QVERIFY(!AudioRouteStatus::tryParse(jq("{'input':[],'output':{}}")));
        const auto s = AudioRouteStatus::tryParse(jq(
            "{'deviceModel':5,'decoderConnected':'TRUE','input':{'current':'null','confirmed':' true','lastKnown':'  '},"
            "'output':{'current':' usb ','confirmed':2.5,'ports':['x',1,{'id':'a'},{'id':3,'uiType':'speaker','available':1}]},"
            "'outputGain':{'minDb':'-20','maxDb':12.9}}"));
        QVERIFY(s);
        QCOMPARE(s->deviceModel, QStringLiteral("5"));
        QVERIFY(s->decoderConnected);
        // The text 'null' and a blank string both count as absent.
        QVERIFY(!s->input.current && !s->input.lastKnown);
        // Case is ignored, as 'TRUE' above shows, but blanks are not trimmed from a flag, so '
        // true' reads as false.
        QVERIFY(!s->input.confirmed);
        QCOMPARE(s->output.current, std::optional<QString>(QStringLiteral("usb")));
        // A number can be a flag too: 2.5 reads as true.
        QVERIFY(s->output.confirmed);
        // One of four entries survives: 'x' and 1 are not objects, and the entry with id 'a' has
        // neither uiType nor available.
        QCOMPARE(s->output.ports.size(), 1);
        QCOMPARE(s->output.ports[0].id, QStringLiteral("3"));
        QCOMPARE(s->outputGain.minDb, qint64(-20));
        // Fractions are cut off, not rounded, so 12.9 becomes 12.
        QCOMPARE(s->outputGain.maxDb, qint64(12));
        const auto plain = AudioRouteStatus::tryParse(jq("{'input':{},'output':{}}"));
        // Without an outputGain object the maximum falls back to 13, while the current gain stays
        // unset.
        QCOMPARE(plain->outputGain.maxDb, qint64(13));
        QVERIFY(!plain->outputGain.currentDb);
    }

    void inputRouteResult()
    {
        QVERIFY(!AudioInputRouteSetResult::tryParse(jq("{'accepted':false}")));
        const auto viaStatus = AudioInputRouteSetResult::tryParse(
            jq("{'accepted':false,'input':{'current':'bt','confirmed':true},'output':{}}"));
        // A reply that contains a full route status counts as accepted even though its own field
        // says false; target and confirmed then come from the input part.
        QVERIFY(viaStatus && viaStatus->accepted && viaStatus->confirmed);
        QCOMPARE(viaStatus->target, std::optional<QString>(QStringLiteral("bt")));
        QVERIFY(viaStatus->statusJson());
        const auto bare = AudioInputRouteSetResult::tryParse(jq("{'accepted':true}"));
        QVERIFY(bare && bare->accepted && !bare->confirmed);
        QVERIFY(!bare->statusJson());
    }

    void icons()
    {
        const QList<AudioPortCapability> ports{{" USB_DAC ", "usb_dac", true}, {"hdmi_audio", "", true}, {"x", "HDMI_AUDIO", true}};
        // The first entry holds the route padded and in upper case, yet it still affects the
        // choice: the same route gives the small icon when the list is empty.
        QCOMPARE(AudioRouteIconResolver::outputAsset(QStringLiteral("usb_dac"), ports),
                 std::optional<QString>(QStringLiteral("assets/images/icon_usb_general_yes.png")));
        QCOMPARE(AudioRouteIconResolver::outputAsset(QStringLiteral("usb_dac"), {}),
                 std::optional<QString>(QStringLiteral("assets/images/icon_small_usb_dac.png")));
        QCOMPARE(AudioRouteIconResolver::outputAsset(QStringLiteral("HDMI_audio"), ports),
                 std::optional<QString>(QStringLiteral("assets/images/icon_small_hdmi.png")));
        // The name x says nothing about the icon, so the HDMI_AUDIO in its port entry decides.
        QCOMPARE(AudioRouteIconResolver::outputAsset(QStringLiteral("x"), ports),
                 std::optional<QString>(QStringLiteral("assets/images/icon_hdmi_yes.png")));
        QVERIFY(!AudioRouteIconResolver::outputAsset(QStringLiteral("  "), ports));
        QVERIFY(!AudioRouteIconResolver::outputAsset(QStringLiteral("unknown"), ports));
    }

    void profiles()
    {
        // A serial number alone forms the key when there is one; otherwise the address is used,
        // with the model added if known. Parts are trimmed, and model and serial number are put in
        // upper case. An empty serial number counts as none.
        QCOMPARE(AudioDeviceProfile::buildDeviceKey(QStringLiteral(" 192.168.1.20 "), QStringLiteral("abc pro"), std::nullopt),
                 QStringLiteral("ip:192.168.1.20|model:ABC PRO"));
        QCOMPARE(AudioDeviceProfile::buildDeviceKey(QStringLiteral("1.2.3.4"), std::nullopt, QStringLiteral(" ab12 ")),
                 QStringLiteral("sn:AB12"));
        QCOMPARE(AudioDeviceProfile::buildDeviceKey(QStringLiteral("1.2.3.4"), std::nullopt, QString()), QStringLiteral("ip:1.2.3.4"));
        QCOMPARE(AudioDeviceProfile::resolveSeries(QStringLiteral("  ulva one")), AudioDeviceSeries::ulva);
        QCOMPARE(AudioDeviceProfile::resolveSeries(QStringLiteral("x Corvi-40 y")), AudioDeviceSeries::corvi40);
        QCOMPARE(AudioDeviceProfile::resolveSeries(std::nullopt), AudioDeviceSeries::other);
    }

    void volumeScales()
    {
        // The figures fit an offset of 64 between the raw and dB scales: 32 - 64 = -32, and -10 +
        // 64 = 54. Results outside the range are clamped, so 70 gives 0 instead of 6, and -80 dB
        // gives raw 0 instead of -16.
        QCOMPARE(VolumeDisplayUtils::displayValueFromRawVolume(false, 70), 0.0);
        QCOMPARE(VolumeDisplayUtils::displayValueFromRawVolume(true, -3), 0.0);
        QCOMPARE(VolumeDisplayUtils::displayValueFromRawVolume(false, 32), -32.0);
        QCOMPARE(VolumeDisplayUtils::rawVolumeFromDisplayValue(false, -80), 0.0);
        QCOMPARE(VolumeDisplayUtils::displayValueFromDbValue(true, -10), 54.0);
        // One label form for the whole app: a number, a blank and "dB"; the raw scale has no unit.
        QCOMPARE(VolumeDisplayUtils::formatDisplayValue(false, -20.7), QStringLiteral("-20 dB"));
        QCOMPARE(VolumeDisplayUtils::formatDisplayValue(true, 32.9), QStringLiteral("32"));
    }
};

VH_TEST_CLASS(ModelsAudioRoutesTest)
#include "models_audio_routes_test.moc"
