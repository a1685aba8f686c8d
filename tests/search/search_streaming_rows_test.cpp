/*
 * Checks how streaming result rows are drawn and how they answer the mouse. The drawing tests
 * paint one row through the real delegate into an image, cut out the cover square and compare it
 * with the service's own painter or with single pixels. The NetEase test swaps the image cache's
 * fetcher for one that answers from memory, and has to put it back because the cache is shared.
 * The tap test uses a shown view instead and sends real presses and releases to its viewport.
 */
#include "kugoumusic/presentation/widgets/kugou_music_singer_default_avatar.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "screens/search/search_result_rows.h"
#include "kit/widgets/music/track_row_painter.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QListView>

namespace {

// The cover square sits at the row's left edge, centred in its height. Dividing by 2.0 keeps a
// half pixel when the difference of the heights is odd.
const QRect kRow(0, 0, 400, search_result_rows::kRowHeight);
const QRectF kCover(0, (search_result_rows::kRowHeight - search_result_rows::kCover) / 2.0, search_result_rows::kCover,
                    search_result_rows::kCover);

// Fields not named here, such as the subtitle, keep their defaults. An empty artwork address
// stands for a record without a picture.
SearchResultRow streamingRow(SearchResultSource source, SearchResultRow::Kind kind, const QString &title, const QString &artwork)
{
    SearchResultRow row;
    row.kind = kind;
    row.source = source;
    row.title = title;
    row.artworkUrl = artwork;
    return row;
}

// The view is not shown; it only serves as the option's widget. The model and the delegate live
// for this one call, so nothing of a row carries over to the next painting except what the
// services' caches hold.
QImage paintRow(const SearchResultRow &row, QListView &view)
{
    SearchResultModel model;
    model.setRows({row});
    // The delegate is declared after the model it points to, so it is destroyed before it.
    std::unique_ptr<TrackRowDelegate> delegate(searchResultDelegate(&model, nullptr));
    QImage image(kRow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionViewItem option;
    option.rect = kRow;
    option.widget = &view;
    delegate->paint(&painter, option, model.index(0));
    return image;
}

// toRect rounds a half pixel to a whole one. Both sides of a comparison are cut with the same
// rectangle, so the rounding cannot make them differ.
QImage coverOf(const QImage &row) { return row.copy(kCover.toRect()); }

// Canvas size, format, background and render hints have to stay equal to those in paintRow: the
// results are compared pixel by pixel, and another hint would already change the smoothed edges.
QImage paintAlone(const std::function<void(QPainter &)> &paint)
{
    QImage image(kRow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(painter);
    return image;
}

} // namespace

// The streaming album and artist rows draw with the services' own artwork: the Kugou generated
// cover and singer avatar, and cloud-music covers through that service's image cache.
class SearchStreamingRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kugouRows()
    {
        QListView view;
        // An album without a picture: the generated cover with its name.
        const QImage album = paintRow(streamingRow(SearchResultSource::kugou, SearchResultRow::Kind::album, QStringLiteral("晴天"), QString()), view);
        // The expected look is written out here in full, so a changed colour, radius or inset in
        // the row's cover makes the comparison below fail.
        KugouCoverSpec spec;
        spec.title = QStringLiteral("晴天");
        spec.startColor = 0xFF3F4B56;
        spec.endColor = 0xFF171D23;
        spec.labelColor = 0xFFF7F2EB;
        spec.radius = 8;
        spec.labelInset = 5;
        // The cover is painted at the same place as in a row, and not at the origin, so that edges
        // falling on half pixels are smoothed alike.
        const QImage generated = paintAlone([&](QPainter &p) { KugouMusicGeneratedCover::paint(p, kCover, spec, QImage(), 1.0); });
        QCOMPARE(coverOf(album), coverOf(generated));
        // Another name draws another cover.
        const QImage other = paintRow(streamingRow(SearchResultSource::kugou, SearchResultRow::Kind::album, QStringLiteral("七里香"), QString()), view);
        QVERIFY(coverOf(other) != coverOf(album));

        // A singer without a picture, and one whose address is no web address: the default avatar.
        const QImage avatar = paintAlone([&](QPainter &p) { KugouMusicSingerDefaultAvatar::paint(p, kCover); });
        for (const QString &address : {QString(), QStringLiteral("/local/singer.png")}) {
            const QImage singer = paintRow(streamingRow(SearchResultSource::kugou, SearchResultRow::Kind::artist, QStringLiteral("Lin"), address), view);
            QCOMPARE(coverOf(singer), coverOf(avatar));
        }
    }

    void neteaseRowsUseTheServiceCache()
    {
        QStringList fetched;
        // One plain colour survives any scaling, so the middle of the drawn cover can be compared
        // with exact red later.
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // A cover left in the cache by an earlier test would keep the fetcher from being asked.
        NetEaseNativeImageCache::clear();
        // The fetcher notes the address and answers at once, within the call. The PNG bytes are
        // captured by value; the list is captured by reference, which is why the fetcher has to be
        // taken out before this test returns.
        NetEaseNativeImageCache::setFetcherForTesting([&fetched, png](const QString &url, QObject *, NetEaseImageFetcher::Done done) {
            fetched << url;
            done(NetEaseImageFetcher::Result{png, QString()});
        });
        QListView view;
        const QString url = QStringLiteral("https://p1.music.example/cover/1.jpg");
        const SearchResultRow row = streamingRow(SearchResultSource::netease, SearchResultRow::Kind::album, QStringLiteral("Cloud LP"), url);
        const QImage loading = paintRow(row, view);
        // Painting alone starts the load: the address is already noted when the first paintRow
        // returns.
        QCOMPARE(fetched, QStringList{url});
        // While it loads: the dark box with the red note.
        QCOMPARE(coverOf(loading).pixelColor(4, search_result_rows::kCover / 2), QColor::fromRgba(0xFF1C1C1E));
        // Although the bytes were delivered at once, the first painting still showed the
        // placeholder. The test lets the event loop run until the cache holds the decoded picture.
        QTRY_VERIFY(NetEaseNativeImageCache::peek(url).has_value());
        const QImage loaded = paintRow(row, view);
        QCOMPARE(coverOf(loaded).pixelColor(search_result_rows::kCover / 2, search_result_rows::kCover / 2), QColor(Qt::red));
        // The second painting took the picture from the cache; a second entry here would mean that
        // a repaint loads the cover again.
        QCOMPARE(fetched.size(), qsizetype(1));
        NetEaseNativeImageCache::setFetcherForTesting({});
        NetEaseNativeImageCache::clear();
    }

    // A tap is the left button's press and release on one row; "more" is only a library song's,
    // and a header or the right button does nothing.
    void tapsNeedPressAndReleaseOnOneRow()
    {
        SearchResultModel model;
        SearchResultRow header;
        header.kind = SearchResultRow::Kind::header;
        header.title = QStringLiteral("Songs");
        // Only the title is set: the default kind and source make this the library song of the
        // table below, and the copy becomes a streaming song by its source alone.
        SearchResultRow librarySong;
        librarySong.title = QStringLiteral("Mine");
        SearchResultRow streamingSong = librarySong;
        streamingSong.source = SearchResultSource::kugou;
        model.setRows({header, librarySong, streamingSong, streamingRow(SearchResultSource::netease, SearchResultRow::Kind::album, QStringLiteral("Album"), {})});
        QListView view;
        view.resize(400, 400);
        view.setModel(&model);
        TrackRowDelegate *delegate = searchResultDelegate(&model, nullptr, &view);
        view.setItemDelegate(delegate);
        view.show();
        // The row rectangles are asked for only after the window is exposed, when the list has
        // laid out its rows.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy taps(delegate, &TrackRowDelegate::tapped);
        QSignalSpy mores(delegate, &TrackRowDelegate::moreTapped);
        const auto middle = [&](int row) { return view.visualRect(model.index(row)).center(); };
        // The place of the "more" button is worked out for rows that have none as well, to show
        // that a tap there counts as a tap on the row.
        const auto more = [&](int row) { return TrackRowPainter::resultMoreRect(view.visualRect(model.index(row)), Qt::LeftToRight).center(); };
        struct Case {
            const char *name;
            QPoint press, release;
            Qt::MouseButton button;
            // The row number expected as the signal's argument, or -1 when the signal must not
            // come.
            int tapped, more;
        };
        const Case cases[] = {
            {"header", middle(0), middle(0), Qt::LeftButton, -1, -1},
            {"library song", middle(1), middle(1), Qt::LeftButton, 1, -1},
            {"library song's more", more(1), more(1), Qt::LeftButton, -1, 1},
            {"streaming song's trailing end", more(2), more(2), Qt::LeftButton, 2, -1},
            {"album's chevron", more(3), more(3), Qt::LeftButton, 3, -1},
            {"right button", middle(1), middle(1), Qt::RightButton, -1, -1},
            {"released on another row", middle(1), middle(2), Qt::LeftButton, -1, -1},
        };
        for (const Case &c : cases) {
            // Both spies are emptied for each case, so a signal of the case before cannot satisfy
            // this one.
            taps.clear();
            mores.clear();
            // Events go to the viewport because that is where an item view takes its mouse input,
            // and visualRect answers in the viewport's coordinates.
            QTest::mousePress(view.viewport(), c.button, {}, c.press);
            QTest::mouseRelease(view.viewport(), c.button, {}, c.release);
            // The first half compares whether a signal came with whether one is due, and guards
            // the second from reading an empty spy. With tapped at 2 the spy must hold a signal
            // whose argument is 2; with -1 it must be empty and the argument is not looked at.
            QVERIFY2(taps.isEmpty() == (c.tapped < 0) && (c.tapped < 0 || taps.first().first().toInt() == c.tapped), c.name);
            QVERIFY2(mores.isEmpty() == (c.more < 0) && (c.more < 0 || mores.first().first().toInt() == c.more), c.name);
        }
    }
};

VH_TEST_CLASS(SearchStreamingRowsTest)
#include "search_streaming_rows_test.moc"
