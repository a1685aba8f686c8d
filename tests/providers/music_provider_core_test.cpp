#include "music_provider_test_support.h"

#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace mptest;

class MusicProviderCoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playModeRejectsOutOfRangeSilently()
    {
        MusicProvider p;
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.setPlayMode(4);
        p.setPlayMode(-1);
        QCOMPARE(int(changed.count()), 0);
        p.setPlayMode(3);
        QCOMPARE(p.playMode(), 3);
        QVERIFY(p.logs().first().endsWith(QStringLiteral("播放模式已更新: 随机播放")));
    }

    void logKeepsFiftyAndResetKeepsOnlyItsOwnEntry()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        for (int i = 0; i < 51; ++i)
            p.setError(QStringLiteral("e%1").arg(i));
        QCOMPARE(p.logs().size(), 50);
        QCOMPARE(p.logs().first(), QStringLiteral("12:00:00: 错误: e50"));
        QCOMPARE(p.logs().last(), QStringLiteral("12:00:00: 错误: e1"));

        p.clearPlaybackAfterPlaylistClear();
        QCOMPARE(p.logs().size(), 50);
        QCOMPARE(p.errorMessage(), std::optional<QString>(QStringLiteral("e50")));
        p.reset();
        QCOMPARE(p.logs(), QStringList{QStringLiteral("12:00:00: 音乐控制状态已重置")});
        QVERIFY(!p.errorMessage());
    }

    void playCommandAtTheEndRewinds_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("after");
        QTest::newRow("within 0.25 s") << qint64(299800) << qint64(300000) << 0.0;
        QTest::newRow("just before") << qint64(299700) << qint64(300000) << 299.7;
        QTest::newRow("unknown duration") << qint64(5000) << qint64(0) << 0.0;
    }
    void playCommandAtTheEndRewinds()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(double, after);
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        p.updateRealTimeProgress(positionMs, durationMs, false, {}, {}, {}, {});
        p.prepareForPlaybackCommand();
        QCOMPARE(p.currentPosition(), after);
        // The command also locks "playing" against a late pause report.
        p.updateRealTimeProgress(positionMs, durationMs, false, {}, {}, {}, {});
        p.updateRealTimeProgress(positionMs, durationMs, true, {}, {}, {}, {});
        QVERIFY(p.isPlaying());
    }

    void currentTrackSetterClearsTheThirdPartyTrack()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'T','metadataKeySource':'com.velmora.vlmcloudmusic'}"));
        p.setCurrentPlayingMusic(song(QStringLiteral("Song"), QStringLiteral(" /m/s.flac "), {}, 180000));
        QVERIFY(!p.thirdPartyMusicInfo());
        QVERIFY(p.isPlaying());
        QCOMPARE(p.duration(), 180.0);
        QCOMPARE(p.controlSongPath(), std::optional<QString>(QStringLiteral("/m/s.flac")));
        QCOMPARE(p.controlMetadataKeySource(), QStringLiteral("com.velmora.vlmplayer"));
        QVERIFY(p.logs().first().endsWith(QStringLiteral("开始播放: Song - 未知艺术家")));
        QVERIFY(p.isLocalSource());
        MusicProviderTestAccess::setV2Package(p, QStringLiteral(" COM.VELMORA.VLMCD"));
        p.configureHttpNowPlayingV2(true);
        QVERIFY(!p.isLocalSource()); // the snapshot names the CD app
    }

    void controlNamesOfThirdPartyTracks()
    {
        MusicProvider p;
        QCOMPARE(p.controlMetadataKeySource(), QString());
        QVERIFY(!p.controlSongName());
        MusicProviderTestAccess::setThirdParty(p, info("{'metadataKeySource':'com.velmora.vlmplayer','source':'dlna'}"));
        QCOMPARE(p.controlSongName(), std::optional<QString>(QStringLiteral("未知歌曲")));
        QVERIFY(p.isDlnaOrAirPlay());
        QVERIFY(!p.isLocalSource());
        ThirdPartyMusicInfo blank = info("{'metadataKeySource':'com.velmora.vlmplayer'}");
        blank.title = QStringLiteral("   ");
        MusicProviderTestAccess::setThirdParty(p, blank);
        QVERIFY(!p.controlSongName());
        QVERIFY(p.isLocalSource());

        MusicProviderTestAccess::setThirdParty(p, info("{'title':'K','metadataKeySource':'com.velmora.kugouhifi'}"));
        QVERIFY(p.requiresConcreteControlSongPath());
        QVERIFY(!p.hasRequiredControlSongPath()); // no song id: a play command cannot name it
        QCOMPARE(p.controlMetadataKeySource(), QStringLiteral("com.velmora.kugouhifi"));
    }

    // A service's record is named by its song's path on the service; a record two services
    // could claim (by its app and by its path) is named as the first of Kugou HiFi, NetEase and
    // Apple Music claims it, even when that one finds no song id in it.
    void controlSongPathOfServiceRecords_data()
    {
        QTest::addColumn<QString>("keySource");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        const QString kugou = QStringLiteral("com.velmora.kugouhifi");
        const QString netEase = QStringLiteral("com.velmora.vlmcloudmusic");
        const QString apple = QStringLiteral("com.velmora.vlmapplemusic");
        QTest::newRow("kugou") << kugou << QString() << QStringLiteral(" id=42 ")
                               << QStringLiteral("external_com.velmora.kugouhifi:42");
        QTest::newRow("apple") << apple << QString() << QStringLiteral("applemusic://song/111")
                               << QStringLiteral("external_com.velmora.vlmapplemusic:111");
        QTest::newRow("kugou before netease") << kugou << netEase << QStringLiteral("id=42")
                                              << QStringLiteral("external_com.velmora.kugouhifi:42");
        QTest::newRow("netease before apple") << netEase << apple << QStringLiteral("applemusic://song/111")
                                              << QStringLiteral("external_com.velmora.vlmcloudmusic:111");
        QTest::newRow("kugou before apple, no kugou id") << kugou << apple << QStringLiteral(" applemusic://song/abc ")
                                                         << QStringLiteral("applemusic://song/abc");
        QTest::newRow("no service") << QStringLiteral("com.other.app") << QString() << QStringLiteral(" id=42 ")
                                    << QStringLiteral("id=42");
    }
    void controlSongPathOfServiceRecords()
    {
        QFETCH(QString, keySource);
        QFETCH(QString, source);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        MusicProvider p;
        ThirdPartyMusicInfo record;
        record.title = QStringLiteral("T");
        record.metadataKeySource = keySource;
        if (!source.isEmpty())
            record.source = source;
        record.songPath = path;
        MusicProviderTestAccess::setThirdParty(p, record);
        QCOMPARE(p.controlSongPath(), std::optional<QString>(expected));
    }

    void outputAudioInfoNotifiesOnlyOnChange()
    {
        MusicProvider p;
        QSignalSpy changed(&p, &MusicProvider::changed);
        p.updateOutputAudioInfo(96000, 2, 24, QStringLiteral("pcm"));
        p.updateOutputAudioInfo(96000, 2, 24, QStringLiteral("PCM "));
        QCOMPARE(int(changed.count()), 1);
        QCOMPARE(p.outputFormat(), QStringLiteral("PCM"));
    }

    void isMusicPlayingAgainstAThirdPartyTrack()
    {
        MusicProvider p;
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'Two','song_path':'/m/disc.cue','metadataKeySource':'com.velmora.vlmplayer'}"));
        MusicModel::Builder cue(QStringLiteral("Two"), QStringLiteral("/m/disc.cue#track2"));
        cue.set(MusicModel::Int::trackId, 2);
        cue.set(MusicModel::Int::startOffset, 1000);
        cue.set(MusicModel::Int::endOffset, 9000);
        QVERIFY(!p.isMusicPlaying(cue.build())); // same sheet, but the frame names no track
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'Two','song_path':'/m/disc.cue','trackId':2}"));
        QVERIFY(p.isMusicPlaying(cue.build()));
        MusicProviderTestAccess::setThirdParty(p, info("{'title':'Other','artist':'未知艺术家'}"));
        QVERIFY(p.isMusicPlaying(song(QStringLiteral("other"), QStringLiteral("/x.flac"))));
    }

    void pushedPlayStateAndModeMessages()
    {
        FakeClocks c;
        MusicProvider p(nullptr, nullptr, c.clocks());
        const auto push = [&](const char *text) { MusicProviderTestAccess::message(p, QString::fromUtf8(text)); };
        push("vlm_native_player_play_mode:2");
        QCOMPARE(p.playMode(), 2);
        push("  vlm_native_player_play_mode :  3 ");
        QCOMPARE(p.playMode(), 3);
        push("vlm_native_player_play_mode:7");
        push("vlm_native_player_play_mode:x");
        push(":vlm_native_player_play_mode:1");
        QCOMPARE(p.playMode(), 3);

        push(R"({"type":"typePausePlayback","isPlaying":"true"})");
        QVERIFY(!p.isPlaying()); // only a JSON boolean counts
        p.setPlayingState(true);
        c.advance(500);
        push(R"({"type":"typePausePlayback","isPlaying":false})");
        QVERIFY(p.isPlaying()); // refused by the lock
        c.advance(400);
        push(R"({"type":"typePausePlayback","isPlaying":false})");
        QVERIFY(!p.isPlaying());
        QVERIFY(p.logs().first().endsWith(QStringLiteral("设备暂停播放")));

        push(R"({"type":"typePausePlayback","isPlaying":tru)"); // malformed: logged, nothing else
        push(R"({"type":"thirdPartyMusicTypeVLM","title":"x"})");
        QVERIFY(!p.isPlaying());

        p.configureHttpNowPlayingV2(true);
        push(R"({"type":"typePausePlayback","isPlaying":true})");
        QVERIFY(!p.isPlaying()); // the snapshot road owns the play state
        push("vlm_native_player_play_mode:1");
        QCOMPARE(p.playMode(), 1); // but the play mode still applies
    }
};

VH_TEST_CLASS(MusicProviderCoreTest)
#include "music_provider_core_test.moc"
