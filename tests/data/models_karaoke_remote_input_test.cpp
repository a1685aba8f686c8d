/*
 * Pins down how karaoke state, remote input polls and app version replies are read, above all what
 * happens to missing or odd fields. The karaoke and remote input checks expect fallback values for
 * such input, while the version reader throws once a required field is gone. Each check parses its
 * own document and looks at the resulting record, so no state passes between slots.
 */
#include "data/models/app_version_response.h"
#include "data/models/json_value_readers.h"
#include "data/models/karaoke_state.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
} // namespace

class ModelsKaraokeRemoteInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void karaoke()
    {
        // A missing code reads as 500, so an empty reply does not pass for code 0. An explicit '0'
        // is kept.
        QCOMPARE(KaraokeState::fromJson(jq("{}")).code, qint64(500));
        QCOMPARE(KaraokeState::fromJson(jq("{'code':'0'}")).code, qint64(0));
        // A recognised availability word, in either case, outranks the available flag.
        QCOMPARE(KaraokeState::fromJson(jq("{'availability':'UnSupported','available':true}")).availability, KaraokeAvailability::unsupported);
        // 'maybe' is no known word and 'yes' no accepted flag text, so the result is unknown, not
        // unsupported.
        QCOMPARE(KaraokeState::fromJson(jq("{'availability':'maybe','available':'yes'}")).availability, KaraokeAvailability::unknown);
        QCOMPARE(KaraokeState::fromJson(jq("{'available':' 1 '}")).availability, KaraokeAvailability::available);
        // 'karaoke' is another word for original, and the second 'instrumental' is dropped. The
        // remaining modes keep the order of their first appearance; the next check, with original
        // ahead of instrumental, rules out sorting.
        QCOMPARE(KaraokeState::fromJson(jq("{'supported_modes':['instrumental','GUIDE_VOCAL','karaoke','instrumental']}")).supportedModes,
                 (QList<KaraokeMode>{KaraokeMode::instrumental, KaraokeMode::guideVocal, KaraokeMode::original}));
        QCOMPARE(KaraokeState::fromJson(jq("{'supportedModes':['original','instrumental']}")).supportedModes,
                 (QList<KaraokeMode>{KaraokeMode::original, KaraokeMode::instrumental}));
        // The volume is clamped to the range 0.1 to 0.8: 1 gives 0.8 and 0 gives 0.1. A missing
        // value gives 0.2, so the default is separate from the lower limit.
        QCOMPARE(KaraokeState::fromJson(jq("{'guideVocalVolume':1}")).guideVocalVolume, 0.8);
        QCOMPARE(KaraokeState::fromJson(jq("{'guideVocalVolume':0}")).guideVocalVolume, 0.1);
        QCOMPARE(KaraokeState::fromJson(jq("{'guide_vocal_volume':'0.35'}")).guideVocalVolume, 0.35);
        QCOMPARE(KaraokeState::fromJson(jq("{}")).guideVocalVolume, 0.2);
        QCOMPARE(KaraokeState::fromJson(jq("{'requestedMode':' instrumental '}")).requestedMode, KaraokeMode::instrumental);
        QCOMPARE(KaraokeState::fromJson(jq("{'requestedMode':'karaoke'}")).requestedMode, KaraokeMode::original);
        const auto s = KaraokeState::fromJson(jq("{'source_package':'com.x','song_id':5}"));
        // The number 5 is held as text, so it matches a string id.
        QVERIFY(s.matches(QStringLiteral("com.x"), QStringLiteral("5")));
        QVERIFY(s.copyWith(0.5, true).localVolumeAdjusting);
    }

    void remoteInput()
    {
        // The default for a missing code is -1 here, against 500 for karaoke.
        QCOMPARE(RemoteInputPollResult::fromJson(jq("{}")).code, qint64(-1));
        const auto r = RemoteInputPollResult::fromJson(jq("{'code':1,'cursor':'17','event':[]}"));
        QCOMPARE(r.cursor, qint64(17));
        // An array is not an event object: the event stays unset and the rest of the reply is
        // still read.
        QVERIFY(!r.event);
        const auto withEvent = RemoteInputPollResult::fromJson(jq("{'code':200,'event':{'type':'remote_input_request','multiline':'TRUE'}}"));
        // The optional is tested first because member access through an empty one is undefined.
        QVERIFY(withEvent.event && withEvent.event->isRequest());
        QCOMPARE(withEvent.event->requestId, QString());
        QCOMPARE(withEvent.event->selectionStart, qint64(-1));
        QVERIFY(withEvent.event->multiline);
        // This flag ignores case but is not trimmed: 'TRUE' is true, ' true' is false. The karaoke
        // flag above does accept ' 1 '.
        QVERIFY(!RemoteInputEvent::fromJson(jq("{'multiline':' true'}")).multiline);
        QVERIFY(RemoteInputEvent::fromJson(jq("{'multiline':1}")).multiline);
        // Either sign is enough: the error code with an unrelated message, or the known message
        // without an error code.
        QVERIFY(RemoteInputPollResult::fromJson(jq("{'errorCode':'phone_not_connected','message':'x'}")).needsConnectionRegistration());
        QVERIFY(RemoteInputPollResult::fromJson(jq("{'message':'当前手机未连接设备'}")).needsConnectionRegistration());
    }

    void appVersion()
    {
        // 12.0 checks that a whole float is accepted as an integer. Android lacks a version and
        // Windows a size, so both may be missing from a platform block.
        const Json doc = jq("{'code':200,'data':{'version':'2.1.0','buildNumber':12.0,'forceUpdate':false,"
                            "'android':{'url':'a','size':5},'windows':{'url':'w','version':'2.1'},'notes':['n1']}}");
        const auto r = AppVersionResponse::fromJson(doc);
        QVERIFY(r.data);
        QCOMPARE(r.data->buildNumber, qint64(12));
        QVERIFY(!r.data->ios && !r.data->macos && !r.data->notesEn);
        QCOMPARE(r.data->android->size, qint64(5));
        QCOMPARE(AppVersionResponse::fromJson(r.toJson()).toJson().dump(), r.toJson().dump());
        // Each removal works on its own copy, so the two failures cannot mask each other.
        Json noNotes = doc;
        noNotes["data"].erase("notes");
        QVERIFY_THROWS_EXCEPTION(RecordReadError, AppVersionResponse::fromJson(noNotes));
        Json noUrl = doc;
        // A platform may be absent as a whole, as ios is above, but a block that is present needs
        // its url.
        noUrl["data"]["windows"].erase("url");
        QVERIFY_THROWS_EXCEPTION(RecordReadError, AppVersionResponse::fromJson(noUrl));
    }
};

VH_TEST_CLASS(ModelsKaraokeRemoteInputTest)
#include "models_karaoke_remote_input_test.moc"
