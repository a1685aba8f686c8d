/*
 * Checks how PlaybackMarks turns pending plays, player reports and the player's own state into the
 * mark on a song's row. The table writes events as short strings; marks() replays them in order
 * through apply() on fresh objects and then asks for a single mark. Each service has its own
 * rules, so the same events can give different marks for different sources. notifiesAndSettles()
 * covers what the table does not: the changed signal and the token of a settled play.
 */
#include "providers/playback_mark.h"
#include "providers/playback_marks.h"

#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Table columns and QFETCH carry their values in a QVariant, which needs these types registered as
// meta types.
Q_DECLARE_METATYPE(PlaybackMark)
Q_DECLARE_METATYPE(MarkSource)

namespace {

// A song as "id", or "|title|artist" for a row that names no id.
MarkSong songOf(const QString &text)
{
    // value() gives an empty string past the end, so "a" has only an id, "a|A" an id and a title,
    // and "|" nothing at all.
    const QStringList parts = text.split(u'|');
    return {parts.value(0), parts.value(1), parts.value(2)};
}

} // namespace

// Every service's marks from one table: the device control's plays ("start", "restore"), the
// player's pushed reports ("preparing", "playing", "unplayable", "failed",
// "stopped"), what the player shows when a list asks ("shows", "plays", "awaits"), and a list
// that marks only the song playing ("browses").
class PlaybackMarksTest : public QObject {
    Q_OBJECT

