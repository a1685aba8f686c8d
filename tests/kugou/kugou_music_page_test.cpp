/*
 * Checks the Kugou page and its widgets one at a time, with a provider whose catalogue answers at
 * once and whose auth restore does nothing. Page tests record what the page reports and how often
 * it reloads. The recommend tab is tested by writing provider fields and emitting changed(), and
 * by calling its card actions directly. The remaining tests feed fixed values to the cards,
 * badges, playing marks, cover and carousel and compare sizes, texts, pixels or indexes.
 */
#include "core/platform/lifecycle_source.h"
#include "data/services/api_errors.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "kugoumusic/presentation/pages/kugou_recommend_tab.h"
#include "kugoumusic/presentation/state/kugou_banner_item.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"
#include "kugoumusic/presentation/state/kugou_playlist_showcase.h"
#include "kugoumusic/presentation/widgets/kugou_entry_badge.h"
#include "kugoumusic/presentation/widgets/kugou_music_banner_carousel.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_horizontal_card.h"
#include "kugoumusic/presentation/widgets/kugou_music_quality_icon.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_playing_eq_indicator.h"
#include "kit/widgets/common/playing_marks.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

class FixedCatalogue : public KugouMusicHomeService {
public:
    KugouHomeRecommendPayload home;
    QCoro::Task<KugouHomeRecommendPayload> _fetchHomeRecommend() override { co_return home; }
    QCoro::Task<QList<KugouCategory>> _fetchCategoryList() override { co_return {}; }
    QCoro::Task<KugouFeaturedAlbumPayload> _fetchFeaturedAlbums(int, KugouFeaturedAlbumFilters) override { co_return {}; }
    QCoro::Task<QList<KugouFeaturedAlbumTagGroup>> _fetchFeaturedAlbumTagGroups() override { co_return {}; }
};

// One report from the page. An empty element means the page itself was shown; otherwise it names
// what was tapped on it. QCOMPARE needs the equality operator to compare events and lists of them.
struct Event {
    QString page;
    QString element;
    bool operator==(const Event &o) const { return page == o.page && element == o.element; }
};

// Reads the literal as UTF-8, so the Chinese texts compare correctly.
QString txt(const char *s) { return QString::fromUtf8(s); }

// The provider comes back without a parent. A test that builds a tab alone gives it one;
// openPage() passes it to the page.
KugouMusicHomeProvider *provider()
{
    auto *home = new KugouMusicHomeProvider(std::make_unique<FixedCatalogue>(), nullptr);
    home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
    return home;
}

} // namespace

class KugouMusicPageTest : public QObject {
    Q_OBJECT

    QList<Event> m_events;

