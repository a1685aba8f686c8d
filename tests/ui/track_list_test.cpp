/*
 * Exercises the paged track list, its row delegate and its row painter without a real page source
 * or music files. Paging tests hand the model a gate that holds back each read until the test
 * answers it, so the order of answers is under control and the event loop must run before results
 * are checked. Tap tests send hand-made mouse events straight to the delegate and compare the text
 * recorded from its signals. Painter tests ask which part lies at a point, or paint into a black
 * image and inspect single pixels or count matching ones.
 */
#include "kit/theme/theme_palette.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_delegate.h"
#include "kit/widgets/music/track_row_painter.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QConcatenateTablesProxyModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QListView>

namespace {

// The id drives the path, title and id field, so a row can be recognised by number. Album and
// format stay unset when empty, which lets tests reach the fallback subtitle and the row without
// badges.
MusicModel track(int id, const QString &album = QString(), const QString &format = QString())
{
    MusicModel::Builder b(QStringLiteral("t%1").arg(id), QStringLiteral("/m/%1.flac").arg(id));
    b.set(MusicModel::Text::title, QStringLiteral("Track %1").arg(id));
    b.set(MusicModel::Int::id, id);
    if (!album.isEmpty())
        b.set(MusicModel::Text::album, album);
    if (!format.isEmpty())
        b.set(MusicModel::Text::format, format);
    return b.build();
}

// Ids run from `from` to `from + count - 1`: tracks(200, 37) ends at id 236.
QList<MusicModel> tracks(int from, int count)
{
    QList<MusicModel> out;
    for (int i = 0; i < count; ++i)
        out.append(track(from + i));
    return out;
}

// One read of the page source, waiting for its answer.
class PendingPage : public QObject {
    Q_OBJECT
public:
    int page = 0;
    // Empty until answer() fills it, which must happen before answered() is emitted.
    std::optional<TrackListModel::Page> reply;
Q_SIGNALS:
    void answered();
};

// A page source whose answers wait until the test lets them through, in any order.
class PageGate : public QObject {
public:
    // Page numbers in the order they were requested, repeats included, so a retry or reload shows
    // up as another entry.
    QList<int> asked;
    // Goes up only once a read has resumed with its answer. It lets a test wait for an answer that
    // leaves no trace in the model.
    int answeredReads = 0;

