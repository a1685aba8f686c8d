/*
 * Checks the pure rules behind the search page, with plain values going in and strings, rows or
 * flags compared on the way out, so no window, network or player is involved. Three small helpers
 * build song records, build mapped rows and flatten highlight spans into text. Where a slot has a
 * twin ending in _data, QtTest runs the twin first and then calls the slot once per table row. The
 * other slots hold their cases inline, and some build on the value left by the previous step, so
 * their statements can't be reordered freely.
 */
#include "kugoumusic/presentation/pages/kugou_search_results.h"

#include "kugoumusic/presentation/pages/kugou_highlight_span.h"
#include "kugoumusic/presentation/pages/kugou_search_page_result.h"
#include "kugoumusic/presentation/pages/kugou_search_result_item.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace R = KugouSearchRules;
using T = KugouSearchResultType;

namespace {

// Sets only the id and the name. The singer stays unset, which is why mapping() expects the
// unknown-singer text in the subtitle.
KugouSong song(const char *id, const char *name = "Song")
{
    KugouSong s;
    s.songId = QString::fromUtf8(id);
    s.songName = QString::fromUtf8(name);
    return s;
}

// Gives the rows the ids "0" to "n-1" under one shared title, so they differ by id alone. The
// temporary byte array lives until the end of the statement, and song() has copied its text by
// then.
QList<KugouSearchResultItem> songs(int n)
{
    QList<KugouSearchResultItem> out;
    for (int i = 0; i < n; ++i)
        out << R::mapSong(song(QByteArray::number(i).constData(), "S"));
    return out;
}

// Puts brackets around matched spans, so one list comparison covers both the cuts and the match
// flags. Two adjacent matches stay apart as "[oo]", "[oo]" instead of merging into "[oooo]".
QStringList spanTexts(const QList<KugouHighlightSpan> &spans)
{
    QStringList out;
    for (const auto &s : spans)
        out << (s.match ? QStringLiteral("[") + s.text + QStringLiteral("]") : s.text);
    return out;
}

} // namespace