    static void apply(PlaybackMarks &marks, MarkSource source, MarkPlayer &player, const QString &event)
    {
        // Words are split at spaces, so an id or title in the table cannot contain one. A missing
        // word reads as empty, which is how "failed" names no song.
        const QStringList words = event.split(u' ');
        const QString &verb = words.at(0);
        const QString a = words.value(1);
        // A new play gets the pending token plus one, or 1 if nothing is pending. Further down,
        // "shows" with a leading bar must be tested before plain "shows": the first matches by
        // title through isShown, the second sets the player's song id, and one row may use both.
        if (verb == u"start")
            marks.playStarted(source, {songOf(a).songId, songOf(a).title, songOf(a).artist, int(marks.pending(source) ? marks.pending(source)->token + 1 : 1)});
        else if (verb == u"restore")
            marks.setPending(source, a.isEmpty() ? std::nullopt : std::optional<MarkPending>(MarkPending{a, {}, {}, 0}));
        else if (verb == u"preparing")
            marks.reportPreparing(source, a);
        else if (verb == u"playing")
            marks.reportPlaying(source, a);
        else if (verb == u"unplayable")
            marks.reportUnplayable(source, a, words.value(2));
        else if (verb == u"failed")
            marks.reportFailed(source, a);
        else if (verb == u"stopped")
            marks.reportStopped(source);
        else if (verb == u"shows" && a.startsWith(u'|'))
            player.isShown = [title = songOf(a).title](const MarkSong &song) { return song.title == title; };
        else if (verb == u"shows")
            player.songId = a;
        else if (verb == u"plays")
            player.playing = true;
        else if (verb == u"awaits")
            player.awaiting = true;
        else
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }

private Q_SLOTS:
    void marks_data()
    {
        QTest::addColumn<MarkSource>("source");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("song");
        QTest::addColumn<PlaybackMark>("expected");
        using S = MarkSource;
        using M = PlaybackMark;
        using L = QStringList;

        // Kugou: the tapped song prepares while the player has not confirmed it.
        QTest::newRow("kugou tapped, unconfirmed") << S::kugou << L{"start a", "awaits"} << "a" << M::preparing;
        // While the play is awaited, the player may name the tapped song or none at all; naming
        // another song, as in the next row, ends the preparing mark.
        QTest::newRow("kugou tapped, player names it") << S::kugou << L{"start a", "awaits", "shows a"} << "a" << M::preparing;
        QTest::newRow("kugou tapped, player names another") << S::kugou << L{"start a", "awaits", "shows b"} << "a" << M::idle;
        // For Kugou a pending play is not enough without an awaiting player, whereas the same
        // single event makes a NetEase row prepare.
        QTest::newRow("kugou tapped, nothing awaited") << S::kugou << L{"start a"} << "a" << M::idle;
        QTest::newRow("kugou superseded tap") << S::kugou << L{"start a", "start b", "awaits"} << "a" << M::idle;
        // "restore" replaces the pending b with a, as after a tap that failed.
        QTest::newRow("kugou failed tap restores the one before") << S::kugou << L{"start a", "start b", "restore a", "awaits"} << "a"
                                                                 << M::preparing;
        QTest::newRow("kugou shown song prepares while awaited") << S::kugou << L{"awaits", "shows |A|x"} << "a|A" << M::preparing;
        // There is no "plays" event here: Kugou's playing mark needs the song to be shown and
        // nothing awaited, and does not look at the playing flag.
        QTest::newRow("kugou shown song plays once confirmed, paused or not") << S::kugou << L{"start a", "shows |A|x"} << "a|A"
                                                                              << M::playing;
        QTest::newRow("kugou row without id plays") << S::kugou << L{"shows |A|x"} << "|A" << M::playing;
        // The same row without "awaits" is marked as playing, so waiting takes the mark away and
        // puts no other in its place.
        QTest::newRow("kugou row without id never prepares") << S::kugou << L{"awaits", "shows |A|x"} << "|A" << M::idle;
        // The same report marks an Apple Music row as unplayable.
        QTest::newRow("kugou ignores unplayable reports") << S::kugou << L{"unplayable a", "shows |A|x"} << "a|A" << M::playing;
        // Kugou's browsing lists: the song shown plays at once, and a tap prepares nothing.
        QTest::newRow("kugou browsing, shown song plays while awaited") << S::kugou << L{"browses", "awaits", "shows |A|x"} << "a|A"
                                                                        << M::playing;
        QTest::newRow("kugou browsing, tapped and shown while awaited") << S::kugou << L{"browses", "start a", "awaits", "shows |A|x"}
                                                                        << "a|A" << M::playing;
        // In an ordinary list the same tap and wait give preparing, as in the first Kugou row.
        QTest::newRow("kugou browsing, tapped song unconfirmed") << S::kugou << L{"browses", "start a", "awaits"} << "a" << M::idle;
        QTest::newRow("kugou browsing, row without id while awaited") << S::kugou << L{"browses", "awaits", "shows |A|x"} << "|A"
                                                                      << M::playing;
        QTest::newRow("kugou browsing, another song shown") << S::kugou << L{"browses", "start a", "awaits", "shows |B|x"} << "a|A"
                                                            << M::idle;

        // NetEase: the pending play prepares until the player plays its song.
        QTest::newRow("netease pending") << S::netease << L{"start a"} << "a" << M::preparing;
        // Showing the song is not enough to end the pending play; the player must also be playing
        // it, as in the next row.
        QTest::newRow("netease pending, player paused on it") << S::netease << L{"start a", "shows a"} << "a" << M::preparing;
        QTest::newRow("netease pending, player plays it") << S::netease << L{"start a", "shows a", "plays"} << "a" << M::playing;
        // As long as a is pending, b gets no playing mark even though the player is playing it.
        QTest::newRow("netease pending holds another playing song") << S::netease << L{"start a", "shows b", "plays"} << "b" << M::idle;
        QTest::newRow("netease playing, nothing pending") << S::netease << L{"shows b", "plays"} << "b" << M::playing;
        // Once the player has an id, the title is not consulted. The next row has no player id, so
        // there the title decides.
        QTest::newRow("netease player id wins over title") << S::netease << L{"shows b", "shows |A|x", "plays"} << "a|A" << M::idle;
        QTest::newRow("netease by title without id") << S::netease << L{"shows |A|x", "plays"} << "a|A" << M::playing;
        // Title and artist are compared without regard to case, and both must agree: the next row
        // fails on the artist alone.
        QTest::newRow("netease pending by title, any case") << S::netease << L{"start z|Song|Ann"} << "|song|ANN" << M::preparing;
        QTest::newRow("netease pending by title, other artist") << S::netease << L{"start z|Song|Ann"} << "|Song|Bo" << M::idle;
        // All three parts of this song are empty, and an empty title must not match a pending
        // play.
        QTest::newRow("netease pending by title, blank title") << S::netease << L{"start z|Song|Ann"} << "|" << M::idle;

        // Apple Music: the player's reports, and the songs it cannot play.
        QTest::newRow("apple preparing") << S::apple << L{"preparing a"} << "a" << M::preparing;
        QTest::newRow("apple playing") << S::apple << L{"preparing a", "playing a"} << "a" << M::playing;
        // Apple Music goes by the reports alone; neither the id the player shows nor its playing
        // flag can mark b.
        QTest::newRow("apple plays what it reported, whatever is shown") << S::apple << L{"playing a", "shows b", "plays"} << "b"
                                                                         << M::idle;
        // The second id is the song the player moves on to, so a becomes unplayable and b starts
        // preparing.
        QTest::newRow("apple unplayable") << S::apple << L{"preparing a", "unplayable a b"} << "a" << M::unplayable;
        QTest::newRow("apple unplayable moves on") << S::apple << L{"preparing a", "unplayable a b"} << "b" << M::preparing;
        // A playing report takes the song off the unplayable ones, while "stopped" further down
        // leaves it there.
        QTest::newRow("apple playing again clears unplayable") << S::apple << L{"unplayable a", "playing a"} << "a" << M::playing;
        // A failure that names no song clears the one preparing; a failure of b, in the next row,
        // leaves a alone.
        QTest::newRow("apple failed without song") << S::apple << L{"preparing a", "failed"} << "a" << M::idle;
        QTest::newRow("apple failed of another song") << S::apple << L{"preparing a", "failed b"} << "a" << M::preparing;
        QTest::newRow("apple stopped") << S::apple << L{"playing a", "stopped"} << "a" << M::idle;
        QTest::newRow("apple stopped keeps unplayable") << S::apple << L{"unplayable a", "stopped"} << "a" << M::unplayable;
        // Both the report and the row have an empty id, and two empty ids must not count as a
        // match.
        QTest::newRow("apple blank id") << S::apple << L{"playing"} << "" << M::idle;

        // Sources stay apart.
        QTest::newRow("another service's play") << S::netease << L{"apple: playing a", "kugou: start a"} << "a" << M::idle;
    }
    void marks()
    {
        QFETCH(MarkSource, source);
        QFETCH(QStringList, events);
        QFETCH(QString, song);
        QFETCH(PlaybackMark, expected);
        PlaybackMarks marks;
        MarkPlayer player;
        // Takes the player events of prefixed entries, so another service never touches the player
        // whose mark is asked for.
        MarkPlayer elsewhere;
        MarkList list = MarkList::every;
        for (const QString &event : events) {
            // This event changes the list and not the marks, so it works wherever it stands in the
            // row. Both prefixes below are seven characters long, hence mid(7).
            if (event == u"browses")
                list = MarkList::playingOnly;
            else if (event.startsWith(u"apple: "))
                apply(marks, MarkSource::apple, elsewhere, event.mid(7));
            else if (event.startsWith(u"kugou: "))
                apply(marks, MarkSource::kugou, elsewhere, event.mid(7));
            else
                apply(marks, source, player, event);
        }
        QCOMPARE(marks.markOf(source, songOf(song), player, list), expected);
    }

    // A list learns which rows to repaint, and which pending play the playing mark settles.
    void notifiesAndSettles()
    {
        PlaybackMarks marks;
        QSignalSpy spy(&marks, &PlaybackMarks::changed);
        marks.playStarted(MarkSource::netease, {"a", {}, {}, 7});
        marks.playStarted(MarkSource::netease, {"b", {}, {}, 8});
        QCOMPARE(spy.size(), 2);
        // The second signal names both songs, since a loses its mark when b takes over as the
        // pending play.
        QCOMPARE(spy.at(1).at(1).value<QSet<QString>>(), (QSet<QString>{"a", "b"}));
        MarkPlayer player;
        player.songId = "b";
        player.playing = true;
        // The player is playing b, which is pending with token 8, so this mark settles that play.
        // Asking about a with the same player settles nothing.
        QCOMPARE(marks.decide(MarkSource::netease, songOf("b"), player).settledToken, std::optional<int>(8));
        QCOMPARE(marks.decide(MarkSource::netease, songOf("a"), player).settledToken, std::nullopt);
        QCOMPARE(spy.last().at(0).value<MarkSource>(), MarkSource::netease);
    }
};

VH_TEST_CLASS(PlaybackMarksTest)
#include "playback_marks_test.moc"
