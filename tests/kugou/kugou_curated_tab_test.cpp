/*
 * Runs the tag filter sheet and the curated tab as real widgets over a home provider whose
 * requests go to a fake API. Choices pass from the provider into a sheet when it is built, come
 * back as a map through its confirmed signal, and reach the provider when the tab applies them.
 * Each case has its own provider, but the fake is shared by the whole class: its records are
 * cleared before each case, its answers are not. A case that changes an answer, the sheet hook or
 * the layout direction therefore puts it back itself.
 */
#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_browse_fixtures.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "kugoumusic/presentation/pages/kugou_selected_albums_tab.h"
#include "kugoumusic/presentation/pages/kugou_selected_album_grid_item.h"
#include "kugoumusic/presentation/pages/kugou_featured_filter_sheet.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtCore/QScopeGuard>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kApiHost(QStringLiteral("127.0.79.32"));

// Lets the event loop run for a while, so that pending layout, painting and network answers are
// handled before a check reads the widgets.
QCoro::Task<> settle(int ms = 50) { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); }

std::unique_ptr<KugouMusicHomeProvider> newHome()
{
    auto home = std::make_unique<KugouMusicHomeProvider>();
    // Replaces the restoring of a sign-in with a coroutine that ends at once, so the cases need no
    // stored account.
    home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
    return home;
}

// Returns a copy, or an empty group when the id is not there. The groups come with the tags, so
// loadFeaturedAlbumTags() has to be awaited first.
KugouFeaturedAlbumTagGroup groupOf(const std::unique_ptr<KugouMusicHomeProvider> &home, const char *id)
{
    for (const auto &group : home->featuredTagGroups)
        if (group.groupId == QLatin1String(id))
            return group;
    return {};
}

QStringList chipLabels(const QList<QAbstractButton *> &chips)
{
    QStringList out;
    for (QAbstractButton *chip : chips)
        out << chip->text();
    return out;
}

} // namespace

// The curated tab and its tag filter sheet against the fake open API: chips and their toggles,
// default expansion, choices, reset and confirm, and the tab's bar, grid and states.
class KugouCuratedTabTest : public QObject {
    Q_OBJECT
    KugouOpenApiFake m_fake;

