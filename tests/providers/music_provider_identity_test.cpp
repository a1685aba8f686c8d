/*
 * These tests pin down how MusicProvider decides that two descriptions mean the same song:
 * identifier strings, package classes, path and artist normalisation, metadata comparison and the
 * search for the playing row in a queue. Helpers build tracks and queues, info() turns loosely
 * quoted JSON into a record, and MusicProviderTestAccess reaches the provider's inner checks. In
 * the provider tests, state accumulates from one step to the next, so the order of
 * setCurrentPlayingMusic, setThirdParty and the lookups matters. The last two tests run on the
 * snapshot road, where title and artist come from a snapshot and device frames may only add to
 * them.
 */
#include "music_provider_test_support.h"

#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace mptest;

namespace {

// The path joins the sheet and the number, so "/music/Live.cue" and 3 give
// "/music/Live.cue#track3". The number is stored in trackId as well, and both must agree, because
// lookups are tried with the path, the number or both.
MusicModel cueTrack(const QString &sheet, int track, const QString &title)
{
    MusicModel::Builder b(title, sheet + QStringLiteral("#track") + QString::number(track));
    b.set(MusicModel::Text::title, title);
    b.set(MusicModel::Text::isCue, QStringLiteral("1"));
    b.set(MusicModel::Int::trackId, track);
    return b.build();
}

// A long queue of plain files with the interesting items at the far end.
QList<MusicModel> bigQueue(int size)
{
    QList<MusicModel> list;
    list.reserve(size);
    // Leaves room for the four special items. With a size of 20000 the plain files fill indexes 0
    // to 19995, the sheet's tracks 1 to 3 sit at 19996 to 19998, and the disc image item is at
    // 19999. The expected indexes in the queue test depend on this layout, and a size below 4
    // would still yield four items.
    for (int i = 0; i < size - 4; ++i)
        list.append(song(QStringLiteral("Song %1").arg(i), QStringLiteral("/music/%1.flac").arg(i), QStringLiteral("Artist")));
    list.append(cueTrack(QStringLiteral("/music/Live.cue"), 1, QStringLiteral("One")));
    list.append(cueTrack(QStringLiteral("/music/Live.cue"), 2, QStringLiteral("Two")));
    list.append(cueTrack(QStringLiteral("/music/Live.cue"), 3, QStringLiteral("Three")));
    list.append(song(QStringLiteral("Last"), QStringLiteral("/music/disc.iso#track4"), {}, {}, 4));
    return list;
}

} // namespace

class MusicProviderIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows run from the strongest key to the weakest; QtTest feeds each one to identifiers().
    void identifiers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("identifier");
        // The song id outranks the title: 'x' does not show up in the result, and KG123 is lowered
        // to kg123.
        QTest::newRow("kugou song id") << "{'metadataKeySource':'com.velmora.kugouhifi','song_id':'KG123','title':'x'}"
                                       << "third:com.velmora.kugouhifi|kugou:kg123";
        // Without an artist the album artist stands in, the title is trimmed and lowered, and the
        // track number is appended. Without a metadataKeySource the source 'dlna' fills the
        // package place.
        QTest::newRow("album artist and track") << "{'title':' Song ','albumArtist':'Band','trackId':4,'source':'dlna'}"
                                                << "third:dlna|song|band_track4";
        QTest::newRow("path only") << "{'metadataKeySource':'com.velmora.vlmplayer','song_path':'/M/A.flac'}"
                                   << "third:com.velmora.vlmplayer|path:/m/a.flac";
        // With neither package nor source the place between "third:" and "|" stays empty, but the
        // separator is kept.
        QTest::newRow("album only") << "{'album':'LP'}" << "third:|album:lp";
    }
    void identifiers()
    {
        QFETCH(QString, json);
        QFETCH(QString, identifier);
        const ThirdPartyMusicInfo record = info(json.toUtf8().constData());
        // The record is passed by address and so has to be a named local that lives through the
        // call. With both pointers null the result is an empty string rather than a bare "third:".
        QCOMPARE(MusicProviderTestAccess::identifier(&record, nullptr), identifier);
        QCOMPARE(MusicProviderTestAccess::identifier(nullptr, nullptr), QString());
    }

    void packageClassesAndNormalisation()
    {
        // The internal check trims and ignores case itself, unlike appPackage below, which refuses
        // a trailing space.
        QVERIFY(MusicProviderTestAccess::internalPackage(QStringLiteral(" COM.VELMORA.VLMPLAYER ")));
        QVERIFY(!MusicProviderTestAccess::appPackage(QStringLiteral("com.velmora.vlmplayer")));
        QVERIFY(MusicProviderTestAccess::appPackage(QStringLiteral("com.example.app")));
        QVERIFY(MusicProviderTestAccess::appPackage(QStringLiteral("Com.Example")));
        QVERIFY(!MusicProviderTestAccess::appPackage(QStringLiteral("com.example.app "))); // callers trim first
        // Names without a dot are kinds of source, not packages, so they must not count as apps.
        QVERIFY(!MusicProviderTestAccess::appPackage(QStringLiteral("dlna")));
        QVERIFY(!MusicProviderTestAccess::appPackage(QStringLiteral("local")));
        // The public entry point takes the same name with spaces around it, so the trimming
        // happens before the stricter inner check.
        QVERIFY(MusicProvider::isThirdPartyPlaybackPackage(QStringLiteral(" com.example.app ")));
        // A missing source counts as local, just as an input name such as Bluetooth does.
        QVERIFY(MusicProviderTestAccess::localAlias(std::nullopt));
        QVERIFY(MusicProviderTestAccess::localAlias(QStringLiteral("Bluetooth")));

        // Artists are split at "/" or "&", lowered, sorted and joined with "|", so the order and
        // the separator used by a source do not matter.
        QCOMPARE(MusicProviderTestAccess::artistList(QStringLiteral("Alice / Bob")), QStringLiteral("alice|bob"));
        QCOMPARE(MusicProviderTestAccess::artistList(QStringLiteral("bob&alice")), QStringLiteral("alice|bob"));
        QVERIFY(MusicProviderTestAccess::artistList(QStringLiteral("Alice feat. Bob")) != QStringLiteral("alice"));
        // The track suffix is cut off both in plain form and percent-encoded, where %23 is "#" and
        // %3D is "=". A path compared this way names only the sheet, so the track number has to be
        // compared separately.
        QCOMPARE(MusicProviderTestAccess::comparablePath(QStringLiteral("/music/A.cue#track=3")), QStringLiteral("/music/a.cue"));
        QCOMPARE(MusicProviderTestAccess::comparablePath(QStringLiteral("/MUSIC/a.cue%23TRACK%3D3")), QStringLiteral("/music/a.cue"));
        // An external id is not a file path: it is lowered but otherwise kept whole.
        QCOMPARE(MusicProviderTestAccess::comparablePath(QStringLiteral("external_com.velmora.kugouhifi:ABC")),
                 QStringLiteral("external_com.velmora.kugouhifi:abc"));
    }

    // The known track lasts 200000 ms, so the rows lie 1500, 2500 and 0 ms away from it. The first
    // two differ from it in both artist and duration, so they do not tell which of the two made
    // byTrack false.
    void weakAndTrackMetadata_data()
    {
        QTest::addColumn<QString>("otherArtist");
        QTest::addColumn<qint64>("otherDuration");
        QTest::addColumn<bool>("weak");
        QTest::addColumn<bool>("byTrack");
        QTest::newRow("unknown artist, 1.5 s apart") << "Named" << qint64(201500) << true << false;
        QTest::newRow("2.5 s apart") << "Named" << qint64(202500) << false << false;
        QTest::newRow("same word") << "未知歌手" << qint64(200000) << true << true;
    }
    void weakAndTrackMetadata()
    {
        QFETCH(QString, otherArtist);
        QFETCH(qint64, otherDuration);
        QFETCH(bool, weak);
        QFETCH(bool, byTrack);
        // The artist here is the placeholder for an unknown singer. The weak comparison lets it
        // match "Named" while the durations are close; when both sides carry the placeholder,
        // byTrack accepts it like any equal name.
        const MusicModel known = song(QStringLiteral("Title"), QStringLiteral("/a.flac"), QStringLiteral("未知歌手"), 200000);
        const MusicModel other = song(QStringLiteral("title"), QStringLiteral("/b.flac"), otherArtist, otherDuration);
        QCOMPARE(MusicProviderTestAccess::weak(known, other), weak);
        QCOMPARE(MusicProviderTestAccess::byTrack(known, other), byTrack);
    }

    void sameAsCurrentLocalSongAndCrossSongProgress()
    {
        MusicProvider p;
        p.setCurrentPlayingMusic(cueTrack(QStringLiteral("/m/Live.cue"), 3, QStringLiteral("Three")));
        // An equal title does not make up for a different track number on the same sheet: 4
        // against 3 is another song.
        QVERIFY(!MusicProviderTestAccess::sameAsCurrentLocal(p, info("{'song_path':'/m/live.cue','trackId':4,'title':'Three'}")));
        // No title is needed when the sheet and the number agree; the difference between Live.cue
        // and live.cue is ignored.
        QVERIFY(MusicProviderTestAccess::sameAsCurrentLocal(p, info("{'song_path':'/m/live.cue#track3','trackId':3}")));
        QVERIFY(!MusicProviderTestAccess::sameAsCurrentLocal(p, info("{'song_path':'/m/other.flac','title':'Three'}")));
        p.setCurrentPlayingMusic(song(QStringLiteral("Plain"), QStringLiteral("/m/p.flac")));
        QVERIFY(MusicProviderTestAccess::sameAsCurrentLocal(p, info("{'song_path':'/M/p.flac'}")));

        MusicProviderTestAccess::setThirdParty(
            p, info("{'metadataKeySource':'com.velmora.kugouhifi','song_id':'KG1','title':'A','artist':'X'}"));
        // Shortens the calls below, in which an empty optional means that the report did not carry
        // that field. It captures p by reference, so it sees the third-party record just set.
        const auto other = [&](std::optional<QString> artist, std::optional<QString> mediaId, std::optional<QString> package,
                               std::optional<QString> title) {
            return MusicProviderTestAccess::progressForOtherSong(p, artist, mediaId, package, title);
        };
        // A different package is enough by itself, and so is a different media id in the next
        // check.
        QVERIFY(other({}, {}, QStringLiteral("com.example.app"), {}));
        QVERIFY(other({}, QStringLiteral("KG2"), {}, {}));
        // An equal id, compared without case, outweighs a different title, so a renamed song keeps
        // its progress.
        QVERIFY(!other({}, QStringLiteral("kg1"), QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("Another")));
        // Without an id, title and artist decide: the same title by Y instead of X is another
        // song, while "x" equals "X".
        QVERIFY(other(QStringLiteral("Y"), {}, {}, QStringLiteral("A")));
        QVERIFY(!other(QStringLiteral("x"), {}, {}, QStringLiteral("A")));
    }

    void currentSongMatch()
    {
        MusicProvider p;
        p.setCurrentPlayingMusic(song(QStringLiteral("title"), QStringLiteral("/m/t.flac"), QStringLiteral("Singer")));
        // A blank artist is treated as not given, so the title alone decides. A blank title,
        // checked further down, never matches.
        QVERIFY(p.isCurrentSongMatch(QStringLiteral("  "), QStringLiteral("Title")));
        QVERIFY(p.isCurrentSongMatch(QStringLiteral("SINGER"), QStringLiteral("Title")));
        QVERIFY(!p.isCurrentSongMatch(QStringLiteral("Other"), QStringLiteral("Title")));
        // The title agrees, but a streaming id is given and the current track is a local file
        // without one, so the match is refused.
        QVERIFY(!p.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong({}, QStringLiteral("Title"), QStringLiteral("KG9")));
        QVERIFY(!p.isCurrentSongMatch({}, QStringLiteral(" ")));
        MusicProviderTestAccess::setThirdParty(p, info("{'metadataKeySource':'com.velmora.kugouhifi','song_id':'KG9','title':'Z'}"));
        // Once the current record carries KG9, the id alone settles the match, whatever the title
        // says.
        QVERIFY(p.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .isCurrentSong({}, QStringLiteral("anything"), QStringLiteral("kg9")));
    }

    void queueIndexOverTwentyThousandItems()
    {
        const QList<MusicModel> queue = bigQueue(20000);
        MusicProvider p;
        // With nothing playing there is no target, so even a full queue gives -1.
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), -1);
        QCOMPARE(p.findCurrentPlaylistMusicIndex({}), -1);

        // A library track found by playback identity; an edited list is searched anew.
        p.setCurrentPlayingMusic(queue.at(19995));
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), 19995);
        // Moving the item shifts its neighbours, so index 19995 of the edited copy holds a
        // different song. An index remembered from the first search must not be returned for the
        // second list, nor 3 for the original afterwards.
        QList<MusicModel> edited = queue;
        edited.move(19995, 3);
        QCOMPARE(p.findCurrentPlaylistMusicIndex(edited), 3);
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), 19995);

        // The device player's frame with the sheet path and a track number finds that track.
        MusicProviderTestAccess::setThirdParty(
            p, info("{'metadataKeySource':'com.velmora.vlmplayer','source':'local','song_path':'/music/live.cue','trackId':2}"));
        // Track 1 of the sheet is at 19996, so track 2 is one further. The path differs in case
        // from the queue's.
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), 19997);
        // The sheet without a track number does not match a sheet item.
        MusicProviderTestAccess::setThirdParty(
            p, info("{'metadataKeySource':'com.velmora.vlmplayer','source':'local','song_path':'/music/live.cue'}"));
        // The result falls back neither to the sheet's first track nor to 19995, the row of the
        // track set earlier.
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), -1);
        // A plain file matches a target without track number.
        MusicProviderTestAccess::setThirdParty(
            p, info("{'metadataKeySource':'com.velmora.vlmplayer','source':'local','song_path':'/MUSIC/7.flac'}"));
        QCOMPARE(p.findCurrentPlaylistMusicIndex(queue), 7);
        // Streams the device player renders for an input never mark a row.
        MusicProvider q;
        MusicProviderTestAccess::setThirdParty(
            q, info("{'metadataKeySource':'com.velmora.vlmplayer','source':'dlna','song_path':'/music/7.flac'}"));
        QCOMPARE(q.findCurrentPlaylistMusicIndex(queue), -1);
    }

    void uniqueMetadataSearchOnTheSnapshotRoad()
    {
        MusicProvider p;
        // No list item has this path, so only title and artist can find the row.
        p.setCurrentPlayingMusic(song(QStringLiteral("Tune"), QStringLiteral("vlmmedia://x/tune"), QStringLiteral("A")));
        MusicProviderTestAccess::setV2Package(p, QStringLiteral("com.velmora.vlmplayer"));
        p.configureHttpNowPlayingV2(true);
        MusicProviderTestAccess::setV2Package(p, QStringLiteral("com.velmora.vlmplayer"));
        QList<MusicModel> list{song(QStringLiteral("Other"), QStringLiteral("/o.flac")),
                               song(QStringLiteral("tune"), QStringLiteral("/t1.flac"), QStringLiteral("a"))};
        // "tune" by "a" matches "Tune" by "A", since case is ignored.
        QCOMPARE(p.findCurrentPlaylistMusicIndex(list), 1);
        // The same list object grows after a successful search. The lookup must notice this and
        // give up the row found before, because marking one of two equal candidates would be a
        // guess.
        list.append(song(QStringLiteral("Tune"), QStringLiteral("/t2.flac"), QStringLiteral("A")));
        QCOMPARE(p.findCurrentPlaylistMusicIndex(list), -1); // not unique
    }

    void snapshotRoadTakesOnlySplitIdentityFromDevicePlayerFrames()
    {
        MusicProvider p;
        NowPlayingSnapshot s;
        s.hasActivePlayback = true;
        s.packageName = QStringLiteral("com.velmora.vlmplayer");
        s.title = QStringLiteral("Two");
        s.artist = QStringLiteral("Band");
        // The snapshot names the song but carries neither path nor track number. The spy is
        // created after this call, so the notifications counted below come from the frames alone.
        p.applyNowPlayingV2Contract(s);
        QSignalSpy changed(&p, &MusicProvider::changed);
        MusicProviderTestAccess::message(
            p, QStringLiteral(R"({"type":"hirdPartyMusicTypeVLM","title":"Other","artist":"Band","song_path":"/m/live.cue","trackId":2,"metadata_key_source":"com.velmora.vlmplayer"})"));
        // The frame's title differs from the snapshot's, so its path and track are not taken and
        // nothing is notified.
        QCOMPARE(int(changed.count()), 0);
        MusicProviderTestAccess::message(
            p, QStringLiteral(R"({"type":"hirdPartyMusicTypeVLM","title":"two","artist":"band","song_path":"/m/live.cue","trackId":2,"metadata_key_source":"com.velmora.vlmplayer"})"));
        // Title and artist agree apart from case, so the frame adds the sheet path and track
        // number, which is one change.
        QCOMPARE(int(changed.count()), 1);
        QVERIFY(!p.thirdPartyMusicInfo()); // never replaces the current track
        const QList<MusicModel> list{cueTrack(QStringLiteral("/m/live.cue"), 1, QStringLiteral("One")),
                                     cueTrack(QStringLiteral("/m/live.cue"), 2, QStringLiteral("Two"))};
        QCOMPARE(p.findCurrentPlaylistMusicIndex(list), 1);
    }
};

VH_TEST_CLASS(MusicProviderIdentityTest)
#include "music_provider_identity_test.moc"