// The search page's rules that need no widget: the highlight, the history, the mapping of
// records to rows, the composite sections, paging and the play queue.
class KugouSearchRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void highlight_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("spans");
        // The query is lower case but the span keeps the hint's own "Lo": matching ignores case,
        // and the shown text is never rewritten.
        QTest::newRow("prefix") << "Love Story" << "lo" << QStringList{"[Lo]", "ve Story"};
        // After a match the search goes on behind it. In "Loooo" the matches start at 1 and 3;
        // stepping by one character would also find one at 2.
        QTest::newRow("no overlap") << "Loooo" << "oo" << QStringList{"L", "[oo]", "[oo]"};
        // An empty query must give the whole hint as one plain span, not an empty list or a match
        // of length zero.
        QTest::newRow("empty query") << "Love" << "" << QStringList{"Love"};
        QTest::newRow("no match") << "Love" << "x" << QStringList{"Love"};
        // Positions come from the hint itself, so a text whose lower case is longer still fits.
        QTest::newRow("length-changing case") << QString::fromUtf8("İstanbul") << "stan" << QStringList{QString::fromUtf8("İ"), "[stan]", "bul"};
        QTest::newRow("cjk") << QString::fromUtf8("夏天的风") << QString::fromUtf8("天") << QStringList{QString::fromUtf8("夏"), QString::fromUtf8("[天]"), QString::fromUtf8("的风")};
    }
    void highlight()
    {
        QFETCH(QString, hint);
        QFETCH(QString, query);
        QFETCH(QStringList, spans);
        QCOMPARE(spanTexts(R::highlightText(hint, query)), spans);
    }

    // Stored parts trimmed, empty ones dropped, 20 kept; a case variant replaces the old entry
    // at the front; a 21st keyword pushes the oldest out.
    void history()
    {
        // History is stored as a single string with this control character between keywords, so
        // spaces inside a keyword survive.
        const QChar sep(0x0001);
        QCOMPARE(R::parseHistory(QStringLiteral("a") + sep + sep + QStringLiteral(" B ") + sep + QStringLiteral("   ")), QStringList({"a", "B"}));
        QStringList many;
        for (int i = 0; i < 25; ++i)
            many << QString::number(i);
        // From "0" to "24" the first 20 are kept, "0" to "19", because the front of the list is
        // the newest end.
        QCOMPARE(R::parseHistory(many.join(sep)).size(), qsizetype(20));
        QCOMPARE(R::parseHistory(QString()), QStringList());

        // The keyword is trimmed before it is compared, so "  LOVE " finds "love". The new
        // spelling wins and the size stays at two.
        QCOMPARE(R::pushHistory({"love", "晴天"}, QStringLiteral("  LOVE ")), QStringList({"LOVE", "晴天"}));
        // A blank keyword leaves the list as it was.
        QCOMPARE(R::pushHistory({"a"}, QStringLiteral("  ")), QStringList({"a"}));
        // Starts from a list already at its limit, "0" to "19". Pushing "new" gives "new", "0" to
        // "18", so the last entry checked below is "18".
        const QStringList full = R::parseHistory(many.join(sep));
        const QStringList pushed = R::pushHistory(full, QStringLiteral("new"));
        QCOMPARE(pushed.size(), qsizetype(20));
        QCOMPARE(pushed.first(), QStringLiteral("new"));
        QCOMPARE(pushed.last(), QStringLiteral("18"));
        QCOMPARE(R::joinHistory({"a", "b"}), QStringLiteral("a") + sep + QStringLiteral("b"));
    }

    // Titles, subtitles, badges and placeholder ids of the four kinds.
    void mapping()
    {
        // Whitespace counts as missing: the title falls back to "-" and the id to a placeholder
        // built from that title.
        const KugouSearchResultItem blank = R::mapSong(song("  ", "   "));
        QCOMPARE(blank.title, QStringLiteral("-"));
        QVERIFY(blank.id.startsWith(QStringLiteral("song_")));
        QCOMPARE(blank.id, R::mapSong(song("", "")).id);  // the same title gives the same id in every run
        // The hash is taken over the title after its fallback, "-", and not over the blanks that
        // came in. That is why "   " and "" end up with the same id.
        QCOMPARE(blank.id, QStringLiteral("song_") + QString::number(R::stableHash(QStringLiteral("-"))));
        QCOMPARE(blank.subtitle, QStringLiteral("歌曲 · 未知歌手"));

        KugouSong hires = song("s1", "Deep");
        hires.qualityLabel = QStringLiteral("hi-res");
        QCOMPARE(R::mapSong(hires).qualityLabel, QStringLiteral("Hi-Res"));

        // Filled by position, so a change to the order of the record's fields changes what this
        // case tests. The first field, the id, is empty to force an "album_" placeholder, and the
        // last is the song count.
        KugouSearchAlbum album{QString(), QStringLiteral("城市"), QStringLiteral(" Mira "), QString(), QString(), QString(), QString(), 12};
        const KugouSearchResultItem a = R::mapAlbum(album);
        QCOMPARE(a.subtitle, QStringLiteral("专辑 · Mira · 12首歌曲"));
        QVERIFY(a.id.startsWith(QStringLiteral("album_")));
        // A count of zero drops its whole segment together with the separator, so "0首歌曲" is not
        // shown.
        album.songCount = 0;
        QCOMPARE(R::mapAlbum(album).subtitle, QStringLiteral("专辑 · Mira"));

        // With a zero and a whitespace-only text, nothing is left to join and the subtitle is the
        // kind alone, without a trailing dot.
        const KugouSearchPlaylist playlist{QStringLiteral("p1"), QStringLiteral("歌单"), QString(), QString(), 0, QStringLiteral("  ")};
        QCOMPARE(R::mapPlaylist(playlist).subtitle, QStringLiteral("歌单"));
        const KugouSearchSinger singer{QStringLiteral("r1"), QStringLiteral("Ana"), QString(), QStringLiteral("长介绍"), QString()};
        QCOMPARE(R::mapSinger(singer).subtitle, QStringLiteral("歌手 · 长介绍"));
        // Pins only that equal input gives an equal colour; the colour itself may change without
        // failing here.
        QCOMPARE(R::coverStartColor(QStringLiteral("x")), R::coverStartColor(QStringLiteral("x")));
    }

    // Five results show without a more row; six show five and the more row; an empty kind adds nothing.
    void compositeSections()
    {
        QList<KugouSearchListItem> rows;
        R::appendCompositeSection(rows, QStringLiteral("more"), songs(5), T::song);
        QCOMPARE(rows.size(), qsizetype(5));
        rows.clear();
        // Six rows here are five results plus the more row, not six results. The check that the
        // last row has no result tells the two apart.
        R::appendCompositeSection(rows, R::moreLabel(T::song), songs(6), T::song);
        QCOMPARE(rows.size(), qsizetype(6));
        QVERIFY(!rows.last().result);
        QCOMPARE(rows.last().moreLabel, QStringLiteral("查看更多歌曲"));
        QCOMPARE(R::tabForType(*rows.last().moreType), KugouSearchTab::songs);
        // Appends to the rows already there, so an unchanged size of 6 shows that an empty kind
        // adds neither results nor a more row.
        R::appendCompositeSection(rows, QStringLiteral("x"), {}, T::album);
        QCOMPARE(rows.size(), qsizetype(6));
        const KugouSearchPageResult page = R::compositePage({}, {});
        QVERIFY(page.items.isEmpty() && !page.hasMore);
    }

    void paging_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("more");
        // With a known total the page number decides, at 20 per page: 2 x 20 = 40 is below 45, so
        // more follows, while 3 x 20 = 60 covers it.
        QTest::newRow("45, page 2") << 2 << 45 << 20 << true;
        QTest::newRow("45, page 3") << 3 << 45 << 5 << false;
        // A total of 0 means unknown, and the raw count decides: a full page of 20 suggests
        // another, and 19 ends the list.
        QTest::newRow("no total, 20 raw") << 1 << 0 << 20 << true;
        QTest::newRow("no total, 19 raw") << 2 << 0 << 19 << false;
    }
    void paging()
    {
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, raw);
        QFETCH(bool, more);
        QCOMPARE(R::tabPageHasMore(page, total, raw), more);
    }

    // The queue holds only song rows with an id; the index counts among them.
    void playQueue()
    {
        QList<KugouSearchListItem> rows;
        rows << KugouSearchListItem::ofResult(R::mapSong(song("a")));
        // Mapping gives this row a placeholder id, yet it must stay out of the queue, since the
        // song itself has no id to play.
        rows << KugouSearchListItem::ofResult(R::mapSong(song(" ")));
        rows << KugouSearchListItem::ofMore(T::song, QStringLiteral("m"));
        rows << KugouSearchListItem::ofResult(R::mapAlbum({}));
        rows << KugouSearchListItem::ofResult(R::mapSong(song("c")));
        // The tapped id is trimmed before the lookup. "c" is the fifth row but the second playable
        // song, so the start index is 1, not 4.
        const R::PlayQueue queue = R::playQueue(rows, song(" c "));
        QCOMPARE(queue.tracks.size(), qsizetype(2));
        QCOMPARE(queue.startIndex, 1);
        QCOMPARE(queue.tracks.at(1).id, QStringLiteral("c"));
        // A song that isn't among the rows still plays, as a queue of one, so the start index
        // points at a real track.
        const R::PlayQueue alone = R::playQueue({}, song("z"));
        QCOMPARE(alone.tracks.size(), qsizetype(1));
        QCOMPARE(alone.startIndex, 0);
    }

    // A song row prepares while the play is unconfirmed, when it is the current song or the song
    // last tapped while the player names no other Kugou song; it plays once the player confirms.
    void rowMarks_data()
    {
        QTest::addColumn<QString>("songId");
        QTest::addColumn<QString>("preparingId");
        QTest::addColumn<QString>("currentId");
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("match");
        QTest::addColumn<bool>("preparing");
        QTest::addColumn<bool>("playing");
        // The match flag is enough to mark a row; awaiting then chooses between the two marks,
        // which are never both set in this table.
        QTest::newRow("current, awaiting") << "a" << "" << "a" << true << true << true << false;
        QTest::newRow("current, confirmed") << "a" << "a" << "a" << false << true << false << true;
        // Without a match the row counts as tapped when its id equals the preparing id, and the
        // player must name either nothing or this same song. A different current id, as two rows
        // below, clears the mark.
        QTest::newRow("tapped, player names none") << "a" << "a" << "" << true << false << true << false;
        QTest::newRow("tapped, player names it") << "a" << "a" << "a" << true << false << true << false;
        QTest::newRow("tapped, player names another") << "a" << "a" << "b" << true << false << false << false;
        QTest::newRow("tapped, not awaiting") << "a" << "a" << "" << false << false << false << false;
        QTest::newRow("another row") << "c" << "a" << "" << true << false << false << false;
        // Empty ids equal each other, so without a guard a song lacking an id would light up. Even
        // a true match flag gives no mark here.
        QTest::newRow("blank id") << "" << "" << "" << true << true << false << false;
    }
    void rowMarks()
    {
        QFETCH(QString, songId);
        QFETCH(QString, preparingId);
        QFETCH(QString, currentId);
        QFETCH(bool, awaiting);
        QFETCH(bool, match);
        QFETCH(bool, preparing);
        QFETCH(bool, playing);
        const R::RowMarks marks = R::rowMarks(songId, preparingId, currentId, awaiting, match);
        QCOMPARE(marks.preparing, preparing);
        QCOMPARE(marks.playing, playing);
    }

    // The [PageData] line names ids, duplicates in the page and overlap with earlier pages.
    void pageDataLine()
    {
        // One row is already loaded and the page brings three, hence before=1 and after=4.
        // Repeated rows are counted, not removed: "b" is reported as song:bx2 and "a" as overlap.
        QList<KugouSearchListItem> before{KugouSearchListItem::ofResult(R::mapSong(song("a")))};
        KugouSearchPageResult page;
        page.items = {KugouSearchListItem::ofResult(R::mapSong(song("a"))), KugouSearchListItem::ofResult(R::mapSong(song("b"))),
                      KugouSearchListItem::ofResult(R::mapSong(song("b")))};
        // The total and the raw count are copied into the line as given, while returned=3 counts
        // the mapped items, so the log shows when the two differ.
        page.total = 45;
        page.rawReturned = 20;
        const QString line = R::pageDataLine(KugouSearchTab::songs, QStringLiteral("夏天"), QStringLiteral("rid"), 2, page, before, false, true);
        QCOMPARE(line, QStringLiteral("[KugouSearch][PageData] tab=歌曲, keyword=夏天, requestId=rid, page=2, requestedSize=20, rawReturned=20, "
                                      "returned=3, total=45, before=1, after=4, hasMore=true, ids=song:a|song:b|song:b, "
                                      "duplicatesInPage=song:bx2, overlapPreviousPages=song:a"));
    }

    // The exception prefix and outer spaces are cut off, a blank message gives way to the
    // fallback, and other text passes unchanged.
    void normalizeError()
    {
        QCOMPARE(R::normalizeError(QStringLiteral("HttpException: 网络错误 "), QStringLiteral("f")), QStringLiteral("网络错误"));
        QCOMPARE(R::normalizeError(QStringLiteral("  "), QStringLiteral("搜索失败，请稍后重试")), QStringLiteral("搜索失败，请稍后重试"));
        QCOMPARE(R::normalizeError(QStringLiteral("plain"), QStringLiteral("f")), QStringLiteral("plain"));
    }
};

// The .moc include has to stay below the class: a Q_OBJECT class defined in a .cpp file gets its
// meta-object code that way.
VH_TEST_CLASS(KugouSearchRulesTest)
#include "kugou_search_rules_test.moc"
