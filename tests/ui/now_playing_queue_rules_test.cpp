/*
 * Checks the rules that tell queue rows apart and find the current one, on rows and replies built
 * in memory. The matching slots pass a MusicModel or a ThirdPartyMusicInfo to one resolver, which
 * answers with a list index, or -1 when no row fits. Path decoding and track suffixes are compared
 * with the answers of a Python process. The later slots take a QueueWindow through replace,
 * append, remove and clear, and read back which rows are left and where matches land. Every slot
 * builds its own data, so the slots share no state and need no order.
 */
#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/queue_window.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtCore/QProcess>
#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace MusicScreenQueue;

namespace {

// Calls the setter for all five fields even when arguments are left out, so a short call gives a
// row with track 0, duration 0 and a null title. The cases use track 0 for a row that stands for a
// whole file.
CurrentPlaylistItem row(qint64 id, const QString &path, qint64 track = 0, qint64 durationMs = 0, const QString &title = QString())
{
    CurrentPlaylistItem r;
    r.set(CurrentPlaylistItem::Int::id, id)
        .set(CurrentPlaylistItem::Text::musicPath, path)
        .set(CurrentPlaylistItem::Int::trackId, track)
        .set(CurrentPlaylistItem::Int::duration, durationMs)
        .set(CurrentPlaylistItem::Text::title, title);
    return r;
}

ThirdPartyMusicInfo info(const nlohmann::ordered_json &j) { return ThirdPartyMusicInfo::fromJson(j); }

} // namespace

// The identity of queue rows and the current-row match: stable keys, CUE suffixes, decoding,
// song ids per service, the duration-scoped match, the playing-flag fallback, the queue-backed
// info of a disc image, and the de-duplicated window across pages.
class NowPlayingQueueRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A key is the platform, then "::", then the first identity the row can offer. A row id other
    // than 0 comes first, then the path with its track number, and last the id, order and title
    // together. Row 42 therefore ends in "row=42", while a row with id 0 and a path ends in
    // "/m/a.flac#track=0". A row without a platform starts with the bare "::".
    void stableKeys()
    {
        CurrentPlaylistItem kugou = row(42, QString());
        kugou.set(CurrentPlaylistItem::Text::sourcePlatform, kKugouHifiPackage);
        QCOMPARE(_playlistItemStableKey(kugou), QStringLiteral("com.velmora.kugouhifi::row=42"));
        QCOMPARE(_playlistItemStableKey(row(0, QStringLiteral("/m/a.flac"))), QStringLiteral("::/m/a.flac#track=0"));
        CurrentPlaylistItem bare = row(0, QString(), 0, 0, QStringLiteral("T"));
        bare.set(CurrentPlaylistItem::Int::playOrder, 3);
        QCOMPARE(_playlistItemStableKey(bare), QStringLiteral("::id=0;order=3;title=T"));
        // The title was set to a null string by row(), so the "title=N" in the expected key can
        // only come from the name field.
        CurrentPlaylistItem named = row(0, QString());
        named.set(CurrentPlaylistItem::Text::name, QStringLiteral("N"));
        QCOMPARE(_playlistItemStableKey(named), QStringLiteral("::id=0;order=0;title=N"));
    }

    // The suffix and decoding rules against Python's re and urllib.parse over one table.
    void pathRulesAgainstPython()
    {
        // Each input sits at one edge of the rules. Case is ignored, and "track" may be missing,
        // so "/m/disc.iso#12" gives 12. "#x3" is no suffix, "a.txt" has an extension outside the
        // list, and "#track2" has no file before it. "100%" and "%2" are broken escapes, and "%FF"
        // is a well-formed escape that is not valid UTF-8.
        const QStringList inputs{QStringLiteral("/m/disc.cue#track3"), QStringLiteral("/m/disc.CUE#Track3"),
                                 QStringLiteral("/m/a.flac#x3"),       QStringLiteral("/m/disc.iso#12"),
                                 QStringLiteral("/m/a%20b.flac"),      QStringLiteral("/m/100%.flac"),
                                 QStringLiteral("/m/a%2"),             QStringLiteral("/m/%E4%B8%AD.wav#track1"),
                                 QStringLiteral("/m/%FF.flac"),        QStringLiteral("/m/a.aif#track7"),
                                 QStringLiteral("/m/a.txt#track2"),    QStringLiteral("#track2")};
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString &s : inputs)
            list.push_back(s.toStdString());
        // Decoding comes before the suffix match, so "/m/%E4%B8%AD.wav#track1" yields track 1 and
        // a stripped path that is already decoded. One broken escape, or bytes that are not UTF-8,
        // leaves the whole text as it came instead of decoding part of it. Without a suffix,
        // "stripped" is the decoded text and not the raw input.
        static const char *kOracle = R"PY(