    // Calling the returned function runs it at once up to the co_await, so `asked` and the waiting
    // list are up to date when the call returns. The captured `this` lives in the closure, not in
    // the coroutine frame, so both the closure and the gate must outlive a suspended read.
    TrackListModel::PageSource source()
    {
        return [this](int page) -> QCoro::Task<TrackListModel::Page> {
            asked.append(page);
            auto *pending = new PendingPage;
            pending->page = page;
            m_waiting.append(pending);
            co_await qCoro(pending, &PendingPage::answered);
            // The reply is moved out before the object is given up. It is dereferenced unchecked,
            // relying on answer() having set it.
            TrackListModel::Page reply = std::move(*pending->reply);
            // Deletion waits for the event loop, so the sender is not destroyed while its own
            // signal may still be on the stack.
            pending->deleteLater();
            ++answeredReads;
            co_return reply;
        };
    }
    // Answers the oldest waiting read of the page.
    bool answer(int page, TrackListModel::Page reply)
    {
        // New reads are appended, so scanning from the front finds the oldest one when the same
        // page was asked twice.
        for (qsizetype i = 0; i < m_waiting.size(); ++i) {
            PendingPage *pending = m_waiting.at(i);
            if (pending->page != page)
                continue;
            // Taken off the list before the signal goes out, so one read cannot be answered twice,
            // even if resuming leads to new requests.
            m_waiting.removeAt(i);
            pending->reply = std::move(reply);
            Q_EMIT pending->answered();
            return true;
        }
        // False means no read of that page is waiting. Tests wrap the call in QVERIFY, which
        // thereby also proves that the model had asked.
        return false;
    }
    qsizetype waiting() const { return m_waiting.size(); }

private:
    // Oldest first. The coroutine that created an entry disposes of it after resuming; the list
    // does not own it.
    QList<PendingPage *> m_waiting;
};

// A successful reply that does not say whether more follows, so the model has to judge by the
// number of rows.
TrackListModel::Page page(int from, int count) { return {true, tracks(from, count), std::nullopt}; }

// A pixel counts when red, green and blue each differ from the accent by less than 24. This
// accepts slight blending from smoothed text but not edges that have mostly faded into the
// background.
int accentPixels(const QImage &image)
{
    const QColor accent = musicAccentColor();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - accent.red()) < 24 && std::abs(c.green() - accent.green()) < 24
                 && std::abs(c.blue() - accent.blue()) < 24;
        }
    return n;
}

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which supply the rows for
// the slot of the same name. Q_OBJECT classes defined in a .cpp need the .moc include at the end
// of it.
class TrackListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The view pages through the model: a full page offers more, a read runs alone, a short page
    // ends the list; a failed page keeps the rows and offers nothing until a retry asks it again.
    void viewPagesThroughTheModel()
    {
        // Declared before the model, so it is destroyed after it; the page source points back into
        // the gate.
        PageGate gate;
        TrackListModel model;
        QVERIFY(!model.canFetchMore({}));
        model.setPageSource(gate.source());
        QListView view;
        // The viewport is far shorter than 200 rows, so the last row stays out of sight and the
        // view does not ask for page 1 before the scroll.
        view.resize(320, 400);
        view.setModel(&model);
        view.show();
        bool firstDone = false;
        QCoro::connect(model.loadFirst(), &model, [&] { firstDone = true; });
        // The first read is still held by the gate, and a model with a read under way must not
        // offer another.
        QVERIFY(!model.canFetchMore({}));
        QVERIFY(gate.answer(0, page(0, 200)));
        QTRY_VERIFY(firstDone);
        QCOMPARE(model.rowCount(), 200);
        QVERIFY(model.canFetchMore({}));

        view.scrollToBottom();
        // Nothing calls fetchMore here: the view does so itself when it reaches the end, which is
        // why the check has to wait.
        QTRY_COMPARE(gate.asked, (QList<int>{0, 1}));
        QVERIFY(!model.canFetchMore({}));
        // A direct call during the running read must be ignored, so the count of requests stays at
        // 2.
        model.fetchMore({});
        QCOMPARE(gate.asked.size(), qsizetype(2));
        // The leading false marks the read as failed, unlike an empty but successful page.
        QVERIFY(gate.answer(1, TrackListModel::Page{false, {}, std::nullopt}));
        QTRY_VERIFY(model.pageFailed());
        QCOMPARE(model.rowCount(), 200);
        // Offering more here would let a view resting at the bottom repeat the failing request
        // over and over.
        QVERIFY(!model.canFetchMore({}));

        model.retry();
        // Page 1 is asked again, not page 2, since the failed read did not advance the list. The
        // request is made within retry(), so no waiting is needed.
        QCOMPARE(gate.asked, (QList<int>{0, 1, 1}));
        // 37 rows are fewer than the 200 that counted as a full page, so the list ends at 200 + 37
        // = 237.
        QVERIFY(gate.answer(1, page(200, 37)));
        QTRY_COMPARE(model.rowCount(), 237);
        QCOMPARE(model.songAt(236)->id(), std::optional<qint64>(236));
        QVERIFY(!model.canFetchMore({}));
        view.scrollToBottom();
        QCOMPARE(gate.asked.size(), qsizetype(3));
    }

    // A reload starts over from the first page; the answer of the read it replaced changes nothing.
    // A source that says more pages follow is taken at its word, whatever the page's length.
    void reloadDropsTheOlderAnswer()
    {
        PageGate gate;
        TrackListModel model;
        // With a page size of 10, the 4 rows answered below would end the list by length alone;
        // only the explicit true keeps it open.
        model.setPageSource(gate.source(), 10);
        QCoro::connect(model.loadFirst(), &model, [] {});
        QVERIFY(gate.answer(0, TrackListModel::Page{true, tracks(0, 4), true}));
        QTRY_VERIFY(model.canFetchMore({}));
        model.fetchMore({});
        // Page 1 is still unanswered when the reload begins, and the reload asks for page 0
        // without waiting for it.
        QCoro::connect(model.loadFirst(), &model, [] {});
        QCOMPARE(gate.asked, (QList<int>{0, 1, 0}));
        QVERIFY(gate.answer(0, TrackListModel::Page{true, tracks(50, 3), false}));
        QTRY_COMPARE(model.rowCount(), 3);
        // The outdated answer is a full page of 10. If it were accepted, the list would grow to 13
        // rows and offer more again.
        QVERIFY(gate.answer(1, page(100, 10)));
        // Waiting on the gate matters: the model is expected not to change, so checking its 3 rows
        // at once would pass before the old answer had arrived.
        QTRY_COMPARE(gate.answeredReads, 3);
        QCOMPARE(model.rowCount(), 3);
        // The late answer must not disturb the loader's state either: it stays loaded, with no
        // request active.
        QVERIFY(model.loader().hasLoaded() && !model.loader().hasActiveRequest());
        QCOMPARE(model.songAt(0)->id(), std::optional<qint64>(50));
        QVERIFY(!model.canFetchMore({}));
    }

    // What the rows show: the subtitle with its fallback, the badge in lower case, busy over
    // playing, and a row whose record is away answers only that it is not at hand.
    void rolesDescribeTheRow()
    {
        TrackListModel model;
        // Only the first song has an album and a format; the other two reach the fallbacks.
        model.setSongs({track(1, QStringLiteral("Blue"), QStringLiteral("FLAC")), track(2), track(3)});
        // Songs 1 and 2 both count as playing, and song 1 is made busy as well, so row 0 shows
        // which mark wins and row 1 shows the plain playing mark.
        model.setPlayingCheck([](const MusicModel &song) { return song.id() == 1 || song.id() == 2; });
        model.setBusyIdentity(model.songAt(0)->playbackIdentity());
        const auto at = [&](int row, int role) { return model.data(model.index(row), role); };
        QCOMPARE(at(0, TrackListModel::SubtitleRole).toString(), QStringLiteral("Blue"));
        QCOMPARE(at(1, TrackListModel::SubtitleRole).toString(), QStringLiteral("未知专辑"));
        // Changing the subtitle kind takes effect on rows already in the model; row 1 now falls
        // back for its missing artist instead of its album.
        model.setSubtitle(TrackListModel::Subtitle::artist);
        QCOMPARE(at(1, TrackListModel::SubtitleRole).toString(), QStringLiteral("未知艺术家"));
        QCOMPARE(at(0, TrackListModel::QualityBadgesRole).toStringList(), QStringList{QStringLiteral("flac")});
        QVERIFY(at(1, TrackListModel::QualityBadgesRole).toStringList().isEmpty());
        QCOMPARE(at(0, TrackListModel::MarkRole).toInt(), int(TrackMark::busy));
        QCOMPARE(at(1, TrackListModel::MarkRole).toInt(), int(TrackMark::playing));
        QCOMPARE(at(2, TrackListModel::MarkRole).toInt(), int(TrackMark::none));
        // Positions count from 1, so row 2 answers 3.
        QCOMPARE(at(2, TrackListModel::PositionRole).toInt(), 3);

        // Drops the record but keeps the row: the next song is still found at row 2, not moved up
        // to row 1.
        model.dropRows(1, 1);
        QCOMPARE(at(1, TrackListModel::AvailabilityRole), QVariant(false));
        QVERIFY(!at(1, TrackListModel::TitleRole).isValid() && !at(1, TrackListModel::MarkRole).isValid());
        QCOMPARE(at(2, TrackListModel::AvailabilityRole), QVariant(true));
        // Row 3 does not exist, so the answer is invalid. That differs from the false of a row
        // that exists without its record.
        QVERIFY(!at(3, TrackListModel::AvailabilityRole).isValid());
    }

    // Taps name the track's row past the list's own rows before and after the tracks, which take
    // none; the shared song row counts a tap only when it is pressed and released on one part.
    void tapsNameTheTrackRow()
    {
        TrackListModel songs;
        songs.setSongs(tracks(0, 3));
        // In the joined model rows 0 and 1 are leading, 2 to 4 are the tracks and 5 is the footer.
        QStandardItemModel leading(2, 1), footer(1, 1);
        QConcatenateTablesProxyModel rows;
        rows.addSourceModel(&leading);
        rows.addSourceModel(&songs);
        rows.addSourceModel(&footer);
        TrackRowDelegate indexed{TrackRowPainter(TrackRowPainter::Style::indexed)};
        // One height for each leading row, in order; the trailing height serves the footer. The
        // tracks keep the look's own 60.
        indexed.setLeadingHeights({120, 52});
        indexed.setTrailingHeight(44);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 60);
        QList<int> heights;
        for (int row = 0; row < rows.rowCount(); ++row)
            heights.append(indexed.sizeHint(option, rows.index(row, 0)).height());
        QCOMPARE(heights, (QList<int>{120, 52, 60, 60, 60, 44}));

        QStringList taps;
        // Each signal becomes a short text with its row, so one list comparison checks kind, row
        // and order, and also that nothing extra was sent.
        auto record = [&taps](TrackRowDelegate &d) {
            connect(&d, &TrackRowDelegate::tapped, &d, [&taps](int row) { taps << QStringLiteral("tap %1").arg(row); });
            connect(&d, &TrackRowDelegate::moreTapped, &d, [&taps](int row) { taps << QStringLiteral("more %1").arg(row); });
            connect(&d, &TrackRowDelegate::favoriteTapped, &d, [&taps](int row) { taps << QStringLiteral("heart %1").arg(row); });
        };
        // Press and release may lie at different points but go to the same row. `option` is
        // captured by reference, so changing its rect later affects the following clicks.
        auto click = [&](TrackRowDelegate &d, QAbstractItemModel &model, int row, QPoint press, QPoint release,
                         Qt::MouseButton button = Qt::LeftButton) {
            QMouseEvent down(QEvent::MouseButtonPress, press, press, button, button, {});
            QMouseEvent up(QEvent::MouseButtonRelease, release, release, button, {}, {});
            d.editorEvent(&down, &model, option, model.index(row, 0));
            d.editorEvent(&up, &model, option, model.index(row, 0));
        };
        record(indexed);
        // Row 3 of the joined model is track 1, as the two leading rows are subtracted: 3 - 2 = 1.
        click(indexed, rows, 3, {100, 30}, {100, 30});
        click(indexed, rows, 4, {375, 30}, {375, 30});
        // A right click means "more" wherever it lands on the row; x = 100 is on the title, not on
        // the button.
        click(indexed, rows, 2, {100, 30}, {100, 30}, Qt::RightButton);
        // Clicks on leading row 0 and footer row 5 must add nothing to the record.
        click(indexed, rows, 0, {100, 30}, {100, 30});
        click(indexed, rows, 5, {100, 30}, {100, 30});
        QCOMPARE(taps, (QStringList{QStringLiteral("tap 1"), QStringLiteral("more 2"), QStringLiteral("more 0")}));

        taps.clear();
        TrackRowDelegate cover{TrackRowPainter(TrackRowPainter::Style::cover)};
        cover.setShowFavorite(true);
        record(cover);
        option.rect = QRect(0, 0, 400, TrackRowPainter::kCoverHeight);
        click(cover, songs, 2, {340, 30}, {340, 30});
        // Pressed on the row but released on the "more" button, so it counts as neither.
        click(cover, songs, 1, {100, 30}, {385, 30});
        click(cover, songs, 0, {100, 30}, {100, 30});
        QCOMPARE(taps, (QStringList{QStringLiteral("heart 2"), QStringLiteral("tap 0")}));

        // Taken at the release alone: the press stays the view's, a right-button release is the
        // row's more, and a release past the tracks names the footer.
        taps.clear();
        QConcatenateTablesProxyModel withFooter;
        withFooter.addSourceModel(&songs);
        // No leading rows this time: rows 0 to 2 are the tracks and row 3 is the footer.
        withFooter.addSourceModel(&footer);
        TrackRowDelegate released{TrackRowPainter(TrackRowPainter::Style::cover)};
        released.setTapsOnRelease(true);
        record(released);
        connect(&released, &TrackRowDelegate::footerTapped, &released, [&taps] { taps << QStringLiteral("footer"); });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 30), QPointF(100, 30), Qt::LeftButton, Qt::LeftButton, {});
        // Returning false leaves the press to the view, so its own press handling still runs.
        QVERIFY(!released.editorEvent(&press, &withFooter, option, withFooter.index(0, 0)));
        // Only the release point decides: ending at x = 100 is a tap though the press was on
        // "more", and the next click is the reverse.
        click(released, withFooter, 0, {385, 30}, {100, 30});
        click(released, withFooter, 1, {100, 30}, {385, 30});
        click(released, withFooter, 2, {100, 30}, {100, 30}, Qt::RightButton);
        click(released, withFooter, 3, {100, 30}, {100, 30});
        QCOMPARE(taps, (QStringList{QStringLiteral("tap 0"), QStringLiteral("more 1"), QStringLiteral("more 2"), QStringLiteral("footer")}));
    }

    // Each look puts its buttons at the trailing end, mirrored in a right-to-left list.
    void partsFollowTheDirection_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("favorite");
        // Points are given in a row 400 wide, so x mirrors to 399 - x: 385 becomes 14, 340 becomes
        // 59 and 375 becomes 24.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("part");
        using S = TrackRowPainter::Style;
        using P = TrackRowPainter::Part;
        QTest::newRow("cover more") << int(S::cover) << false << false << 385 << int(P::more);
        QTest::newRow("cover heart") << int(S::cover) << false << true << 340 << int(P::favorite);
        // Without the heart its place belongs to the row, so a click there is an ordinary tap.
        QTest::newRow("cover no heart") << int(S::cover) << false << false << 340 << int(P::row);
        QTest::newRow("cover more rtl") << int(S::cover) << true << true << 14 << int(P::more);
        QTest::newRow("cover heart rtl") << int(S::cover) << true << true << 59 << int(P::favorite);
        QTest::newRow("indexed more") << int(S::indexed) << false << false << 375 << int(P::more);
        QTest::newRow("indexed more rtl") << int(S::indexed) << true << false << 24 << int(P::more);
        QTest::newRow("indexed title") << int(S::indexed) << false << false << 100 << int(P::row);
        QTest::newRow("history close") << int(S::history) << false << false << 390 << int(P::close);
        QTest::newRow("history close rtl") << int(S::history) << true << false << 10 << int(P::close);
        QTest::newRow("history keyword rtl") << int(S::history) << true << false << 390 << int(P::row);
        // The cdTrack look has no button at its end, so even x = 390 is part of the row.
        QTest::newRow("cd end") << int(S::cdTrack) << false << false << 390 << int(P::row);
    }
    void partsFollowTheDirection()
    {
        QFETCH(int, style);
        QFETCH(bool, rtl);
        QFETCH(bool, favorite);
        QFETCH(int, x);
        QFETCH(int, part);
        const TrackRowPainter painter{TrackRowPainter::Style(style)};
        const QRect row(0, 0, 400, painter.rowHeight());
        QCOMPARE(int(painter.partAt(row, rtl ? Qt::RightToLeft : Qt::LeftToRight, favorite, QPoint(x, row.height() / 2))), part);
        // A point 5 pixels below the row belongs to no part, whatever its x.
        QCOMPARE(int(painter.partAt(row, Qt::LeftToRight, favorite, QPoint(x, row.height() + 5))), int(TrackRowPainter::Part::none));
    }

    // The marked song's title takes the accent colour in the looks that mark it; the album rows
    // mark only the song that plays, not the one being started.
    void marksTintTheTitle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("mark");
        QTest::addColumn<bool>("tinted");
        using S = TrackRowPainter::Style;
        QTest::newRow("cover playing") << int(S::cover) << int(TrackMark::playing) << true;
        QTest::newRow("cover busy") << int(S::cover) << int(TrackMark::busy) << true;
        QTest::newRow("indexed playing") << int(S::indexed) << int(TrackMark::playing) << true;
        // The one untinted case: this look ignores busy, while the other two tint the title for
        // both marks.
        QTest::newRow("indexed busy") << int(S::indexed) << int(TrackMark::busy) << false;
        QTest::newRow("cd playing") << int(S::cdTrack) << int(TrackMark::playing) << true;
        QTest::newRow("cd busy") << int(S::cdTrack) << int(TrackMark::busy) << true;
    }
    void marksTintTheTitle()
    {
        QFETCH(int, style);
        QFETCH(int, mark);
        QFETCH(bool, tinted);
        const TrackRowPainter painter{TrackRowPainter::Style(style)};
        RowPaintContext context;
        context.rect = QRect(0, 0, 400, painter.rowHeight());
        context.palette = ThemePalette::forTheme(AppTheme::dark);
        context.style = context.palette.listRowStyle();
        TrackRow row;
        // Wide letters give the title plenty of solid pixels, so a tinted one clears the threshold
        // below.
        row.title = QStringLiteral("WWWWWWWWWWWW");
        row.subtitle = QStringLiteral("Artist");
        row.position = 7;
        QImage cover(8, 8, QImage::Format_ARGB32);
        cover.fill(Qt::black);
        row.cover = cover;
        // Paints onto a fresh black image each time, so the count for one mark is not carried into
        // the next.
        auto paint = [&](TrackMark m) {
            QImage image(context.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter p(&image);
            row.mark = m;
            painter.paint(p, context, row);
            return accentPixels(image);
        };
        // The baseline must be zero; otherwise accent pixels from elsewhere in the row could pass
        // for a tinted title.
        QCOMPARE(paint(TrackMark::none), 0);
        QCOMPARE(paint(TrackMark(mark)) > 40, tinted);
    }

    // A service's own look: the mark stands in the rank column of a chart row and over the cover
    // otherwise, both mirrored right to left with the "more" box at the trailing end.
    void serviceLookPlacesTheMark_data()
    {
        // Rank 0 means a row without a rank column; a rank above 0 makes it a chart row.
        QTest::addColumn<int>("rank");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("cover") << 0 << false;
        QTest::newRow("cover rtl") << 0 << true;
        QTest::newRow("ranked") << 2 << false;
        QTest::newRow("ranked rtl") << 2 << true;
    }
    void serviceLookPlacesTheMark()
    {
        QFETCH(int, rank);
        QFETCH(bool, rtl);
        TrackRowLook look;
        // Two pure, distinct colours let an exact match tell which of the two bar colours was
        // painted.
        look.bars = QColor(0, 255, 0);
        look.rankBars = QColor(0, 0, 255);
        look.placeholder = QColor(40, 40, 40);
        look.scrim = QColor(0, 0, 0, 100);
        const TrackRowPainter painter(look);
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QRect rect(0, 0, 400, look.height);
        // The button is probed at x = 385, or at its mirror image 399 - 385 = 14.
        QCOMPARE(int(painter.partAt(rect, direction, false, QPoint(rtl ? 14 : 385, 25))), int(TrackRowPainter::Part::more));
        QCOMPARE(int(painter.partAt(rect, direction, false, QPoint(200, 25))), int(TrackRowPainter::Part::row));

        RowPaintContext context;
        context.rect = rect;
        context.direction = direction;
        TrackRow row;
        row.title = QStringLiteral("Song");
        row.position = rank;
        row.mark = TrackMark::playing;
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&image);
            painter.paint(p, context, row);
        }
        // The leading band of the row: the rank column of a chart row, else the cover.
        const int band = rank > 0 ? look.rankColumn : look.cover;
        // Counts exact matches in a band at one edge. `leading != rtl` picks the left edge for
        // leading in ltr and trailing in rtl, and the right edge for the other two cases.
        const auto count = [&](const QColor &colour, bool leading) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < band; ++x)
                    n += image.pixelColor(leading != rtl ? x : image.width() - 1 - x, y) == colour;
            return n;
        };
        const QColor shown = rank > 0 ? look.rankBars : look.bars;
        QVERIFY(count(shown, true) > 10);
        // The trailing band must hold none of the colour, which shows that the mark moved with the
        // direction and was not painted at both ends.
        QCOMPARE(count(shown, false), 0);
        QCOMPARE(count(rank > 0 ? look.bars : look.rankBars, true), 0);
    }

    // A tile row takes its cover from the list's source at the painted size, mirrored right to
    // left; a row of another kind than the look's "more" kind shows the open icon instead; a
    // delegate that takes no taps leaves every click to its view; plain titles are track rows.
    void tileRowsTakeTheirPartsFromTheList_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("ltr") << false;
        QTest::newRow("rtl") << true;
    }
    void tileRowsTakeTheirPartsFromTheList()
    {
        QFETCH(bool, rtl);
        QStandardItemModel rows(2, 1);
        rows.setData(rows.index(0, 0), QStringLiteral("songs"), TrackListModel::KindRole);
        rows.setData(rows.index(1, 0), QStringLiteral("albums"), TrackListModel::KindRole);
        // A plain item model answers only the roles set on it, so availability has to be given by
        // hand for the rows to count as at hand.
        for (int r = 0; r < 2; ++r)
            rows.setData(rows.index(r, 0), true, TrackListModel::AvailabilityRole);
        // Makes an icon source of one flat colour, so a single pixel identifies the icon. The
        // colour is captured by value because the returned function outlives this call.
        const auto solid = [](const QColor &colour) {
            return [colour](const QSize &size, qreal) {
                QPixmap icon(size);
                icon.fill(colour);
                return icon;
            };
        };
        TrackRowLook look;
        look.layout = TrackRowLook::Layout::tile;
        look.height = 60;
        look.cover = 40;
        // With a width of 40 the cover spans x = 10 to 49, so x = 30 lies inside it and x = 5 in
        // the margin before it.
        look.coverLeft = 10;
        // Square corners keep the cover a plain block of colour.
        look.coverRadius = 0;
        look.moreIcon = look.openIconSize = 16;
        look.moreKind = QStringLiteral("songs");
        look.moreIconPixmap = solid(Qt::red);
        look.openIcon = solid(Qt::blue);
        TrackRowDelegate delegate{TrackRowPainter(look)};
        delegate.setTakesTaps(false);
        QList<QSize> asked;
        // Records the requested size and returns a cover of just that size, so both the request
        // and its place in the row can be checked.
        delegate.setCoverSource([&asked](const QModelIndex &, const QSize &pixels) {
            asked << pixels;
            QImage cover(pixels, QImage::Format_ARGB32);
            cover.fill(Qt::green);
            return cover;
        });
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 60);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const auto at = [rtl](int x) { return rtl ? 399 - x : x; };
        for (int r = 0; r < 2; ++r) {
            QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            {
                QPainter p(&image);
                delegate.paint(&p, option, rows.index(r, 0));
            }
            QCOMPARE(image.pixelColor(at(30), 30), QColor(Qt::green));
            QCOMPARE(image.pixelColor(at(5), 30), QColor(Qt::black));
            // Row 0 is of kind "songs", which matches moreKind, and shows the red icon; row 1 is
            // "albums" and shows the blue one. In rtl x = 382 is read at 17.
            QCOMPARE(image.pixelColor(at(382), 30), QColor(r == 0 ? Qt::red : Qt::blue));
        }
        // One request for each painted row, at 40 by 40: the image has a pixel ratio of 1, so
        // painted pixels equal the look's units.
        QCOMPARE(asked, (QList<QSize>{QSize(40, 40), QSize(40, 40)}));

        int taps = 0;
        connect(&delegate, &TrackRowDelegate::tapped, &delegate, [&taps] { ++taps; });
        connect(&delegate, &TrackRowDelegate::moreTapped, &delegate, [&taps] { ++taps; });
        for (const QPoint at : {QPoint(100, 30), QPoint(382, 30)}) {
            QMouseEvent down(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
            QMouseEvent up(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, {}, {});
            // False for both press and release means that the delegate consumed nothing and the
            // view can act on the whole click.
            QVERIFY(!delegate.editorEvent(&down, &rows, option, rows.index(0, 0)));
            QVERIFY(!delegate.editorEvent(&up, &rows, option, rows.index(0, 0)));
        }
        QCOMPARE(taps, 0);

        // Bare titles answer the same roles as tracks, including availability, so code that reads
        // track rows can read them too.
        TitleListModel titles(QStringList{QStringLiteral("night")});
        QCOMPARE(titles.index(0, 0).data(TrackListModel::TitleRole), QVariant(QStringLiteral("night")));
        QCOMPARE(titles.index(0, 0).data(TrackListModel::AvailabilityRole), QVariant(true));
    }
};

VH_TEST_CLASS(TrackListTest)
#include "track_list_test.moc"
