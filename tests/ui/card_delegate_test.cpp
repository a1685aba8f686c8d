/*
 * Drives card delegates directly with hand-made mouse events and an off-screen painter, without a
 * view, so every expected position is a fixed point in a rectangle the test chooses. The two tap
 * tests share one shape: a model, a delegate over it, and a log that turns each signal into a word
 * and a row. A press and a release at the same point on row 1 must leave exactly the expected log.
 * The paint test renders cards before and after the model's busy identity is set and compares
 * their pixels.
 */
#include "screens/library/album_card_widget.h"
#include "kit/widgets/common/card_delegate.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/track_list_model.h"
#include "support/test_registry.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The id goes into every field, so no two songs share an identity: song(2) has "s2", "/m/2.flac"
// and "Song 2".
MusicModel song(int id)
{
    MusicModel::Builder b(QStringLiteral("s%1").arg(id), QStringLiteral("/m/%1.flac").arg(id));
    b.set(MusicModel::Text::title, QStringLiteral("Song %1").arg(id));
    b.set(MusicModel::Int::id, id);
    return b.build();
}

} // namespace

// The songs tab's grid cells and the library's artist rows: where a click lands, and how the
// list's marks show on a card.
class CardDelegateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The heart sits at the trailing end of the artist line, mirrored in a right-to-left grid;
    // a click elsewhere on the card plays it, a right click offers its options, a release
    // outside the card is nobody's.
    void tapsFindTheirPart_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("tap");
        // Points are relative to the 120 by 218 card set up in the test. This row and "artist rtl"
        // click the same point, (100, 158), and expect different signals, so only the layout
        // direction can decide between them.
        QTest::newRow("heart") << false << QPoint(100, 158) << int(Qt::LeftButton) << "heart";
        QTest::newRow("cover") << false << QPoint(30, 60) << int(Qt::LeftButton) << "tap";
        QTest::newRow("artist") << false << QPoint(15, 158) << int(Qt::LeftButton) << "tap";
        QTest::newRow("heart rtl") << true << QPoint(15, 158) << int(Qt::LeftButton) << "heart";
        QTest::newRow("artist rtl") << true << QPoint(100, 158) << int(Qt::LeftButton) << "tap";
        QTest::newRow("right click") << false << QPoint(100, 158) << int(Qt::RightButton) << "more";
        // x = 130 lies past the card's width of 120. The empty word stands for an empty log.
        QTest::newRow("outside") << false << QPoint(130, 60) << int(Qt::LeftButton) << "";
    }
    void tapsFindTheirPart()
    {
        QFETCH(bool, rtl);
        QFETCH(QPoint, at);
        QFETCH(int, button);
        QFETCH(QString, tap);
        TrackListModel songs;
        songs.setSongs({song(1), song(2)});
        // Declared after the model it reads, so it is destroyed before it.
        std::unique_ptr<CardDelegate> grid(MusicItemWidget::makeGridDelegate(&songs));
        QStringList taps;
        connect(grid.get(), &CardDelegate::tapped, this, [&taps](int row) { taps << QStringLiteral("tap %1").arg(row); });
        connect(grid.get(), &CardDelegate::favoriteTapped, this, [&taps](int row) { taps << QStringLiteral("heart %1").arg(row); });
        connect(grid.get(), &CardDelegate::moreTapped, this, [&taps](int row) { taps << QStringLiteral("more %1").arg(row); });
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 218);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const auto mouse = Qt::MouseButton(button);
        // The press lists its button as held and the release lists none, as Qt does for a real
        // click.
        QMouseEvent down(QEvent::MouseButtonPress, at, at, mouse, mouse, {});
        QMouseEvent up(QEvent::MouseButtonRelease, at, at, mouse, {}, {});
        grid->editorEvent(&down, &songs, option, songs.index(1));
        grid->editorEvent(&up, &songs, option, songs.index(1));
        // The whole log is compared, so a second signal from the same click or a signal for row 0
        // fails too.
        QCOMPARE(taps, tap.isEmpty() ? QStringList() : QStringList{tap + QStringLiteral(" 1")});
    }

    // An artist row's follow heart stands at the row's trailing end, mirrored in a right-to-left
    // list; a click on it follows, one anywhere else on the row opens the artist; a right click is
    // the view's.
    void artistRowFollowsAtItsHeart_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("tap");
        // In a row 400 wide, x = 370 is 30 from the right edge; the right-to-left heart is tried
        // 30 from the left edge.
        QTest::newRow("heart") << false << QPoint(370, 36) << int(Qt::LeftButton) << "follow";
        QTest::newRow("name") << false << QPoint(100, 30) << int(Qt::LeftButton) << "tap";
        QTest::newRow("heart rtl") << true << QPoint(30, 36) << int(Qt::LeftButton) << "follow";
        QTest::newRow("trailing end rtl") << true << QPoint(370, 36) << int(Qt::LeftButton) << "tap";
        QTest::newRow("right click") << false << QPoint(100, 30) << int(Qt::RightButton) << "";
    }
    void artistRowFollowsAtItsHeart()
    {
        QFETCH(bool, rtl);
        QFETCH(QPoint, at);
        QFETCH(int, button);
        QFETCH(QString, tap);
        LibraryEntryModel artists;
        artists.setEntries({LibraryEntry{QStringLiteral("A"), {}, 3}, LibraryEntry{QStringLiteral("B"), {}, 4}});
        std::unique_ptr<CardDelegate> rows(LibraryCards::makeDelegate(LibraryCards::Kind::artist, &artists, false, nullptr));
        QStringList taps;
        connect(rows.get(), &CardDelegate::tapped, this, [&taps](int row) { taps << QStringLiteral("tap %1").arg(row); });
        connect(rows.get(), &CardDelegate::favoriteTapped, this, [&taps](int row) { taps << QStringLiteral("follow %1").arg(row); });
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, LibraryCards::kArtistRowHeight);
        option.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        // The delegate must ask for the very size the click points assume: the full 400 width at
        // the artist row height.
        QCOMPARE(rows->sizeHint(option, artists.index(1)), option.rect.size());
        const auto mouse = Qt::MouseButton(button);
        QMouseEvent down(QEvent::MouseButtonPress, at, at, mouse, mouse, {});
        QMouseEvent up(QEvent::MouseButtonRelease, at, at, mouse, {}, {});
        // Returning false leaves the press unhandled, so a view can still act on it; this holds
        // for both buttons.
        QCOMPARE(rows->editorEvent(&down, &artists, option, artists.index(1)), false);
        rows->editorEvent(&up, &artists, option, artists.index(1));
        QCOMPARE(taps, tap.isEmpty() ? QStringList() : QStringList{tap + QStringLiteral(" 1")});
    }

    // The song being started is veiled and its title takes the accent, as the list marks it.
    void busyCardIsVeiled()
    {
        TrackListModel songs;
        songs.setSongs({song(1), song(2)});
        std::unique_ptr<CardDelegate> grid(MusicItemWidget::makeGridDelegate(&songs));
        const auto paint = [&](int row) {
            QImage image(120, 218, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            grid->paint(&painter, option, songs.index(row));
            return image;
        };
        // Scans the title band, y 122 to 141 and x 4 to 115, for one pixel of exactly the accent
        // colour; blended glyph edges do not count.
        const auto accentInTitle = [](const QImage &image) {
            for (int y = 122; y < 142; ++y)
                for (int x = 4; x < 116; ++x)
                    if (image.pixelColor(x, y) == musicAccentColor())
                        return true;
            return false;
        };
        // Must be painted before the busy identity is set, because both images come from the same
        // model and delegate.
        const QImage idle = paint(0);
        songs.setBusyIdentity(songs.songAt(0)->playbackIdentity());
        const QImage busy = paint(0);
        // The comparison is strict, so the idle card must not be black at this point, which lies
        // above the title band.
        QVERIFY(busy.pixelColor(20, 20).lightness() < idle.pixelColor(20, 20).lightness());
        QVERIFY(accentInTitle(busy));
        QVERIFY(!accentInTitle(idle));
        // Row 1 is painted while row 0 is still busy: the mark has to follow the song's identity
        // and not colour every card.
        QVERIFY(!accentInTitle(paint(1)));
    }
};
VH_TEST_CLASS(CardDelegateTest)

#include "card_delegate_test.moc"