    // The search requests since the last clearRecords(); their number tells how often the albums
    // were reloaded.
    QList<Json> searches() const { return m_fake.payloadsFor(QStringLiteral("/perfection_album/search")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fake.start(kApiHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
        kugoufake::installBrowseRoutes(m_fake, QString());
        resetRuntime();
        // This setting is what sends the provider's calls to the fake, so the fake is started
        // first.
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
    }
    // A failed check can end resetAndConfirmBody() before it takes its hook out, and that hook
    // refers to the case's locals; this removes it in any event.
    void cleanupTestCase() { setKugouFilterSheetForTesting({}); }
    void init() { m_fake.clearRecords(); }

    // 7 tags show 6 chips and "更多", then all 7; exactly 6 show all without a toggle; a group
    // without tags is not shown.
    void chips() { VH_RUN_CORO(chipsBody()); }
    QCoro::Task<> chipsBody()
    {
        auto home = newHome();
        co_await home->loadFeaturedAlbumTags();
        KugouFeaturedFilterBottomSheet sheet(home.get());
        // The fixture's groups "1", "2" and "3" hold 6, 7 and 10 tags. A collapsed group shows 6,
        // so the first has nothing to hide and the second hides one.
        VH_CO_COMPARE(sheet.shownGroups().size(), qsizetype(3));
        VH_CO_COMPARE(sheet.chipsOf(QStringLiteral("1")).size(), qsizetype(6));
        VH_CO_VERIFY(!sheet.toggleOf(QStringLiteral("1")));
        VH_CO_COMPARE(sheet.chipsOf(QStringLiteral("2")).size(), qsizetype(6));
        // toggleOf() gives null for a group without a toggle, so this check has to come before the
        // text is read.
        VH_CO_VERIFY(sheet.toggleOf(QStringLiteral("2")));
        VH_CO_COMPARE(sheet.toggleOf(QStringLiteral("2"))->text(), QStringLiteral("More"));
        sheet.toggleExpanded(QStringLiteral("2"));
        // Chips and toggle are looked up again after the change instead of being kept from before,
        // so the checks read what the sheet shows now.
        VH_CO_COMPARE(sheet.chipsOf(QStringLiteral("2")).size(), qsizetype(7));
        VH_CO_COMPARE(sheet.toggleOf(QStringLiteral("2"))->text(), QStringLiteral("Collapse"));
        VH_CO_COMPARE(chipLabels(sheet.chipsOf(QStringLiteral("1"))).first(), QStringLiteral("风格 1"));
    }

    // On a right-to-left page a group's name starts at the right, whatever its script (the
    // service's names are Chinese), beside the sheet's edge rather than against the More toggle.
    void rightToLeftGroupNames() { VH_RUN_CORO(rightToLeftGroupNamesBody()); }
    QCoro::Task<> rightToLeftGroupNamesBody()
    {
        auto home = newHome();
        co_await home->loadFeaturedAlbumTags();
        // The direction belongs to the whole application and is set before the sheet is built. The
        // guard puts it back on each way out, a failed check included, or later cases would lay
        // out mirrored.
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        {
            KugouFeaturedFilterBottomSheet sheet(home.get());
            sheet.resize(402, 800);
            sheet.show();
            co_await settle();
            const QString name = groupOf(home, "2").groupName;
            QLabel *title = nullptr;
            // The name's label is found by its text, which must match the group name exactly; the
            // check below stops the case before a null label is measured.
            for (QLabel *label : sheet.findChildren<QLabel *>())
                if (label->text() == name)
                    title = label;
            VH_CO_VERIFY(title);
            // The columns the name's white glyphs are painted in.
            const auto [first, last] = inkColumns(title);
            // A negative last column means that no ink was found, which has to be ruled out before
            // the positions mean anything.
            VH_CO_VERIFY(last >= 0);
            // Both borders are needed, as ink filling the whole width would also reach the right
            // edge. In a label 300 wide the ink must begin after column 150 and reach at least
            // column 296.
            VH_CO_VERIFY(first > title->width() / 2);
            VH_CO_VERIFY(last >= title->width() - 4);
        }
    }

    // A selected tag at position 8 of 10 opens its group; at position 3 it stays collapsed.
    void defaultExpansion_data()
    {
        // With 6 chips shown while collapsed, position 8 would be hidden and position 3 is in
        // view, so the first alone needs its group opened.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("position 8") << "l8" << true;
        QTest::newRow("position 3") << "l3" << false;
    }
    void defaultExpansion() { VH_RUN_CORO(defaultExpansionBody()); }
    QCoro::Task<> defaultExpansionBody()
    {
        QFETCH(QString, tag);
        QFETCH(bool, expanded);
        auto home = newHome();
        co_await home->loadFeaturedAlbumTags();
        // The choice is written straight to the provider, without a search, and before the sheet
        // is built, because the sheet works out its expansion from it at the start.
        home->featuredFilterSelections = {{QStringLiteral("3"), {tag}}};
        KugouFeaturedFilterBottomSheet sheet(home.get());
        VH_CO_COMPARE(sheet.isExpanded(QStringLiteral("3")), expanded);
        VH_CO_COMPARE(sheet.chipsOf(QStringLiteral("3")).size(), qsizetype(expanded ? 10 : 6));
        // Computed once: clearing the choice keeps the group as it is.
        sheet._toggleSelection(groupOf(home, "3"), tag);
        VH_CO_COMPARE(sheet.isExpanded(QStringLiteral("3")), expanded);
    }

    // Single choice: A then B leaves B, B again removes the group; multiple choice keeps the
    // tapped order; a blank id is ignored.
    void toggling() { VH_RUN_CORO(togglingBody()); }
    QCoro::Task<> togglingBody()
    {
        auto home = newHome();
        co_await home->loadFeaturedAlbumTags();
        KugouFeaturedFilterBottomSheet sheet(home.get());
        const auto single = groupOf(home, "1");
        const auto multiple = groupOf(home, "2");
        // Group "1" allows a single choice: g1 goes in, then g2 takes its place instead of joining
        // it.
        sheet._toggleSelection(single, QStringLiteral("g1"));
        sheet._toggleSelection(single, QStringLiteral("g2"));
        VH_CO_COMPARE(sheet._selectedIdsFor(QStringLiteral("1")), QStringList{QStringLiteral("g2")});
        // Chips stand in tag order, so index 1 is g2 and index 0 is g1.
        VH_CO_VERIFY(sheet.chipsOf(QStringLiteral("1")).at(1)->isChecked());
        VH_CO_VERIFY(!sheet.chipsOf(QStringLiteral("1")).at(0)->isChecked());
        sheet._toggleSelection(single, QStringLiteral("g2"));
        // Taking away the last choice removes the group's key as well. A key left with an empty
        // list would make the map differ from one in which nothing was chosen.
        VH_CO_VERIFY(sheet._snapshotSelections().isEmpty());
        sheet._toggleSelection(multiple, QStringLiteral("y3"));
        sheet._toggleSelection(multiple, QStringLiteral("y1"));
        sheet._toggleSelection(multiple, QStringLiteral(" "));
        // y3 was tapped before y1 and stays first, although the tags are listed the other way
        // round. The blank id has added nothing.
        VH_CO_COMPARE(sheet._snapshotSelections(), (KugouFeaturedAlbumFilters{{QStringLiteral("2"), {QStringLiteral("y3"), QStringLiteral("y1")}}}));
        VH_CO_VERIFY(sheet.resetButton()->isEnabled());
    }

    // 重置 then 确定 hands back an empty map, which clears the filters and reloads; 确定 with
    // unchanged choices reloads nothing.
    void resetAndConfirm() { VH_RUN_CORO(resetAndConfirmBody()); }
    QCoro::Task<> resetAndConfirmBody()
    {
        auto home = newHome();
        co_await home->loadFeaturedAlbumTags();
        // Gives the provider filters to begin with, so that confirming unchanged and resetting
        // have different results. The label joins the tag names in the order chosen.
        co_await home->applyFeaturedAlbumFilters({{QStringLiteral("2"), {QStringLiteral("y1"), QStringLiteral("y2")}}});
        VH_CO_COMPARE(home->_buildFeaturedAlbumFilterLabel(), QStringLiteral("年代 1、年代 2"));
        KugouSelectedAlbumsTab tab(home.get());
        VH_CO_COMPARE(tab.filterBar()->label(), QStringLiteral("年代 1、年代 2"));
        VH_CO_VERIFY(tab.filterBar()->active());

        // Applying the filters above has already searched; clearing the records makes the counts
        // below start from nothing.
        m_fake.clearRecords();
        std::function<void(KugouFeaturedFilterBottomSheet &)> act;
        // Stands in for opening the sheet on screen. It builds one over the same provider, lets
        // act work on it, and returns the map from the confirmed signal, or no value if the signal
        // was not sent. act is captured by reference, so each part below can put in its own steps
        // before calling _showFilterSheet().
        setKugouFilterSheetForTesting([&](QWidget *, KugouMusicHomeProvider *h) -> QCoro::Task<std::optional<KugouFeaturedAlbumFilters>> {
            KugouFeaturedFilterBottomSheet sheet(h);
            std::optional<KugouFeaturedAlbumFilters> chosen;
            QObject::connect(&sheet, &KugouFeaturedFilterBottomSheet::confirmed, [&](const KugouFeaturedAlbumFilters &f) { chosen = f; });
            act(sheet);
            co_return chosen;
        });
        act = [](KugouFeaturedFilterBottomSheet &sheet) { sheet.confirm(); };
        // The sheet hands back the choices the provider already has, so no search may follow.
        co_await tab._showFilterSheet();
        VH_CO_VERIFY(searches().isEmpty());

        act = [](KugouFeaturedFilterBottomSheet &sheet) {
            sheet.reset();
            // QVERIFY fits here because the lambda returns void, but on failure it leaves just the
            // lambda: confirm() is then not reached and the sheet counts as dismissed.
            QVERIFY(!sheet.isExpanded(QStringLiteral("2")));
            QVERIFY(!sheet.resetButton()->isEnabled());
            sheet.confirm();
        };
        co_await tab._showFilterSheet();
        // The hook refers to locals of this coroutine, so it is taken out as soon as it has
        // served.
        setKugouFilterSheetForTesting({});
        VH_CO_COMPARE(searches().size(), qsizetype(1));
        // With no filters the key is left out of the request, not sent empty.
        VH_CO_VERIFY(!searches().first().contains("type_ids"));
        VH_CO_VERIFY(!home->hasFeaturedAlbumFilters());
        VH_CO_COMPARE(tab.filterBar()->label(), QStringLiteral("专辑筛选"));
        VH_CO_VERIFY(!tab.filterBar()->active());

        // Esc and the close button discard the choices.
        KugouFeaturedFilterBottomSheet discarded(home.get());
        bool confirmed = false;
        connect(&discarded, &KugouFeaturedFilterBottomSheet::confirmed, this, [&] { confirmed = true; });
        discarded._toggleSelection(groupOf(home, "1"), QStringLiteral("g1"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the flag can be read on the next line without
        // waiting.
        QCoreApplication::sendEvent(&discarded, &esc);
        VH_CO_VERIFY(!confirmed);
        VH_CO_VERIFY(!home->hasFeaturedAlbumFilters());
    }

    // While the tags first load both buttons are disabled and the body says so; the sheet asks
    // for the tags once it shows; a failed load ends in "暂无筛选项".
    void loadingSheet() { VH_RUN_CORO(loadingSheetBody()); }
    QCoro::Task<> loadingSheetBody()
    {
        auto home = newHome();
        // Setting the flag by hand holds the loading state still. The sheet is not shown, so it
        // does not ask for the tags itself.
        home->featuredTagsLoading = true;
        KugouFeaturedFilterBottomSheet sheet(home.get());
        VH_CO_VERIFY(!sheet.isReady());
        VH_CO_VERIFY(!sheet.confirmButton()->isEnabled());
        VH_CO_VERIFY(!sheet.resetButton()->isEnabled());
        VH_CO_COMPARE(sheet.bodyMessage(), QStringLiteral("筛选项加载中..."));
        home->featuredTagsLoading = false;

        const KugouOpenApiFake::Answer failed = KugouOpenApiFake::failure(500, QStringLiteral("甄选专辑标签加载失败"));
        auto failing = newHome();
        m_fake.answer(QStringLiteral("/perfection_album/tags"), failed);
        KugouFeaturedFilterBottomSheet empty(failing.get());
        empty.show();
        // Longer than the default, to leave time for the request and its failed answer.
        co_await settle(300);
        VH_CO_VERIFY(!m_fake.payloadsFor(QStringLiteral("/perfection_album/tags")).isEmpty());
        VH_CO_COMPARE(empty.bodyMessage(), QStringLiteral("暂无筛选项"));
        // After a failed load the sheet is no longer waiting, so it can be confirmed even with
        // nothing to choose.
        VH_CO_VERIFY(empty.confirmButton()->isEnabled());
        // The failing answer would otherwise stay in the shared fake for the cases after this one.
        kugoufake::installBrowseRoutes(m_fake, QString());
    }

    // No curated results but curated albums: the row and the bar show over an empty block; the
    // grid pages 20 at a time.
    void tabStates() { VH_RUN_CORO(tabStatesBody()); }
    QCoro::Task<> tabStatesBody()
    {
        auto home = newHome();
        KugouSelectedAlbumsTab tab(home.get());
        tab.resize(402, 800);
        tab.show();
        VH_CO_COMPARE(int(tab.state()), int(KugouSelectedAlbumsTab::State::empty));
        co_await home->loadFeaturedAlbums(true);
        VH_CO_COMPARE(int(tab.state()), int(KugouSelectedAlbumsTab::State::content));
        VH_CO_COMPARE(tab.gridItems().size(), qsizetype(20));
        co_await home->loadMoreFeaturedAlbums();
        // The second page is added to the first: 20 and 20 make 40.
        VH_CO_COMPARE(tab.gridItems().size(), qsizetype(40));

        KugouCollectionItem curated;
        curated.title = QStringLiteral("Symphony No. 9");
        curated.albumId = QStringLiteral("a201");
        // Written straight to the provider, so the curated row has an album that does not depend
        // on the search result.
        home->perfectionAlbums = {curated};
        co_await home->loadFeaturedAlbumTags();
        co_await home->applyFeaturedAlbumFilters({{QStringLiteral("3"), {QStringLiteral("l10")}}});
        // The filter leaves the grid without albums, yet the state is content, because the curated
        // album remains. The bar must stay in view too, as it is the way to change the filter
        // again.
        VH_CO_COMPARE(int(tab.state()), int(KugouSelectedAlbumsTab::State::content));
        VH_CO_VERIFY(tab.gridItems().isEmpty());
        // isVisibleTo() asks whether the row would show inside the tab, whatever the window's own
        // state; the pointer is tested first.
        VH_CO_VERIFY(tab.curatedRow() && tab.curatedRow()->isVisibleTo(&tab));
        VH_CO_VERIFY(tab.filterBar()->isVisibleTo(&tab));
        VH_CO_VERIFY(tab.emptyBlock()->isVisibleTo(&tab));
        VH_CO_COMPARE(tab.filterBar()->label(), QStringLiteral("语言 10"));
        // An item without ids or title ends in the hint.
        co_await tab._playAlbum(KugouCollectionItem{});
        VH_CO_COMPARE(tab.lastHint(), QStringLiteral("专辑信息缺失，暂时无法播放"));
    }

    // The rule in the rows: the part before the "·" is shown, with its outer spaces removed, and
    // "-" stands for a blank subtitle. So " 古典 · 交响 " gives "古典", and text without a separator is
    // shown whole.
    void secondaryText_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("shown");
        QTest::newRow("singer and year") << "Mira Vale · 2026" << "Mira Vale";
        QTest::newRow("blank") << "  " << "-";
        QTest::newRow("style pair") << " 古典 · 交响 " << "古典";
        QTest::newRow("one part") << "甄选专辑" << "甄选专辑";
    }
    void secondaryText()
    {
        QFETCH(QString, subtitle);
        QFETCH(QString, shown);
        QCOMPARE(KugouSelectedAlbumGridItem::_resolveGridSecondaryText(subtitle), shown);
    }
};

VH_TEST_CLASS(KugouCuratedTabTest)
#include "kugou_curated_tab_test.moc"
