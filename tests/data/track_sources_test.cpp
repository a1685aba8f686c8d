/*
 * Checks the rules that decide where a track comes from and how it is addressed. The path slots
 * cover track numbers attached to cue and ISO paths, in the #track form and the || form; the
 * others cover the mapping of package names, ids and paths to a music source, and what that source
 * means for skip commands. The calls are static or work on values built in place, so the slots
 * share no state and can run in any order.
 */
#include "core/utils/local_track_path_utils.h"
#include "core/utils/managed_music_source_policy.h"
#include "core/utils/mixed_playback_skip_control_policy.h"
#include "data/models/recent_music_source_resolver.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {
// Negative means no track id, since a qint64 data column cannot hold an empty optional. Zero
// passes through as a real value.
std::optional<qint64> track(qint64 n)
{
    return n < 0 ? std::nullopt : std::optional<qint64>(n);
}
// Builds a track whose path and source fields are set, as the resolver's result is judged by
// these. Left-out arguments become empty strings.
MusicModel recent(const QString &path, const QString &platform = QString(), const QString &sourceId = QString())
{
    return MusicModel::Builder(QStringLiteral("n"), path)
        .set(MusicModel::Text::sourcePlatform, platform)
        .set(MusicModel::Text::sourceId, sourceId)
        .build();
}
// Has the getters that matchesThirdParty reads from the object it is given. Braced values fill
// apple, cloud and kugou in that order, so the position of an id decides its provider.
struct FakeThirdParty {
    std::optional<QString> apple, cloud, kugou;
    std::optional<QString> appleMusicSongId() const { return apple; }
    std::optional<QString> cloudMusicSongId() const { return cloud; }
    std::optional<QString> kugouHifiSongId() const { return kugou; }
};
} // namespace

class TrackSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void legacyPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("trackId");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cue with track") << "/m/a.cue" << qint64(3) << "/m/a.cue#track3";
        // A suffix already in the path supplies the number when none is passed, and #track=2 is
        // rewritten as #track2.
        QTest::newRow("suffix in path") << "/m/a.cue#track=2" << qint64(-1) << "/m/a.cue#track2";
        // Track numbers apply to container files such as cue and ISO, so the 3 is ignored for a
        // flac.
        QTest::newRow("plain file") << "/m/a.flac" << qint64(3) << "/m/a.flac";
        QTest::newRow("play-all kept") << "/m/a.cue||3" << qint64(-1) << "/m/a.cue||3";
        // The leading blank is cut, but a provider path keeps its own suffix and the passed 4 is
        // not used.
        QTest::newRow("provider path") << " external_com.x:1#track2" << qint64(4) << "external_com.x:1#track2";
        // The .cue ending does not count in a URL, so no suffix is added.
        QTest::newRow("url") << "http://h/a.cue" << qint64(4) << "http://h/a.cue";
        // The passed 5 beats the short suffix #3, and the upper-case extension is still
        // recognised.
        QTest::newRow("iso explicit wins") << "/m/b.ISO#3" << qint64(5) << "/m/b.ISO#track5";
        QTest::newRow("blank") << "  " << qint64(1) << "";
    }
    void legacyPath()
    {
        QFETCH(QString, path);
        QFETCH(qint64, trackId);
        QFETCH(QString, expected);
        QCOMPARE(LocalTrackPathUtils::buildLegacyCompatiblePlaybackPath(path, track(trackId)), expected);
    }

    void playAllPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("trackId");
        QTest::addColumn<QString>("expected");
        // The #track form is turned into the bar form, keeping number 2.
        QTest::newRow("suffix to play-all") << "/m/a.cue#track2" << qint64(-1) << "/m/a.cue||2";
        // A passed number replaces the one after the bars instead of adding a second.
        QTest::newRow("explicit replaces") << "/m/a.cue||5" << qint64(3) << "/m/a.cue||3";
        QTest::newRow("kept number") << "/m/a.cue||5" << qint64(-1) << "/m/a.cue||5";
        QTest::newRow("plain") << "/m/a.flac" << qint64(-1) << "/m/a.flac";
        // With no path before the bars there is nothing to split, so the text comes back whole.
        QTest::newRow("leading bars not split") << "||4" << qint64(-1) << "||4";
    }
    void playAllPath()
    {
        QFETCH(QString, path);
        QFETCH(qint64, trackId);
        QFETCH(QString, expected);
        QCOMPARE(LocalTrackPathUtils::buildPlayMusicAllPath(path, track(trackId)), expected);
    }

    void comparableAndStrip()
    {
        // Comparable paths are percent-decoded and lower-cased, so %23track%3D7 is read as
        // #track=7 and split off.
        auto c = LocalTrackPathUtils::parseComparablePlaybackPath(QStringLiteral("/M/A.CUE%23track%3D7"), std::nullopt);
        QCOMPARE(c.path, QStringLiteral("/m/a.cue"));
        QCOMPARE(c.trackId, std::optional<qint64>(7));
        // Track 0 is no valid number for this parser: the suffix stays in the path and no id is
        // set.
        c = LocalTrackPathUtils::parseComparablePlaybackPath(QStringLiteral("/m/a.cue#track0"), std::nullopt);
        QCOMPARE(c.path, QStringLiteral("/m/a.cue#track0"));
        QVERIFY(!c.trackId);
        // The passed 5 wins over the 2 in the path, yet the suffix is still removed.
        c = LocalTrackPathUtils::parseComparablePlaybackPath(QStringLiteral("/m/a.cue#track2"), 5);
        QCOMPARE(c.path, QStringLiteral("/m/a.cue"));
        QCOMPARE(c.trackId, std::optional<qint64>(5));
        QCOMPARE(LocalTrackPathUtils::stripTrackSuffix(QStringLiteral("/a.cue#track=4")), QStringLiteral("/a.cue"));
        QCOMPARE(LocalTrackPathUtils::stripTrackSuffix(QStringLiteral("/a.cue%23track4")), QStringLiteral("/a.cue"));
        // Stripping knows %23track4, but not the form whose equals sign is encoded too, which
        // stays unchanged.
        QCOMPARE(LocalTrackPathUtils::stripTrackSuffix(QStringLiteral("/a.cue%23track%3D4")), QStringLiteral("/a.cue%23track%3D4"));
        // extractTrackId reports 0 as found, in contrast to the comparable parser above.
        QCOMPARE(LocalTrackPathUtils::extractTrackId(QStringLiteral("/a.cue#0")), std::optional<qint64>(0));
        QVERIFY(!LocalTrackPathUtils::extractTrackId(QStringLiteral("airplay_x#3")));
        // A passed 0 does not count as a track id, so the 3 from the path is used.
        QCOMPARE(LocalTrackPathUtils::resolveTrackId(QStringLiteral("/a.cue#3"), 0), std::optional<qint64>(3));
        // The prefix is matched without regard to case or leading blanks.
        QVERIFY(LocalTrackPathUtils::isSyntheticPlaybackPath(QStringLiteral(" COM.velmora.vlmcd|2")));
        QVERIFY(!LocalTrackPathUtils::isSyntheticPlaybackPath(QStringLiteral("http://x")));
    }

    void managedSources()
    {
        using P = ManagedMusicSourcePolicy;
        const QString kugou = QStringLiteral("com.velmora.kugouhifi");
        QCOMPARE(P::resolve(QString(), QString(), kugou, QString(), kugou), std::optional(ManagedMusicSource::kugouHifi));
        // The second argument names another managed source than the third and fifth, and such a
        // conflict gives no source at all.
        QVERIFY(!P::resolve(QString(), QStringLiteral("com.velmora.vlmapplemusic"), kugou, QString(), kugou));
        QVERIFY(!P::resolve(QString(), QString(), QStringLiteral("local"), QString(), QStringLiteral("com.other.app")));
        // "dlna" names no managed source and does not block the search, so the prefix of the
        // fourth argument decides.
        QCOMPARE(P::resolve(QString(), QStringLiteral("dlna"), QString(), QStringLiteral("applemusic:song:1"), QString()),
                 std::optional(ManagedMusicSource::vlmAppleMusic));
        // An unmanaged package in the first argument overrides the other three that agree.
        QVERIFY(!P::resolve(QStringLiteral("com.other.app"), kugou, kugou, QString(), kugou));
        QCOMPARE(P::resolveValue(QStringLiteral("APPLE_MUSIC")), std::optional(ManagedMusicSource::vlmAppleMusic));
        QCOMPARE(P::resolveValue(QStringLiteral("kugouhifi://song/1")), std::optional(ManagedMusicSource::kugouHifi));

        const std::optional<QString> kugouPath = QStringLiteral("external_com.velmora.kugouhifi:55");
        // The package and the id are both replaced: 55 from the old path is gone and 123 takes its
        // place.
        QCOMPARE(P::rebindManagedPathToActiveSource(QStringLiteral("com.other.app"), QStringLiteral("123"), kugouPath),
                 std::optional<QString>(QStringLiteral("external_com.other.app:123")));
        // The id is percent-encoded, so a slash in it cannot be taken for a path separator.
        QCOMPARE(P::rebindManagedPathToActiveSource(QStringLiteral("com.other.app"), QStringLiteral("a b/c"), kugouPath),
                 std::optional<QString>(QStringLiteral("external_com.other.app:a%20b%2Fc")));
        // The path already belongs to the active source, so it is returned as it is, with 55 and
        // not 123.
        QCOMPARE(P::rebindManagedPathToActiveSource(kugou, QStringLiteral("123"), kugouPath), kugouPath);
        // A blank id leaves nothing to build a new path from, so the result is empty.
        QVERIFY(!P::rebindManagedPathToActiveSource(QStringLiteral("com.other.app"), QStringLiteral("  "), kugouPath));
        // Paths outside the managed sources are never rebound, even with a usable id.
        QCOMPARE(P::rebindManagedPathToActiveSource(QStringLiteral("com.other.app"), QStringLiteral("1"),
                                                    QStringLiteral("/m/a.flac")),
                 std::optional<QString>(QStringLiteral("/m/a.flac")));
    }

    void recentSources()
    {
        using R = RecentMusicSourceResolver;
        using O = RecentMusicOrigin;
        QCOMPARE(R::resolve(recent(QStringLiteral("vlmmedia://com.velmora.kugouhifi/kugou_hifi/song/abc"))),
                 RecentMusicSourceIdentity(O::kugou, QStringLiteral("abc")));
        // The platform segment has to fit the package before it. netease under this package is
        // unsupported, though the id is still kept.
        QCOMPARE(R::resolve(recent(QStringLiteral("vlmmedia://com.velmora.kugouhifi/netease/song/abc"))),
                 RecentMusicSourceIdentity(O::unsupported, QStringLiteral("abc")));
        // Everything after song/ is the id, including further slashes.
        QCOMPARE(R::resolve(recent(QStringLiteral("vlmmedia://com.velmora.vlmapplemusic/apple_music/song/a/b"))),
                 RecentMusicSourceIdentity(O::appleMusic, QStringLiteral("a/b")));
        // Without the song segment and an id, the result is the plain unsupported identity.
        QCOMPARE(R::resolve(recent(QStringLiteral("vlmmedia://com.velmora.kugouhifi/kugou"))),
                 RecentMusicSourceIdentity::unsupportedIdentity());
        QCOMPARE(R::resolve(recent(QStringLiteral("/m/a.flac"), QStringLiteral("netease"), QStringLiteral(" 42 "))),
                 RecentMusicSourceIdentity(O::netease, QStringLiteral("42")));
        QCOMPARE(R::resolve(recent(QStringLiteral("/m/a.flac"))), RecentMusicSourceIdentity::localIdentity());

        const RecentMusicSourceIdentity netease(O::netease, QStringLiteral("7"));
        // Both fakes carry id 7 but in different fields, so the checks below show that the
        // provider counts as well as the id.
        const FakeThirdParty kugouPlaying{std::nullopt, std::nullopt, QStringLiteral("7")};
        const FakeThirdParty neteasePlaying{std::nullopt, QStringLiteral(" 7 "), std::nullopt};
        QVERIFY(!netease.matchesThirdParty(&kugouPlaying));
        QVERIFY(netease.matchesThirdParty(&neteasePlaying));
        // The cast gives the null pointer a type, as a bare nullptr would not tell the call which
        // class is meant.
        QVERIFY(!netease.matchesThirdParty(static_cast<const FakeThirdParty *>(nullptr)));
        QVERIFY(!RecentMusicSourceIdentity::localIdentity().matchesThirdParty(&neteasePlaying));
    }

    void mixedSkip()
    {
        using M = MixedPlaybackSkipControlPolicy;
        const std::optional<QString> own = QStringLiteral("com.velmora.vlmplayer");
        // "local" and "this_device" count as the same source as the player's own package, so this
        // list is not mixed.
        QVERIFY(!M::hasMixedPlaylistSources({own, QStringLiteral("local"), QStringLiteral("this_device")}));
        QVERIFY(M::hasMixedPlaylistSources({own, QStringLiteral("kugou")}));
        // Entries without a source are passed over and do not make a list mixed.
        QVERIFY(!M::hasMixedPlaylistSources({own, std::nullopt, QString()}));
        QCOMPARE(M::resolvePlaylistItemSource(QStringLiteral("external_com.kugou.playerhd:99"), std::nullopt),
                 std::optional<QString>(QStringLiteral("com.velmora.kugouhifi")));
        // A Windows drive path is a local file and so belongs to the player itself.
        QCOMPARE(M::resolvePlaylistItemSource(QStringLiteral("D:\\Music\\a.flac"), std::nullopt), own);
        QCOMPARE(M::resolvePlaylistItemSource(QStringLiteral("/m/a.flac"), QStringLiteral("  ")), own);
        // A network share without a stated source resolves to nothing, not to the player.
        QVERIFY(!M::resolvePlaylistItemSource(QStringLiteral("smb://nas/a.flac"), std::nullopt));
        // A stated source is matched regardless of case and mapped to the package name used for
        // that source.
        QCOMPARE(M::resolvePlaylistItemSource(QStringLiteral("x"), QStringLiteral("Com.Apple.Android.Music")),
                 std::optional<QString>(QStringLiteral("com.velmora.vlmapplemusic")));

        const QString apple = QStringLiteral("com.apple.android.music");
        // With the flag set, the command for this package goes to the player itself and carries no
        // control context.
        auto route = M::resolveCommandRoute(apple, true);
        QCOMPARE(route.packageName, *own);
        QVERIFY(!route.includeControlContext);
        route = M::resolveCommandRoute(apple, false);
        QCOMPARE(route.packageName, apple);
        QVERIFY(route.includeControlContext);
        // The same flag does not redirect a package that is not managed.
        route = M::resolveCommandRoute(QStringLiteral("com.other"), true);
        QCOMPARE(route.packageName, QStringLiteral("com.other"));
        QVERIFY(route.includeControlContext);

        // The second flag adds a condition: with it on, the third must be on as well. The next two
        // checks turn the third on, then the second off, and either change enables skipping.
        QVERIFY(!M::isSkipControlEnabled(true, true, false, false, apple));
        QVERIFY(M::isSkipControlEnabled(true, true, true, false, apple));
        QVERIFY(M::isSkipControlEnabled(true, false, false, false, apple));
        // The first flag is required; the third and fourth cannot make up for it.
        QVERIFY(!M::isSkipControlEnabled(false, false, true, true, apple));
        QVERIFY(!M::isManagedSkipSource(QStringLiteral("  ")));
    }
};

VH_TEST_CLASS(TrackSourcesTest)
#include "track_sources_test.moc"
