/*
 * Checks how replies about the current CD and about starting playback are read from JSON, mostly
 * with odd or missing fields. Bad input is expected to end in defaults, empty optionals or an
 * error state that callers can test for, and the error() factories must give the same shape for
 * requests that failed.
 */
#include "data/models/current_cd_play_response.h"
#include "data/models/current_cd_tracks_response.h"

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

class ModelsCdTracksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void states()
    {
        auto state = [](const char *t) { return CurrentCdTracksResponse::fromJson(jq(t)).data.state; };
        QCOMPARE(state("{'data':{'state':'no_disc'}}"), CurrentCdState::noDisc);
        // State names are matched with case, so 'No_Disc' is an error just like an empty or
        // missing state.
        QCOMPARE(state("{'data':{'state':'No_Disc'}}"), CurrentCdState::error);
        QCOMPARE(state("{'data':{'state':''}}"), CurrentCdState::error);
        QCOMPARE(state("{'data':{}}"), CurrentCdState::error);
        QCOMPARE(state("{'data':{'state':'unsupported_disc'}}"), CurrentCdState::unsupportedDisc);
    }

    void tracks()
    {
        const auto r = CurrentCdTracksResponse::fromJson(jq(
            "{'code':'1','data':{'state':'ready','metadataPending':' TRUE ','discId':' d1 ',"
            "'tracks':['x',{'trackNumber':3.9,'title':'A'},{'trackNumber':'07'},{'trackNumber':'x'}]}}"));
        QCOMPARE(r.code, qint64(1));
        QVERIFY(r.data.metadataPending);
        QCOMPARE(r.data.discId, std::optional<QString>(QStringLiteral("d1")));
        // The bare 'x' is dropped because it isn't an object, but a track with an unreadable
        // number is kept. The numbers come out as 3.9 to 3, '07' to 7 and 'x' to 0.
        QCOMPARE(r.data.tracks.size(), 3);
        QCOMPARE(r.data.tracks[0].trackNumber, qint64(3));
        QCOMPARE(r.data.tracks[1].trackNumber, qint64(7));
        QCOMPARE(r.data.tracks[2].trackNumber, qint64(0));
        // The number 1 sets the flag, the text 'yes' doesn't, and an object in place of the track
        // array gives an empty list.
        QVERIFY(CurrentCdTracksResponse::fromJson(jq("{'data':{'metadataPending':1,'tracks':{}}}")).data.metadataPending);
        QVERIFY(!CurrentCdTracksResponse::fromJson(jq("{'data':{'metadataPending':'yes'}}")).data.metadataPending);
        QVERIFY(CurrentCdTracksResponse::fromJson(jq("{'data':{'tracks':{}}}")).data.tracks.isEmpty());
        const auto e = CurrentCdTracksResponse::error(QStringLiteral("超时"));
        QCOMPARE(e.code, qint64(-1));
        QCOMPARE(e.data.message, std::optional<QString>(QStringLiteral("超时")));
    }

    void play()
    {
        const auto r = CurrentCdPlayResponse::fromJson(jq("{'code':1,'data':{'accepted':true,'trackNumber':0,'discId':'  '}}"));
        QVERIFY(r.data.accepted);
        // Track number 0 and a blank disc id are treated as not given.
        QVERIFY(!r.data.trackNumber);
        QVERIFY(!r.data.discId);
        const auto noData = CurrentCdPlayResponse::fromJson(jq("{'code':1}"));
        QVERIFY(!noData.data.accepted);
        // The reason tells a reply without data apart from a request that failed, which error()
        // reports below.
        QCOMPARE(noData.data.reason, QStringLiteral("invalid_response"));
        QCOMPARE(CurrentCdPlayResponse::error(QStringLiteral("x")).data.reason, QStringLiteral("request_failed"));
    }
};

VH_TEST_CLASS(ModelsCdTracksTest)
#include "models_cd_tracks_test.moc"