    KugouMusicPage *openPage()
    {
        m_events.clear();
        auto *page = new KugouMusicPage(provider());
        // Set before show(), so the first exposure is recorded too. The callback writes to
        // m_events, and the caller deletes the page while the test object is still alive.
        page->setReporter([this](KugouBiPage p, std::optional<KugouBiElement> e) {
            m_events.append({QString::fromUtf8(p.pageId), e ? QString::fromUtf8(e->elemId) : QString()});
        });
        page->resize(402, 800);
        page->show();
        return page;
    }

private Q_SLOTS:
    void tabReports()
    {
        std::unique_ptr<KugouMusicPage> page(openPage());
        // The first exposure arrives once the event loop runs, so it has to be waited for.
        QTRY_COMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first(), (Event{txt("RecomTab"), QString()}));
        page->selectTab(2);
        // A tab change makes two reports in a fixed order: the tap, credited to the tab being
        // left, then the exposure of the new tab.
        QCOMPARE(m_events.mid(1), (QList<Event>{{txt("RecomTab"), txt("CuratedTab")}, {txt("CuratedTab"), QString()}}));
        // A notification without an index change reports nothing.
        page->_handleTabSelectionChanged();
        QCOMPARE(m_events.size(), 3);
        page->_openSearch();
        // The search tap is credited to the tab that is open, here the curated one.
        QCOMPARE(m_events.last(), (Event{txt("CuratedTab"), txt("Search")}));
        // An index outside the tabs, too high here and negative below, falls back to the recommend
        // tab.
        QCOMPARE(page->_biPageForTabIndex(7).pageId, "RecomTab");
        QCOMPARE(page->_biElementForTabIndex(-1).elemId, "RecomTab");
    }

    void mineReloads()
    {
        std::unique_ptr<KugouMusicPage> page(openPage());
        QTRY_COMPARE(m_events.size(), 1);
        LifecycleSource lifecycle;
        page->setLifecycleSource(&lifecycle);
        KugouMusicHomeProvider *home = page->homeProvider();
        // Hidden followed by resumed stands for leaving the app and coming back.
        lifecycle.report(AppLifecycleState::hidden);
        lifecycle.report(AppLifecycleState::resumed);
        QCOMPARE(home->mineLoadCalls().size(), 0);  // not on the Mine tab
        page->selectTab(3);
        // Still zero directly after the switch: the load is put off until the frame is done, so
        // the next check has to wait for it.
        QCOMPARE(home->mineLoadCalls().size(), 0);  // after the frame
        QTRY_COMPARE(home->mineLoadCalls().size(), 1);
        // The load skips the loaded check and asks for a device sync, so the account data follows
        // the player's current login.
        QVERIFY(home->mineLoadCalls().first().force && home->mineLoadCalls().first().syncDeviceAuth);
        lifecycle.report(AppLifecycleState::hidden);
        lifecycle.report(AppLifecycleState::resumed);
        // On the Mine tab a return to the app reloads at once, without the delay of the tab
        // change, so no wait is needed.
        QCOMPARE(home->mineLoadCalls().size(), 2);
        QCOMPARE(m_events.at(1), (Event{txt("RecomTab"), txt("UserCenter")}));
    }

    void recommendStates()
    {
        KugouMusicHomeProvider *home = provider();
        KugouRecommendTab tab(home);
        // Ties the provider to the tab, which deletes it as its child.
        home->setParent(&tab);
        // Nothing loading, no error and no content: the state before any load is empty.
        QCOMPARE(tab.state(), KugouRecommendTab::State::empty);
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-empty")));
        home->homeLoading = true;
        Q_EMIT home->changed();
        QCOMPARE(tab.state(), KugouRecommendTab::State::loading);
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-loading")));
        home->homeLoading = false;
        home->homeError = txt("推荐页接口加载失败：超时");
        home->hotAlbums = {KugouMusicHomeProvider::_mapHotAlbum(KugouHomeAlbum{txt("a1"), txt("Album")}, 0)};
        Q_EMIT home->changed();
        // Content wins over the error: with an album to show, the failure moves into the notice
        // and does not replace the page.
        QCOMPARE(tab.state(), KugouRecommendTab::State::content);
        QCOMPARE(tab.noticeText(), txt("推荐页接口加载失败：超时"));
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-notice")));
        // Checked straight after the signal, so the old placeholder must already have left the
        // tab; one still attached while waiting for deletion would be found.
        QVERIFY(!tab.findChild<QWidget *>(QStringLiteral("kugou-empty")));
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-hot-album-card")));
    }

    void cardWidths_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300 << 136;
        QTest::newRow("402") << 402 << 175;
        // The card does not grow in step with the column: from 402 to 720, 318 pixels more, it
        // gains 13.
        QTest::newRow("720") << 720 << 188;
    }
    void cardWidths()
    {
        QFETCH(int, column);
        QFETCH(int, width);
        QCOMPARE(KugouRecommendTab::hotAlbumCardWidth(column), width);
    }

    // Banner and card actions: which open a page, which hint.
    void cardActions()
    {
        // The actions work from the item they are given, so the tab needs no provider here.
        KugouRecommendTab tab(nullptr);
        QStringList opened;
        tab.setPageOpener([&](const QString &kind, const QString &id, const QString &) { opened << kind + QLatin1Char(':') + id; });
        // The id " b1 " has blanks around it, and the opener receives it trimmed.
        for (int type : {3, 4, 5})
            tab._openBanner(KugouBannerItem{txt("B"), QString(), QString(), txt(" b1 "), type});
        QCOMPARE(opened, (QStringList{txt("playlist:b1"), txt("album:b1"), txt("singer:b1")}));
        // These types have no page to open, so the hint appears although the id is filled in.
        for (int type : {1, 6}) {
            tab._openBanner(KugouBannerItem{txt("B"), QString(), QString(), txt("b1"), type});
            QCOMPARE(tab.lastHint(), txt("轮播内容信息缺失，暂时无法打开"));
        }
        // Emptied here, so that the last check also proves that none of the calls with absent ids
        // opened a page.
        opened.clear();
        KugouCollectionItem pick = KugouMusicHomeProvider::_mapEditorsPick(KugouHomeEditorPick{txt("P"), QString(), QString(), QString(), 4}, 0);
        tab._openEditorsPick(pick);
        QCOMPARE(tab.lastHint(), txt("内容信息缺失，暂时无法打开"));
        tab._playFeatureCard(KugouMusicHomeProvider::_mapEditorsPick(KugouHomeEditorPick{txt("P"), QString(), QString(), QString(), 7}, 0));
        QCOMPARE(tab.lastHint(), txt("内容信息缺失，暂时无法打开"));
        // A default item has no album id. Albums and playlists have their own hint texts,
        // different from the general one above.
        tab._openAlbumDetail(KugouCollectionItem{});
        QCOMPARE(tab.lastHint(), txt("专辑信息缺失，暂时无法打开"));
        tab._openPlaylistShowcase(KugouPlaylistShowcase{});
        QCOMPARE(tab.lastHint(), txt("歌单信息缺失，暂时无法打开"));
        tab._openEditorsPick(KugouMusicHomeProvider::_mapEditorsPick(KugouHomeEditorPick{txt("P"), QString(), QString(), txt("s9"), 5}, 0));
        QCOMPARE(opened, QStringList{txt("singer:s9")});
        QVERIFY(opened.size() == 1);
    }

    void horizontalCard()
    {
        KugouCollectionItem item;
        item.chips = {QString(), txt("Hi-Res")};
        // An empty first chip gives no quality label, even with Hi-Res in second place.
        QVERIFY(!KugouMusicHorizontalCard::_resolveQualityLabel(item));
        item.chips = {txt(" DSD ")};
        QCOMPARE(KugouMusicHorizontalCard::_resolveQualityLabel(item).value_or(QString()), txt("DSD"));
        KugouMusicHorizontalCard half(item, 94);
        // The height follows from the width: a card 94 wide is 129 high.
        QCOMPARE(half.size(), QSize(94, 129));
        // A date is rewritten with slashes when its parts are complete: "20240305" splits into
        // 2024, 03 and 05, and a time after the date is dropped. "2024-3-5" lacks the two-digit
        // month and day and is shown as given. Blank text gives an empty string.
        const QList<std::pair<QString, QString>> dates{
            {txt("2024-03-05"), txt("2024/03/05")}, {txt("2024.03.05 12:00"), txt("2024/03/05")}, {txt("20240305"), txt("2024/03/05")},
            {txt("2024-3-5"), txt("2024-3-5")},     {txt("2024 03 05"), txt("2024/03/05")},        {txt("  "), QString()}};
        for (const auto &[given, shown] : dates)
            QCOMPARE(KugouMusicHorizontalCard::_formatPublishTime(given), shown);
        QCOMPARE(KugouMusicHorizontalCard::_formatPublishTime(std::nullopt), QString());
    }

    void badgesAndMarks()
    {
        QVERIFY(resolveKugouQualityIconAsset(txt(" DSD ")));
        // The name is trimmed but its case counts: " DSD " above has an icon, "dsd" has none.
        // Without an icon the size hint is zero, so the widget asks for no room in a layout.
        for (const char *none : {"dsd", "hi-res", "无损", "杜比"}) {
            KugouMusicQualityIcon icon(txt(none), 16);
            QCOMPARE(icon.sizeHint(), QSize(0, 0));
        }
        KugouEntryBadge badge;
        badge.setText(txt("开通会员享受超高品质无损音乐和独家曲库，限时优惠进行中"));
        // A long text is cut with an ellipsis at the maximum width, while the single character
        // below shrinks the badge under 40.
        QCOMPARE(badge.width(), KugouEntryBadge::kMaxWidth);
        QVERIFY(badge.shownText().endsWith(QChar(0x2026)));
        badge.setText(txt("新"));
        QVERIFY(badge.width() < 40);
        badge.setText(QString());
        QVERIFY(badge.isHidden());

        // One cycle has four frames of a quarter each: 0.25 is frame 1 and 0.75 frame 3. The end
        // value 1.0 wraps to frame 0, so no fifth frame is asked for.
        for (const auto &[value, frame] : QList<std::pair<double, int>>{{0, 0}, {0.25, 1}, {0.5, 2}, {0.75, 3}, {1.0, 0}})
            QCOMPARE(PlayingMarks::frameForValue(value), frame);
        // Size 18: u = 1.5; bar 1 of frame 0 spans x 1.5..4.5, y 9..16.5.
        QImage image(18, 18, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels. Clearing it first means that any alpha found later
        // comes from the bars.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            PlayingMarks::paintBars(p, QSizeF(18, 18), Qt::white, 0);
        }
        QVERIFY(qAlpha(image.pixel(3, 12)) > 200);
        // Row 7 lies above the bar's top at 9, and column 6 below lies right of its edge at 4.5.
        QVERIFY(qAlpha(image.pixel(3, 7)) == 0);
        QVERIFY(qAlpha(image.pixel(6, 12)) == 0);
        // A wide area centres the grid.
        QImage wide(36, 18, QImage::Format_ARGB32);
        wide.fill(Qt::transparent);
        {
            QPainter p(&wide);
            PlayingMarks::paintBars(p, QSizeF(36, 18), Qt::white, 0);
        }
        // The grid is 18 wide in an area of 36, so it moves right by 9. The bar then spans x 10.5
        // to 13.5, which leaves column 3 empty and puts column 12 inside.
        QVERIFY(qAlpha(wide.pixel(3, 12)) == 0);
        QVERIFY(qAlpha(wide.pixel(12, 12)) > 200);
        // Repaints only on a frame change.
        PlayingMarkDriver::instance().setManualClockForTesting(true);
        {
            KugouPlayingEqIndicator bars(18);
            QCOMPARE(bars.size(), QSize(18, 18));
            bars.show();
            // The clock moves by hand in steps of 64 ms. After 128 ms the frame is still 0, and
            // after 192 ms it is 1.
            PlayingMarkDriver::instance().advanceForTesting(64);
            PlayingMarkDriver::instance().advanceForTesting(64);
            QCOMPARE(bars.frame(), 0);
            PlayingMarkDriver::instance().advanceForTesting(64);
            QCOMPARE(bars.frame(), 1);
        }
        // The driver is shared by the whole process, so the real clock is put back, after the
        // indicator in the block above is gone.
        PlayingMarkDriver::instance().setManualClockForTesting(false);
    }

    void generatedCover()
    {
        // The label does not scale in proportion to the cover: 18 of 48 is 0.375, while 56 of 200
        // is 0.28.
        QCOMPARE(KugouMusicGeneratedCover::labelFontSize(48), 18.0);
        QCOMPARE(KugouMusicGeneratedCover::labelFontSize(200), 56.0);
        KugouCoverSpec spec;
        spec.title = txt("Title");
        spec.label = QString();
        // An empty label is a choice and draws nothing. An absent label, set by reset() below,
        // falls back to the title.
        QCOMPARE(KugouMusicGeneratedCover::drawnText(spec), QString());
        spec.label.reset();
        QCOMPARE(KugouMusicGeneratedCover::drawnText(spec), txt("Title"));
        // Cached: a second paint of the same cover draws nothing new.
        KugouMusicGeneratedCover::clearArtworkCache();
        KugouMusicGeneratedCover::artwork(spec, QSize(48, 48), 1);
        KugouMusicGeneratedCover::artwork(spec, QSize(48, 48), 1);
        // Two calls with the same spec, size and scale make one miss: the first draws, the second
        // is served from the cache.
        QCOMPARE(KugouMusicGeneratedCover::artworkCacheMisses(), 1);
        // Bundled pictures come only from the fixed map.
        for (const char *name : {"assets/images/missing.png", "../etc/passwd", "/etc/passwd", "assets/../x.png"})
            QVERIFY(kugouBundledImage(txt(name), QSize(10, 10), 1).isNull());

        const QList<QColor> fixed = kugouPaletteGradientColors(std::nullopt, {QColor(Qt::red)});
        // A single palette colour is not enough for a gradient, so the red is ignored and a fixed
        // set is used.
        QCOMPARE(fixed.first(), QColor::fromRgba(0xFF4B3A42));
        const QList<QColor> white = kugouPaletteGradientColors(QColor(Qt::white), {});
        // A given base colour becomes the start of the gradient unchanged.
        QCOMPARE(white.first(), QColor(Qt::white));
        const QList<QColor> pair = kugouPaletteGradientColors(std::nullopt, {QColor(0, 0, 0), QColor(100, 100, 100)});
        // The middle colour is 48, slightly under the plain midpoint 50 of 0 and 100, and the
        // gradient ends in a near black that is neither input.
        QCOMPARE(pair.at(1).red(), 48);
        QCOMPARE(pair.last(), QColor::fromRgba(0xFF050505));
    }

    void carousel()
    {
        KugouMusicBannerCarousel strip;
        strip.resize(402, 236);
        strip.setBanners({KugouBannerItem{txt("one")}});
        // A single banner has nowhere to move to, so the timer stays off.
        QVERIFY(!strip.timerActive());
        QList<KugouBannerItem> three{KugouBannerItem{txt("a")}, KugouBannerItem{txt("b")}, KugouBannerItem{txt("c")}};
        strip.setBanners(three);
        QVERIFY(strip.timerActive());
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            strip.tick();
            // The move is animated, so the index is waited for. The modulo covers the wrap: after
            // 1 and 2 the strip returns to 0.
            QTRY_VERIFY(strip.currentIndex() == (i + 1) % 3);
            seen << strip.currentIndex();
        }
        QCOMPARE(seen, (QList<int>{1, 2, 0, 1}));
        // Jumps by hand from 1 to 2, and the ticks after it go on from there: 0, then 1.
        strip.animateTo(2);
        QTRY_COMPARE(strip.currentIndex(), 2);
        strip.tick();
        QTRY_COMPARE(strip.currentIndex(), 0);
        strip.tick();
        QTRY_COMPARE(strip.currentIndex(), 1);
        three.append(KugouBannerItem{txt("d")});
        strip.setBanners(three);
        // The strip stood at 1. A new list puts it back to the first banner and keeps the timer
        // running.
        QCOMPARE(strip.currentIndex(), 0);
        QVERIFY(strip.timerActive());
    }
};

VH_TEST_CLASS(KugouMusicPageTest)
#include "kugou_music_page_test.moc"
