#include "data/models/third_party_music_info.h"

#include "data/models/music_model.h"
#include "data/models/recent_music_source_resolver.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {
// Fixtures are written with single quotes to keep them readable.
Json parseQuoted(QString json) { return Json::parse(json.replace(QLatin1Char('\''), QLatin1Char('"')).toStdString()); }
ThirdPartyMusicInfo read(const char *json) { return ThirdPartyMusicInfo::fromJson(parseQuoted(QString::fromUtf8(json))); }
QString opt(const std::optional<QString> &v) { return v.value_or(QStringLiteral("<none>")); }
} // namespace

class PlaybackThirdPartyInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstPresentKeyDecidesEvenWhenBlank()
    {
        const auto info = read("{'metadata_key_title':'','title':'Real','metadataKeySource':'  ','packageName':'com.velmora.kugouhifi','artist':null,'singer':'X'}");
        QVERIFY(!info.title);
        QVERIFY(!info.artist);
        QCOMPARE(opt(info.metadataKeySource), QStringLiteral("com.velmora.kugouhifi"));
    }

    void numbersConvert_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("bitRate");
        QTest::newRow("zero then hz") << "{'sampleRate':0,'sampleRateHz':96000}" << 96.0 << -1;
        QTest::newRow("text khz") << "{'sampleRate':'44.1','bitRate':320000}" << 44.1 << 320;
        QTest::newRow("integer hz") << "{'sampleRate':44100,'bitRate':9999}" << 44.1 << 9999;
        QTest::newRow("text real is khz") << "{'sampleRate':'44100.0','bitRate':0}" << 44100.0 << -1;
        QTest::newRow("only zero") << "{'sampleRateKhz':0}" << 0.0 << -1;
        QTest::newRow("unparseable") << "{'sampleRate':'fast','bitRate':'x'}" << -1.0 << -1;
    }
    void numbersConvert()
    {
        QFETCH(QString, json);
        QFETCH(double, rate);
        QFETCH(int, bitRate);
        const auto info = ThirdPartyMusicInfo::fromJson(parseQuoted(json));
        QCOMPARE(info.sampleRateKhz.value_or(-1.0), rate);
        QCOMPARE(int(info.bitRateKbps.value_or(-1)), bitRate);
    }

    void integersAndFlags()
    {
        const auto info = read("{'durationMs':1234.5,'channels':'2','bitDepth':true,'collect':' Yes ','isAudition':'maybe','trackId':3}");
        QCOMPARE(info.durationMs.value_or(-1), 1235);
        QCOMPARE(info.channels.value_or(-1), 2);
        QVERIFY(!info.bitDepth);
        QCOMPARE(info.collect, std::optional<bool>(true));
        QVERIFY(!info.isAudition);
        QCOMPARE(info.trackId.value_or(-1), 3);
    }

    void replacementTextIsDropped()
    {
        const auto garbled = ThirdPartyMusicInfo::fromJson(Json{{"title", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "a"}});
        QVERIFY(!garbled.title);
        const auto kept = ThirdPartyMusicInfo::fromJson(Json{{"title", "ab\xEF\xBF\xBD" "cd"}});
        QVERIFY(kept.title);
    }

    void auditionFromDisplayDescription()
    {
        const auto info = read("{'metadataKeyDisplayDescription':'codec=flac;ISAUDITION=true|trialBeginMs=60000 trial_end_ms=90000,auditionFinal=0'}");
        QCOMPARE(info.isAudition, std::optional<bool>(true));
        QCOMPARE(info.auditionFinal, std::optional<bool>(false));
        QCOMPARE(info.trialBeginMs.value_or(-1), 60000);
        QCOMPARE(info.trialEndMs.value_or(-1), 90000);
        // A key only counts at the start or after a separator.
        const auto none = read("{'displayDescription':'xisAudition=true'}");
        QVERIFY(!none.isAudition);
    }

    void songPathPerService_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("songPath");
        QTest::newRow("kugou kg id") << "{'metadata_key_source':'com.velmora.kugouhifi','songId':'KG123'}"
                                     << "external_com.velmora.kugouhifi:KG123";
        QTest::newRow("kugou prefixed path")
            << "{'metadata_key_source':'com.velmora.kugouhifi','song_path':'external_com.velmora.kugouhifi: 8841?x=1'}"
            << "external_com.velmora.kugouhifi:8841";
        QTest::newRow("kugou media id in url")
            << "{'metadata_key_source':'com.velmora.kugouhifi','platformURL':'https://h/p?mediaId=77%2D1&b=2'}"
            << "external_com.velmora.kugouhifi:77-1";
        QTest::newRow("cloud id") << "{'sourcePlatform':'com.netease.cloudmusic.iot','mediaId':'186016'}"
                                  << "external_com.velmora.vlmcloudmusic:186016";
        QTest::newRow("cloud url is not an id")
            << "{'sourcePlatform':'com.velmora.vlmcloudmusic','musicPath':'https://m/song/33?x=1'}"
            << "external_com.velmora.vlmcloudmusic:33";
        QTest::newRow("apple from source") << "{'source':'com.apple.android.music','songId':'1440.8'}"
                                           << "external_com.velmora.vlmapplemusic:1440.8";
        QTest::newRow("apple scheme") << "{'metadataKeySource':'com.velmora.vlmapplemusic','song_path':'applemusic://song/99812?l=en'}"
                                      << "external_com.velmora.vlmapplemusic:99812";
        QTest::newRow("apple url never an id")
            << "{'metadataKeySource':'com.velmora.vlmapplemusic','song_path':'https://music/album/x'}"
            << "https://music/album/x";
        QTest::newRow("plain path") << "{'metadataKeySource':'com.velmora.vlmplayer','musicPath':'/usb/a.flac','songId':'9'}"
                                    << "/usb/a.flac";
        QTest::newRow("id alone") << "{'songId':'9'}" << "9";
    }
    void songPathPerService()
    {
        QFETCH(QString, json);
        QFETCH(QString, songPath);
        QCOMPARE(opt(ThirdPartyMusicInfo::fromJson(parseQuoted(json)).songPath), songPath);
    }

    void songIdGrammars_data()
    {
        QTest::addColumn<int>("service"); // 0 kugou, 1 cloud, 2 apple
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("k prefix cut") << 0 << "external_com.velmora.kugouhifi:ab_1-2/x" << "ab_1-2";
        QTest::newRow("k prefix empty") << 0 << "EXTERNAL_com.velmora.kugouhifi:?id=5" << "<none>";
        QTest::newRow("k digits") << 0 << " kg991 " << "kg991";
        QTest::newRow("k song_id param") << 0 << "kugouhifi://play?song_id=%20abc%20" << "abc";
        QTest::newRow("k last segment") << 0 << "https://h/song/kg42" << "kg42";
        QTest::newRow("k lone percent") << 0 << "x?id=%" << "%";
        QTest::newRow("k nothing") << 0 << "/usb/a.flac" << "<none>";
        QTest::newRow("c bare") << 1 << "186016" << "186016";
        QTest::newRow("c prefix with pipe") << 1 << "external_com.velmora.vlmcloudmusic:|x" << "<none>";
        QTest::newRow("c media_id") << 1 << "content://x?media_id=55" << "55";
        QTest::newRow("c file url") << 1 << "file:///a/b.mp3" << "<none>";
        QTest::newRow("a bare with dot") << 2 << "pl.u-123" << "pl.u-123";
        QTest::newRow("a nested prefix") << 2 << "external_com.velmora.vlmapplemusic:applemusic:song:77 x" << "77";
        QTest::newRow("a i param") << 2 << "https://music.apple/album/x?i=1234&l=en" << "1234";
        QTest::newRow("a key must follow ? or &") << 2 << "https://music.apple/x?xi=12" << "<none>";
        QTest::newRow("a https never") << 2 << "https://music.apple/album/99" << "<none>";
    }
    void songIdGrammars()
    {
        QFETCH(int, service);
        QFETCH(QString, text);
        QFETCH(QString, id);
        const std::optional<QString> got = service == 0   ? ThirdPartyMusicInfo::extractKugouHifiSongId(text)
                                         : service == 1 ? ThirdPartyMusicInfo::extractCloudMusicSongId(text)
                                                        : ThirdPartyMusicInfo::extractAppleMusicSongId(text);
        QCOMPARE(opt(got), id);
    }

    void actualSourceAndServices()
    {
        const auto dlna = read("{'metadataKeySource':'com.velmora.vlmplayer','source':'dlna','songId':'kg1'}");
        QCOMPARE(opt(dlna.actualSource()), QStringLiteral("dlna"));
        QVERIFY(!dlna.isKugouHifi() && !dlna.isCloudMusic() && !dlna.isAppleMusic());
        const auto byPath = read("{'metadataKeySource':'com.velmora.vlmplayer','song_path':'kugouhifi://x?id=5'}");
        QVERIFY(byPath.isKugouHifi());
        QCOMPARE(opt(byPath.kugouHifiSongId()), QStringLiteral("5"));
        QCOMPARE(opt(byPath.kugouHifiRemoteSourceId()), QStringLiteral("external_com.velmora.kugouhifi:5"));
        QCOMPARE(opt(byPath.kugouHifiSourcePlatform()), QStringLiteral("com.velmora.kugouhifi"));
        QVERIFY(!byPath.isKugouAudition());
        QCOMPARE(opt(ThirdPartyMusicInfo::buildCloudMusicRemoteSourceId(QStringLiteral(" 7 "))),
                 QStringLiteral("external_com.velmora.vlmcloudmusic:7"));
        QVERIFY(!ThirdPartyMusicInfo::buildCloudMusicRemoteSourceId(QStringLiteral("  ")));
    }

    void displayableAndFormatting()
    {
        ThirdPartyMusicInfo only;
        only.artworkUrl = QStringLiteral("http://x/a.jpg");
        only.metadataKeySource = QStringLiteral("com.velmora.kugouhifi");
        only.songPath = QStringLiteral("external_com.velmora.kugouhifi:1");
        QVERIFY(!only.hasDisplayableInfo());
        only.durationMs = 1;
        QVERIFY(only.hasDisplayableInfo());

        ThirdPartyMusicInfo audio;
        audio.bitDepth = 24;
        audio.sampleRateKhz = 96.0;
        audio.channels = 2;
        QCOMPARE(audio.formattedAudioInfo(), QStringLiteral("24bit 96kHz 2ch"));
        audio.sampleRateKhz = 44.1;
        audio.bitRateKbps = 320;
        QCOMPARE(audio.formattedAudioInfo(), QStringLiteral("24bit 320kbps 44.1kHz 2ch"));
        QCOMPARE(ThirdPartyMusicInfo().formattedAudioInfo(), QString());

        audio.durationMs = 65000;
        QCOMPARE(opt(audio.formattedDuration()), QStringLiteral("01:05"));
        audio.durationMs = 6000000;
        QCOMPARE(opt(audio.formattedDuration()), QStringLiteral("100:00"));
        audio.durationMs = 0;
        QVERIFY(!audio.formattedDuration());
    }

    void equalityIgnoresGenreOffsetsAndCoverQuery()
    {
        auto a = read("{'title':'T','genre':'Pop','startOffset':1,'coverUrl':'http://d/a.jpg?sig=1'}");
        auto b = read("{'title':'T','genre':'Rock','startOffset':9,'coverUrl':'http://d/a.jpg?sig=2'}");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.collect = false;
        QVERIFY(a != b);
        ThirdPartyMusicInfo::Overrides o;
        o.collect = true;
        const auto c = a.copyWith(o);
        QCOMPARE(opt(c.title), QStringLiteral("T"));
        QCOMPARE(c.collect, std::optional<bool>(true));
    }

    void recentSelectionMatcher()
    {
        const auto kugou = read("{'metadataKeySource':'com.velmora.kugouhifi','songId':'5','title':'Song','artist':'A'}");
        MusicModel item(QStringLiteral("Song"), QStringLiteral("vlmmedia://x"));
        const RecentMusicSourceIdentity noId(RecentMusicOrigin::kugou, QString());
        MusicModel::Overrides withArtist;
        withArtist.artist = QStringLiteral("a");
        QVERIFY(RecentPlaybackSelectionMatcher::matches(nullptr, &kugou, item.copyWith(withArtist), noId));
        // An item without an artist compares as the unknown artist.
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(nullptr, &kugou, item, noId));
        const auto unknown = read("{'metadataKeySource':'com.velmora.kugouhifi','songId':'5','title':'Song','artist':'未知艺术家'}");
        QVERIFY(RecentPlaybackSelectionMatcher::matches(nullptr, &unknown, item, noId));
        const auto noArtist = read("{'metadataKeySource':'com.velmora.kugouhifi','songId':'5','title':'Song'}");
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(nullptr, &noArtist, item, noId));
        QVERIFY(RecentPlaybackSelectionMatcher::matches(nullptr, &kugou, item, {RecentMusicOrigin::kugou, QStringLiteral(" 5 ")}));
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(nullptr, &kugou, item, {RecentMusicOrigin::kugou, QStringLiteral("6")}));
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(nullptr, &kugou, item, {RecentMusicOrigin::netease, QStringLiteral("5")}));
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(&item, &kugou, item, RecentMusicSourceIdentity::localIdentity()));
        QVERIFY(RecentPlaybackSelectionMatcher::matches(&item, nullptr, item, RecentMusicSourceIdentity::localIdentity()));
        QVERIFY(!RecentPlaybackSelectionMatcher::matches(&item, nullptr, item, RecentMusicSourceIdentity::unsupportedIdentity()));
    }
};

VH_TEST_CLASS(PlaybackThirdPartyInfoTest)
#include "models_third_party_info_test.moc"
