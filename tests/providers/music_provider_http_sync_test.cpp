#include "music_provider_test_support.h"

#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace mptest;

namespace {

MusicModel withFavorite(const MusicModel &m, qint64 favorite)
{
    MusicModel::Overrides o;
    o.isFavorite = favorite;
    return m.copyWith(o);
}

} // namespace

class MusicProviderHttpSyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankModelIsIgnoredAndANewTrackIsAdopted()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.syncCurrentPlayingMusicFromHttp(MusicModel(QStringLiteral(" "), QStringLiteral(" ")));
        QCOMPARE(int(changed.count()), 0);
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("A"), QStringLiteral("/m/a.flac"), {}, 90000));
        QCOMPARE(p.currentMusic()->displayTitle(), QStringLiteral("A"));
        QCOMPARE(p.duration(), 90.0);
    }

    void thirdPartyTrackKeepsPriorityWhileItsAppPlays()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'Kept','metadataKeySource':'com.velmora.kugouhifi'}"));
        MusicProviderTestAccess::setActivePackage(p, QStringLiteral("com.velmora.kugouhifi"));
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Library song"), QStringLiteral("/m/l.flac")));
        QVERIFY(!p.currentMusic());
        QCOMPARE(p.thirdPartyMusicInfo()->title, std::optional<QString>(QStringLiteral("Kept")));
    }

    void kugouPreviewNoticeBeforeTheFirstSnapshotKeepsThePreview_data()
    {
        QTest::addColumn<QString>("snapshotTitle");
        QTest::addColumn<bool>("stillPreview");
        QTest::newRow("same song") << QStringLiteral("晴天（试听）") << true;
        QTest::newRow("another song") << QStringLiteral("七里香") << false;
    }

    void kugouPreviewNoticeBeforeTheFirstSnapshotKeepsThePreview()
    {
        QFETCH(QString, snapshotTitle);
        QFETCH(bool, stillPreview);
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        // The player's preview notice names the song by title only.
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'晴天（试听）','metadataKeySource':'com.velmora.kugouhifi',"
                                                       "'source':'com.velmora.kugouhifi','isAudition':true,'trialBeginMs':0,"
                                                       "'trialEndMs':30000}"));
        MusicProviderTestAccess::setActivePackage(p, QStringLiteral("com.velmora.kugouhifi"));
        p.syncCurrentPlayingMusicFromHttp(
            song(snapshotTitle, QStringLiteral("external_com.velmora.kugouhifi:329618427"), QStringLiteral("周末乐队"), 245000));
        QCOMPARE(p.thirdPartyMusicInfo()->title, std::optional<QString>(snapshotTitle));
        QCOMPARE(p.thirdPartyMusicInfo()->isKugouAudition(), stillPreview);
        if (stillPreview) {
            QCOMPARE(p.thirdPartyMusicInfo()->trialEndMs, std::optional<qint64>(30000));
            QCOMPARE(p.thirdPartyMusicInfo()->kugouHifiSongId(), std::optional<QString>(QStringLiteral("329618427")));
        }
    }

    void eightSecondWindowForTheDevicePlayersTrack()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'Same','artist':'A / B','metadataKeySource':'com.velmora.vlmplayer'}"));
        MusicProviderTestAccess::setLastThirdPartyMetadataAt(p, c.now);
        c.advance(8000); // exactly 8 s still counts as recent
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Different"), QStringLiteral("/m/d.flac")));
        QVERIFY(!p.currentMusic());
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("same"), QStringLiteral("/m/s.flac"), QStringLiteral("b&a")));
        QCOMPARE(p.currentMusic()->displayTitle(), QStringLiteral("same"));
        QVERIFY(!p.thirdPartyMusicInfo());

        MusicProvider q(nullptr, nullptr, c.clocks());
        MusicProviderTestAccess::setThirdParty(q, info("{'title':'Same','metadataKeySource':'com.velmora.vlmplayer'}"));
        MusicProviderTestAccess::setLastThirdPartyMetadataAt(q, c.now.addSecs(-9));
        q.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Different"), QStringLiteral("/m/d.flac")));
        QCOMPARE(q.currentMusic()->displayTitle(), QStringLiteral("Different"));
        QVERIFY(!q.thirdPartyMusicInfo());
    }

    void lateSnapshotAfterALocalSelection()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.configureHttpNowPlayingV2(true);
        p.setCurrentPlayingMusic(song(QStringLiteral("X"), QStringLiteral("/m/x.flac")));
        c.advance(3000);
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Y"), QStringLiteral("/m/y.flac")));
        QCOMPARE(p.currentMusic()->displayTitle(), QStringLiteral("X"));
        c.advance(2000);
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Y"), QStringLiteral("/m/y.flac")));
        QCOMPARE(p.currentMusic()->displayTitle(), QStringLiteral("Y"));
    }

    void appSessionSnapshotBuildsASyntheticTrack()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        const MusicModel stale = song(QStringLiteral("Old title"), QStringLiteral("/m/old.flac"));
        QVERIFY(p.syncThirdPartyPlaybackSnapshotFromHttp(QStringLiteral("LP"), QStringLiteral("Singer"), stale, 200000,
                                                         QStringLiteral("id 1"), {}, QStringLiteral(" com.example.app "),
                                                         QStringLiteral("Now")));
        const ThirdPartyMusicInfoPtr now = p.thirdPartyMusicInfo();
        QVERIFY(now);
        QCOMPARE(now->title, std::optional<QString>(QStringLiteral("Now")));
        QCOMPARE(now->songPath, std::optional<QString>(QStringLiteral("external_com.example.app:id%201")));
        QCOMPARE(p.activePlaybackPackageName(), std::optional<QString>(QStringLiteral("com.example.app")));
        QCOMPARE(p.duration(), 200.0);

        MusicProvider q(nullptr, nullptr, c.clocks());
        QVERIFY(q.syncThirdPartyPlaybackSnapshotFromHttp({}, {}, {}, {}, {}, {}, QStringLiteral("com.example.app"), {}));
        QVERIFY(q.thirdPartyMusicInfo()->songPath->endsWith(QStringLiteral(":active")));
        // Not an app package: not handled.
        QVERIFY(!q.syncThirdPartyPlaybackSnapshotFromHttp({}, {}, {}, {}, {}, {}, QStringLiteral("com.velmora.vlmplayer"), {}));
    }

    void newMediaIdRestartsProgressAndTheSameOneMerges()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        const QString app = QStringLiteral("com.example.app");
        p.syncThirdPartyPlaybackSnapshotFromHttp({}, QStringLiteral("S"), {}, 200000, QStringLiteral("m1"), {}, app,
                                                 QStringLiteral("One"));
        p.updateRealTimeProgress(50000, 200000, true, {}, QStringLiteral("m1"), app, {});
        p.syncThirdPartyPlaybackSnapshotFromHttp({}, {}, {}, {}, QStringLiteral("m1"), {}, app, {});
        QCOMPARE(p.thirdPartyMusicInfo()->title, std::optional<QString>(QStringLiteral("One"))); // kept from the current
        QCOMPARE(p.currentPosition(), 50.0);
        p.syncThirdPartyPlaybackSnapshotFromHttp({}, {}, {}, 100000, QStringLiteral("m2"), {}, app, QStringLiteral("Two"));
        QCOMPARE(p.thirdPartyMusicInfo()->title, std::optional<QString>(QStringLiteral("Two")));
        QCOMPARE(p.currentPosition(), 0.0);
    }

    void devicePlayerTakesOverFromAnApp()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.syncThirdPartyPlaybackSnapshotFromHttp({}, {}, {}, 100000, QStringLiteral("n1"), {},
                                                 QStringLiteral("com.velmora.vlmcloudmusic"), QStringLiteral("Cloud"));
        p.updateOutputAudioInfo(44100, 2, 16, QStringLiteral("PCM"));
        p.prepareForAuthoritativeHttpPlaybackSource({}, {}, {}, QStringLiteral("com.velmora.vlmplayer"), {});
        QVERIFY(!p.thirdPartyMusicInfo());
        QVERIFY(!p.activePlaybackPackageName());
        QCOMPARE(p.outputSampleRate(), 0);
        QCOMPARE(p.duration(), 0.0);
    }

    void inactiveReplyPausesAndKeepsTheTrack()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.setCurrentPlayingMusic(song(QStringLiteral("A"), QStringLiteral("/m/a.flac"), {}, 100000));
        p.updateOutputAudioInfo(44100, 2, 16, QStringLiteral("PCM"));
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.syncInactivePlaybackFromHttp(QStringLiteral("poll"));
        QVERIFY(!p.isPlaying());
        QVERIFY(p.currentMusic());
        QVERIFY(!MusicProviderTestAccess::timerRunning(p));
        QCOMPARE(int(changed.count()), 1);
        p.syncInactivePlaybackFromHttp(QStringLiteral("poll"));
        QCOMPARE(int(changed.count()), 1); // nothing left to change
    }

    void audioMetadataMergeKeepsKnownValues()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        MusicModel::Builder b(QStringLiteral("A"), QStringLiteral("/m/a.flac"));
        b.set(MusicModel::Int::sampleRate, 96000);
        b.set(MusicModel::Text::format, QStringLiteral("FLAC"));
        p.setCurrentPlayingMusic(b.build());
        MusicModel::Builder reply(QStringLiteral("A"), QStringLiteral("/m/a.flac"));
        reply.set(MusicModel::Int::sampleRate, 0);
        reply.set(MusicModel::Text::format, QStringLiteral("  "));
        reply.set(MusicModel::Int::bitDepth, 24);
        p.syncCurrentPlayingMusicFromHttp(reply.build());
        QCOMPARE(p.currentMusic()->sampleRate(), std::optional<qint64>(96000));
        QCOMPARE(p.currentMusic()->format(), std::optional<QString>(QStringLiteral("FLAC")));
        QCOMPARE(p.currentMusic()->bitDepth(), std::optional<qint64>(24));
    }

    void favouriteRepliesOlderThanTheToggleAreIgnored()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        const MusicModel track = song(QStringLiteral("A"), QStringLiteral("/m/a.flac"));
        p.setCurrentPlayingMusic(withFavorite(track, 0));
        c.elapsed = 1000;
        p.updateCurrentMusicFavoriteStatus(true, 1000);
        QCOMPARE(p.currentMusic()->isFavorite(), std::optional<qint64>(1));
        p.updateCurrentMusicAudioMetadata(withFavorite(track, 0), 900); // left before the toggle
        QCOMPARE(p.currentMusic()->isFavorite(), std::optional<qint64>(1));
        p.updateCurrentMusicAudioMetadata(withFavorite(track, 0), 1100);
        QCOMPARE(p.currentMusic()->isFavorite(), std::optional<qint64>(0));

        p.updateCurrentMusicFavoriteStatus(true, 1200);
        p.updateCurrentMusicAudioMetadata(withFavorite(track, 0), 0); // the legacy road always wins
        QCOMPARE(p.currentMusic()->isFavorite(), std::optional<qint64>(0));
    }

    void appleMusicStagingFollowsTheDevice()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId)
            .stagePlayback(song(QStringLiteral("Staged"), QStringLiteral("applemusic:song:111")), QStringLiteral("111"),
                           QStringLiteral("req-1"));
        QVERIFY(p.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        // Another song of the app while the staged one is prepared: handled, nothing changes.
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Old"), QStringLiteral("external_com.velmora.vlmapplemusic:222")));
        QCOMPARE(p.thirdPartyMusicInfo()->title, std::optional<QString>(QStringLiteral("Staged")));
        QVERIFY(!p.currentMusic());
        // The staged song: accepted by the device, then confirmed by a playing report.
        p.syncCurrentPlayingMusicFromHttp(song(QStringLiteral("Staged"), QStringLiteral("external_com.velmora.vlmapplemusic:111")));
        QVERIFY(p.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        p.updateRealTimeProgress(1000, 200000, true, {}, QStringLiteral("111"), QStringLiteral("com.velmora.vlmapplemusic"), {});
        QVERIFY(!p.streamingRules(ThirdPartyMusicInfo::kAppleMusicAppId).isPreparing());
        QVERIFY(p.isPlaying());
    }

    void editedInformationOnlyForTheCurrentTrack()
    {
        MusicProvider p;
        p.setCurrentPlayingMusic(song(QStringLiteral("A"), QStringLiteral("/m/a.flac")));
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.updateCurrentMusicInformation(QStringLiteral("LP"), QStringLiteral("Me"), {}, song(QStringLiteral("B"), QStringLiteral("/m/b.flac")),
                                        QStringLiteral("New"));
        QCOMPARE(int(changed.count()), 0);
        p.updateCurrentMusicInformation(QStringLiteral("LP"), QStringLiteral("Me"), {}, song(QStringLiteral("A"), QStringLiteral("/m/a.flac")),
                                        QStringLiteral("New"));
        QCOMPARE(p.currentMusic()->displayTitle(), QStringLiteral("New"));
        QCOMPARE(p.currentMusic()->album(), std::optional<QString>(QStringLiteral("LP")));
    }
};

VH_TEST_CLASS(MusicProviderHttpSyncTest)
#include "music_provider_http_sync_test.moc"