import json, re, sys, urllib.parse
pat = re.compile(r'^(.+\.(?:iso|cue|dff|dsf|wav|flac|ape|mp3|m4a|aac|ogg|opus|wma|alac|aiff?))#(?:track)?(\d+)$', re.I)
def decode(t):
    if re.search(r'%(?![0-9A-Fa-f]{2})', t):
        return t
    try:
        return urllib.parse.unquote(t, errors='strict')
    except UnicodeDecodeError:
        return t
out = []
for t in json.loads(sys.argv[1]):
    d = decode(t)
    m = pat.match(d)
    out.append({'decoded': d, 'track': int(m.group(2)) if m else None, 'stripped': m.group(1) if m else d})
print(json.dumps(out))
)PY";
        QProcess python;
        // The inputs travel as one JSON argument. QProcess starts the program without a shell, so
        // the quotes, '#' and '%' in them need no escaping.
        python.start(vhtest::systemPython(), {QStringLiteral("-c"), QString::fromUtf8(kOracle), QString::fromStdString(list.dump())});
        QVERIFY(python.waitForFinished(30000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const auto oracle = nlohmann::ordered_json::parse(python.readAllStandardOutput().toStdString());
        // The answers are paired with the inputs by index alone, so the counts have to agree
        // before the loop reads oracle.at(i).
        QCOMPARE(qsizetype(oracle.size()), inputs.size());
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const auto &o = oracle.at(i);
            const QString in = inputs.at(i);
            QCOMPARE(_decodePlaylistPathComponent(in), QString::fromStdString(o["decoded"].get<std::string>()));
            const std::optional<qint64> track = _extractPlaylistTrackSuffix(in);
            // Whether there is a track is compared first. Only then may the optional be
            // dereferenced and the JSON value read as a number, since it is null when there was no
            // match.
            QCOMPARE(track.has_value(), !o["track"].is_null());
            if (track)
                QCOMPARE(*track, o["track"].get<qint64>());
            QCOMPARE(_stripPlaylistTrackSuffix(in), QString::fromStdString(o["stripped"].get<std::string>()));
        }
        // Sameness is judged after decoding and without the track suffix, so a CUE track and its
        // whole file share a path. A path with a broken escape still equals itself. Two empty
        // paths are not the same, which keeps rows without a path from matching each other.
        QVERIFY(_samePlaylistPath(QStringLiteral("/m/disc.cue#track3"), QStringLiteral("/m/disc.cue")));
        QVERIFY(_samePlaylistPath(QStringLiteral("/m/a%20b.flac"), QStringLiteral("/m/a b.flac")));
        QVERIFY(_samePlaylistPath(QStringLiteral("/m/100%.flac"), QStringLiteral("/m/100%.flac")));
        QVERIFY(!_samePlaylistPath(QString(), QString()));
    }

    void songIdsPerService_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("id"); // empty: none
        const QString kg = kKugouHifiPackage, nm = kCloudMusicPackage, am = kAppleMusicPackage;
        // Both ends are cut: the "external_" package prefix in front and the query behind, which
        // leaves 12345.
        QTest::newRow("kugou prefix") << kg << "external_com.velmora.kugouhifi:12345?x=1" << "12345";
        QTest::newRow("kugou kg id") << kg << "kg778899" << "kg778899";
        QTest::newRow("kugou uri query") << kg << "kugouhifi://song?songId=99" << "99";
        QTest::newRow("kugou nothing") << kg << "/m/a.flac" << "";
        QTest::newRow("cloud prefix bar") << nm << "external_com.velmora.vlmcloudmusic:abc|d" << "abc";
        // A content URI names no song, although its last part is a number that would pass as a
        // plain id in the next row.
        QTest::newRow("cloud content uri") << nm << "content://media/1" << "";
        QTest::newRow("cloud plain") << nm << "1865" << "1865";
        QTest::newRow("cloud key") << nm << "netease://x?id=77&y=1" << "77";
        QTest::newRow("apple song path") << am << "applemusic:song:144/x" << "144";
        QTest::newRow("apple web uri") << am << "https://music.example.com/album/x?i=144" << "144";
        QTest::newRow("apple bare") << am << "1440833098" << "1440833098";
        // Digits alone are an id only for a package that has a rule of its own; for other packages
        // the result is none.
        QTest::newRow("other package") << "com.other" << "123" << "";
    }
    void songIdsPerService()
    {
        QFETCH(QString, package);
        QFETCH(QString, raw);
        QFETCH(QString, id);
        // value_or() turns "no id" into a null string, which QCOMPARE treats as equal to the empty
        // string in the table.
        QCOMPARE(_resolveExternalSongIdBySource(package, raw).value_or(QString()), id);
    }

    // Two CUE rows of one file, 240 s and 180.5 s: a track of that file without number but 181 s
    // long is the second row; the number decides when both sides carry one.
    void durationScopedCueMatch()
    {
        // The song lasts 181000 ms. Row 2 is 500 ms away and row 1 is 59000 ms away, so index 1
        // wins. Row 3 has exactly that duration but another path, so it shows that duration is
        // compared only among rows of the same file.
        const QList<CurrentPlaylistItem> rows{row(1, QStringLiteral("/m/disc.cue#track1"), 1, 240000),
                                              row(2, QStringLiteral("/m/disc.cue#track2"), 2, 180500),
                                              row(3, QStringLiteral("/m/other.flac"), 0, 181000)};
        MusicModel::Overrides o;
        o.duration = 181000;
        const MusicModel song = MusicModel(QStringLiteral("disc"), QStringLiteral("/m/disc.cue")).copyWith(o);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, &song, nullptr), 1);
        // The duration is still 181000, which fits row 2 better. Track number 1 outweighs it and
        // gives index 0, although that row lasts 240000 ms.
        o.trackId = 1;
        const MusicModel numbered = MusicModel(QStringLiteral("disc"), QStringLiteral("/m/disc.cue")).copyWith(o);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, &numbered, nullptr), 0);
        // The same overrides object serves all three songs, so the number has to be taken out
        // again; otherwise track 1 would go on deciding.
        o.trackId.reset();
        // The nearest row of the file is now 60000 ms away. A shared path is not enough for a row
        // without a matching number, so the answer is -1 and not the closest row.
        o.duration = 300000;
        const MusicModel far = MusicModel(QStringLiteral("disc"), QStringLiteral("/m/disc.cue")).copyWith(o);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, &far, nullptr), -1);
    }

    // Without path and title the row flagged playing is current, unless both sides carry numbers.
    void playingFlagFallback()
    {
        QList<CurrentPlaylistItem> rows{row(1, QString(), 0), row(2, QString(), 0)};
        rows[1].set(CurrentPlaylistItem::Int::isCurrentPlaying, 1);
        // Only the source is given, so there is neither a path nor a title to compare and the flag
        // on index 1 decides.
        const ThirdPartyMusicInfo empty = info({{"source", "com.example.player"}});
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, nullptr, &empty), 1);
        // The flag stays on the row with track 5 while the player reports track 4. Both sides now
        // carry numbers, so index 0 wins over the flagged row.
        rows[0].set(CurrentPlaylistItem::Int::trackId, 4);
        rows[1].set(CurrentPlaylistItem::Int::trackId, 5);
        const ThirdPartyMusicInfo numbered = info({{"source", "com.example.player"}, {"trackId", 4}});
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, nullptr, &numbered), 0);
    }

    // App tracks match by service song id; a device-reported current item stands in when no row matches.
    void serviceIdMatchAndDeviceCurrent()
    {
        const QList<CurrentPlaylistItem> rows{row(1, QStringLiteral("external_com.velmora.vlmcloudmusic:100")),
                                              row(2, QStringLiteral("external_com.velmora.vlmcloudmusic:200"))};
        // The title "Other" is on neither row, so index 1 can only come from the id 200 in the
        // path.
        const ThirdPartyMusicInfo cloud = info({{"source", "com.velmora.vlmcloudmusic"},
                                                {"song_path", "external_com.velmora.vlmcloudmusic:200"},
                                                {"title", "Other"}});
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, nullptr, &cloud), 1);
        // The row sets no sourcePlatform, yet its key starts with the package its path names. The
        // row id takes precedence over the path in the key.
        QCOMPARE(_resolveCurrentPlaylistItemKey(rows, std::nullopt, nullptr, &cloud),
                 std::optional<QString>(QStringLiteral("com.velmora.vlmcloudmusic::row=2")));
        // There is no id or path here, the title is on no row, no row is flagged, and the second
        // argument offers no item to stand in. The key is therefore nullopt and not a guess at the
        // first row.
        const ThirdPartyMusicInfo unknown = info({{"source", "com.velmora.vlmcloudmusic"}, {"title", "X"}});
        QCOMPARE(_resolveCurrentPlaylistItemKey(rows, std::nullopt, nullptr, &unknown), std::nullopt);
    }

    // The device's own player reports a disc image by the disc's title; the row of the track corrects it.
    void discImageBackedInfo()
    {
        QList<CurrentPlaylistItem> rows;
        for (int t = 1; t <= 12; ++t) {
            // The durations run from 200001 to 200012, so a duration found in the result tells
            // which row it was taken from.
            CurrentPlaylistItem r = row(t, QStringLiteral("/m/disc.iso#track%1").arg(t), t, 200000 + t,
                                        QStringLiteral("Track %1").arg(t));
            r.set(CurrentPlaylistItem::Text::artist, QStringLiteral("Artist %1").arg(t));
            r.set(CurrentPlaylistItem::Text::album, QStringLiteral("Disc"));
            rows.append(r);
        }
        // The report has the path of the image without a suffix, the title of the disc and no
        // artist or duration. Track number 5 is all that picks the row, which lies at index 4.
        const ThirdPartyMusicInfo reported =
            info({{"source", "local"}, {"song_path", "/m/disc.iso"}, {"title", "The Disc"}, {"trackId", 5}});
        QVERIFY(_isLocalPlaylistBackedThirdPartyInfo(&reported));
        const std::optional<ThirdPartyMusicInfo> fixed = _resolvePlaylistBackedThirdPartyInfo(&reported, rows);
        QVERIFY(fixed);
        QCOMPARE(fixed->title, std::optional<QString>(QStringLiteral("Track 5")));
        QCOMPARE(fixed->artist, std::optional<QString>(QStringLiteral("Artist 5")));
        QCOMPARE(fixed->album, std::optional<QString>(QStringLiteral("Disc")));
        // 200005 is the duration of row 5, so the value was filled in from the queue.
        QCOMPARE(fixed->durationMs, std::optional<qint64>(200005));
        QCOMPARE(fixed->trackId, std::optional<qint64>(5));
        QCOMPARE(_resolveCurrentPlaylistItemIndex(rows, nullptr, &reported), 4);
        // The source is "local" as before, but a web address as the path rules out a row of the
        // queue as its origin.
        const ThirdPartyMusicInfo stream = info({{"source", "local"}, {"song_path", "https://x/disc.iso"}, {"title", "The Disc"}});
        QVERIFY(!_isLocalPlaylistBackedThirdPartyInfo(&stream));
    }

    // Whole-file and CUE rows of one file across pages; rows without a path always stay.
    void deduplicatedWindow()
    {
        QueueWindow w;
        w._replacePlaylistItems({row(1, QStringLiteral("/m/disc.cue"), 0), row(2, QString()), row(3, QStringLiteral("/m/b.flac"))}, 0);
        // Row 4 is a track of disc.cue and pushes out whole-file row 1. Row 6 is the whole file
        // again and is dropped because a track of it is present. Row 7 repeats row 3, and row 8
        // repeats row 4. Rows 2 and 5 have no path and both stay, which leaves 2, 3, 4, 5.
        w._appendPlaylistItems({row(4, QStringLiteral("/m/disc.cue#track2"), 2), row(5, QString()),
                                row(6, QStringLiteral("/m/disc.cue"), 0), row(7, QStringLiteral("/m/b.flac")),
                                row(8, QStringLiteral("/m/disc.cue#track2"), 2)});
        QList<qint64> ids;
        for (const CurrentPlaylistItem &r : w.items())
            ids.append(r.id());
        QCOMPARE(ids, (QList<qint64>{2, 3, 4, 5}));
        // Removing row 3 must also free its path for the duplicate check. Otherwise row 9 with the
        // same path would be taken for a repeat and not be appended.
        QVERIFY(w.removeFirstWithKey(QStringLiteral("::row=3")));
        w._appendPlaylistItems({row(9, QStringLiteral("/m/b.flac"))});
        QCOMPARE(w.items().last().id(), 9);
    }

    // A page whose CUE tracks replace whole-file rows it brought itself, or rows loaded before:
    // each replaced whole-file row goes, wherever it is, and the other rows keep their order.
    void pageReplacesWholeFileRows()
    {
        const auto ids = [](const QueueWindow &w) {
            QList<qint64> out;
            for (const CurrentPlaylistItem &r : w.items())
                out.append(r.id());
            return out;
        };
        QueueWindow own;
        own._replacePlaylistItems({row(1, QStringLiteral("/m/a.flac")), row(2, QStringLiteral("/m/old.cue"), 0)}, 0);
        // Row 4 pushes out row 3 from its own page, and row 7 comes too late, as tracks of new.cue
        // are already there. Row 2 stays because the page has no track of old.cue. The upper-case
        // "#TRACK2" counts as a suffix like the others.
        own._appendPlaylistItems({row(3, QStringLiteral("/m/new.cue"), 0), row(4, QStringLiteral("/m/new.cue#track1"), 1),
                                  row(5, QStringLiteral("/m/new.cue#TRACK2"), 2), row(6, QStringLiteral("/m/b.flac")),
                                  row(7, QStringLiteral("/m/new.cue"), 0)});
        QCOMPARE(ids(own), (QList<qint64>{1, 2, 4, 5, 6}));

        QueueWindow both;
        both._replacePlaylistItems({row(1, QStringLiteral("/m/old.cue"), 0), row(2, QStringLiteral("/m/a.flac"))}, 0);
        // One page replaces in both places: row 4 removes row 3, which came with it, and row 5
        // removes row 1 from the earlier page. Rows 2, 4 and 5 are left.
        both._appendPlaylistItems({row(3, QStringLiteral("/m/new.cue"), 0), row(4, QStringLiteral("/m/new.cue#track1"), 1),
                                   row(5, QStringLiteral("/m/old.cue#track3"), 3), row(6, QStringLiteral("/m/old.cue"), 0)});
        QCOMPARE(ids(both), (QList<qint64>{2, 4, 5}));
        // This time the replaced row 2 is at the very front, so all rows behind it move up by one.
        both._appendPlaylistItems({row(7, QStringLiteral("/m/a.flac#track1"), 1), row(8, QStringLiteral("/m/a.flac"), 0)});
        QCOMPARE(ids(both), (QList<qint64>{4, 5, 7}));
    }

    // The window keeps its rows' decoded paths between matches: after rows are replaced by CUE
    // tracks, removed or appended, it finds the row the plain list finds.
    void windowMatchFollowsItsRows()
    {
        QueueWindow w;
        w._replacePlaylistItems({row(1, QStringLiteral("/m/a%20b.cue"), 0), row(2, QStringLiteral("/m/c.flac"))}, 0);
        // A track of 0 leaves trackId unset. The song then has no number at all, which is
        // different from carrying the number 0.
        const auto playing = [](const QString &path, qint64 track) {
            MusicModel::Overrides o;
            if (track > 0)
                o.trackId = track;
            return MusicModel(QStringLiteral("x"), path).copyWith(o);
        };
        const MusicModel c = playing(QStringLiteral("/m/c.flac"), 0);
        // Matching once before the rows change matters: paths kept from this call would be out of
        // step with the list after the append.
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), 1);
        w._appendPlaylistItems({row(3, QStringLiteral("/m/a%20b.cue#track1"), 1), row(4, QStringLiteral("/m/a%20b.cue#track2"), 2)});
        // The rows hold "%20" and the song a real space, so a match needs the decoded paths. Row 1
        // has gone, the window holds rows 2, 3 and 4, and track 2 is at index 2.
        const MusicModel second = playing(QStringLiteral("/m/a b.cue"), 2);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &second, nullptr), 2);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), 0);
        // Without row 2 the rows behind it move up, so the second track goes from index 2 to 1 and
        // c.flac has no row left.
        QVERIFY(w.removeFirstWithKey(QStringLiteral("::row=2")));
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &second, nullptr), 1);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), -1);
        w._appendPlaylistItems({row(5, QStringLiteral("/m/c.flac"))});
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), 2);
        QCOMPARE(_resolveCurrentPlaylistItemKey(w, std::nullopt, &c, nullptr), _resolveCurrentPlaylistItemKey(w.items(), std::nullopt, &c, nullptr));
        w._replacePlaylistItems({row(6, QStringLiteral("/m/c.flac"))}, 0);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), 0);
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &second, nullptr), -1);
        w.clear();
        QCOMPARE(_resolveCurrentPlaylistItemIndex(w, &c, nullptr), -1);
    }

    void pageResults()
    {
        // Ids count from 1 and paths from 0, so row i of page p has id p * 500 + i + 1. A
        // playingAt of -1 flags no row, and without withCurrent the reply's currentIndex is left
        // as constructed.
        const auto reply = [](int count, qint64 total, int page, bool withCurrent, int playingAt) {
            CurrentPlaylistResponse r;
            r.code = 200;
            r.total = total;
            for (int i = 0; i < count; ++i) {
                CurrentPlaylistItem item = row(page * 500 + i + 1, QStringLiteral("/m/%1.flac").arg(page * 500 + i));
                if (i == playingAt)
                    item.set(CurrentPlaylistItem::Int::isCurrentPlaying, 1);
                r.data.append(item);
            }
            if (withCurrent) {
                r.currentIndex = 3;
            }
            return r;
        };
        // More rows are expected only after a full page of 500 and with a total above the rows
        // read. A page of 499 ends the queue even if the total says 2000, and a total of 0 ends it
        // even after a full page.
        QVERIFY(!pageResultFrom(reply(500, 500, 0, true, -1), 0).hasMore);
        QVERIFY(pageResultFrom(reply(500, 501, 0, true, -1), 0).hasMore);
        QVERIFY(!pageResultFrom(reply(499, 2000, 0, true, -1), 0).hasMore);
        QVERIFY(!pageResultFrom(reply(500, 0, 0, true, -1), 0).hasMore);
        // The reply sets no current index, so it comes from the flagged row: 2 * 500 + 7 = 1007 in
        // the whole queue. That row has id 1008, since ids are one ahead.
        const PlaylistPageResult r = pageResultFrom(reply(500, 1600, 2, false, 7), 2);
        QCOMPARE(r.currentIndex, 1007);
        QCOMPARE(r.currentPage, 2);
        QVERIFY(r.currentItem);
        QCOMPARE(r.currentItem->id(), 1008);
        QCOMPARE(pageResultFrom(reply(1, 1, 0, true, -1), 0).currentPage, 0);
        CurrentPlaylistResponse failed;
        failed.code = 0;
        failed.message = QStringLiteral("No data available");
        // A failed reply throws, so it cannot pass for a queue that is merely empty.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, pageResultFrom(failed, 0));
        // The two arguments are added, one is added for counting from 1, and the result is padded
        // to at least two digits: 0 + 99 + 1 gives "100".
        QCOMPARE(_formatPlaylistIndex(0, 0), QStringLiteral("01"));
        QCOMPARE(_formatPlaylistIndex(0, 99), QStringLiteral("100"));
        QCOMPARE(_formatPlaylistIndex(1500, 0), QStringLiteral("1501"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include has to stay below the class
// definition; the generated code needs the complete class.
VH_TEST_CLASS(NowPlayingQueueRulesTest)
#include "now_playing_queue_rules_test.moc"
