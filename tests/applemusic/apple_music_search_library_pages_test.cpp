/*
 * Drives the search page, the Library tab and the library's songs and collection pages through
 * real widgets, with a simulated player behind them and a fake web API whose base URL is put in
 * the app config. The player and the API start once for the class. Before each test both are
 * reset, given the same tokens, and the API gets a new library fixture that the test fills before
 * it opens a page. Pages are pushed on a navigator in a fresh window, and coroutines wait for
 * loads and route changes. Results are read from three places: the page's own state, the requests
 * the API recorded and the plays the player recorded.
 */
#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/presentation/pages/apple_music_album_detail_page.h"
#include "applemusic/presentation/pages/apple_music_library_collection_page.h"
#include "applemusic/presentation/pages/apple_music_library_songs_page.h"
#include "applemusic/presentation/pages/apple_music_library_tab.h"
#include "applemusic/presentation/pages/apple_music_playlist_detail_page.h"
#include "applemusic/presentation/pages/apple_music_search_page.h"
#include "applemusic/presentation/pages/apple_music_search_result_model.h"
#include "applemusic/presentation/pages/apple_music_search_tab_button.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_search_result_row.h"
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "kit/widgets/common/state_view.h"

#include "core/config/app_config.h"
#include "core/localization/active_locale.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/constants/preference_keys.h"
#include "core/services/secret_store.h"
#include "core/utils/preferences_utils.h"
#include "data/models/music_model.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/music/track_row_painter.h"
#include "providers/music_provider.h"

#include "support/apple_library_fixtures.h"
#include "support/apple_page_rig.h"
#include "support/apple_player.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using vhtest::FakeAppleMusicApi;
using Reply = FakeAppleMusicApi::Reply;
using Request = FakeAppleMusicApi::Request;
namespace fx = vhtest::applefix;
using fx::waitUntil;

namespace {

// The player and the web API each get their own loopback address, so both can listen at the same
// time.
const QString kAppleMusicSearchLibraryPagesPlayer = QStringLiteral("127.0.175.122");
const QString kAppleMusicSearchLibraryPagesApi = QStringLiteral("127.0.175.123");

// Stands in for the delay between typing and asking for hints. It ignores the interval and never
// fires by itself, so a test decides when the delay has passed and needs no real waiting.
class ManualTimer : public AppleMusicHintTimer {
public:
    // Empty until the first start, and calling an empty std::function throws, so a test should
    // check active before it calls this. Each start overwrites the callback, so just the latest
    // one can run.
    std::function<void()> fire;
    bool active = false;
    void start(int, std::function<void()> f) override
    {
        fire = std::move(f);
        active = true;
    }
    // The callback stays stored after a stop; the flag alone tells whether it is still due.
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

// Sets these four fields and leaves the others at their defaults, which is enough for the code
// that picks labels and tap targets by type.
AppleMusicItem item(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    AppleMusicItem made;
    made.id = id;
    made.type = type;
    made.title = title;
    made.subtitle = subtitle;
    return made;
}

// Numbering starts at 1 while the list starts at 0: songs(30) gives ids i.1 to i.30, and the entry
// at index 24 is i.25, the last one of a first page of 25.
QList<fx::json> songs(int count, const QString &prefix = QStringLiteral("i."))
{
    QList<fx::json> list;
    for (int i = 1; i <= count; ++i)
        list.append(fx::librarySong(prefix + QString::number(i), QStringLiteral("Song %1").arg(i), QStringLiteral("Artist")));
    return list;
}

QList<fx::json> albums(int count)
{
    QList<fx::json> list;
    for (int i = 1; i <= count; ++i)
        list.append(fx::libraryItem(QStringLiteral("l.%1").arg(i), QStringLiteral("library-albums"), QStringLiteral("Album %1").arg(i),
                                    QStringLiteral("Band")));
    return list;
}

} // namespace

// The search page, the Library tab and the library's songs and collection pages against the
// simulated player and the fake web API.
class AppleMusicSearchLibraryPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    std::unique_ptr<FakeAppleMusicApi> m_api;
    // Shared with the routes installed on the API, so a change made after installation, such as a
    // new song list, shows in later answers.
    std::shared_ptr<fx::LibraryFixture> m_library;
    // Owns the widget tree of the open page, including the provider and the navigator below, which
    // are held as plain pointers and die with it.
    std::unique_ptr<QWidget> m_window;
    MusicProvider *m_music = nullptr;
    Navigator *m_root = nullptr;
    // Owned by the search page and valid only while that page lives; openSearch sets it.
    ManualTimer *m_timer = nullptr;

    devicesim::SimBridges::Apple &apple() { return m_sim->bridges().apple; }

    // Builds a new window with a provider and a navigator, pushes the page that make creates, and
    // resumes the caller once the page exists and the push animation has ended. Clicks sent during
    // a transition could miss their target, so tests start from a settled page.
    template<typename Page>
    QCoro::Task<Page *> openPage(std::function<Page *()> make, int width = 420)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(width, 860);
        m_music = new MusicProvider(m_window.get());
        // Published on the window before the route is pushed, so the provider is already in place
        // when the page is built.
        AppScope::publish(m_window.get(), m_music);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_root = new Navigator(m_window.get());
        layout->addWidget(m_root);
        m_window->show();
        // A QPointer turns null if the page is deleted during the wait, so the caller would get
        // null and not a dangling pointer.
        QPointer<Page> page;
        m_root->push(new AppPageRoute([&page, make]() -> QWidget * {
            page = make();
            return page;
        }));
        co_await waitUntil([&] { return page && !m_root->isTransitionRunning(); });
        co_return page.data();
    }
    QCoro::Task<AppleMusicSearchPage *> openSearch()
    {
        auto *page = co_await openPage<AppleMusicSearchPage>([this] {
            auto timer = std::make_unique<ManualTimer>();
            // The raw pointer has to be taken here, because the next line moves the ownership into
            // the page.
            m_timer = timer.get();
            return new AppleMusicSearchPage(nullptr, std::move(timer));
        });
        co_return page;
    }
    // The page of the current route, or null when there is no navigator or no route. Tests compare
    // it to see whether a tap opened something or left the page where it was.
    QWidget *top() const { return m_root && m_root->currentRoute() ? m_root->currentRoute()->page() : nullptr; }
    // The offset of each recorded request to the path, in the order recorded. This shows both
    // which pages were asked for and that no extra one was. Text that is not a number, empty text
    // included, reads as 0.
    QList<int> offsetsOf(const QString &path) const
    {
        QList<int> offsets;
        for (const Request &r : m_api->requestsTo(path))
            offsets.append(r.queryValue(QStringLiteral("offset")).toInt());
        return offsets;
    }
    // Drags the list to its end, as the wheel or the scroll bar would.
    template<typename Page>
    static void scrollToEnd(Page *page)
    {
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // A scroll bar already at its maximum emits no valueChanged when set to that same value,
        // so the page would not notice. This also covers content too short to scroll, where value
        // and maximum are both 0, and the page is asked directly.
        if (bar->value() == bar->maximum())
            page->loadMoreIfNearEnd();
        bar->setValue(bar->maximum());
    }
    // Without a point the click lands in the middle of the row. QPoint(0, 0) counts as null too,
    // so that exact corner cannot be aimed at. A given point is in viewport coordinates, as
    // visualRect is, and not relative to the row.
    static void clickRow(QListView *list, int row, const QPoint &at = QPoint())
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.isNull() ? rect.center() : at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts in most tests are Chinese, so this language is set before anything is
        // built.
        QVERIFY(S::activate(QStringLiteral("zh")));
        m_sim = vhtest::startApplePlayer(kAppleMusicSearchLibraryPagesPlayer);
        m_api = std::make_unique<FakeAppleMusicApi>();
        QVERIFY(m_api->start(QHostAddress(kAppleMusicSearchLibraryPagesApi)));
        // Comes after the start, since the base URL is read from the running server.
        QVERIFY(AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, m_api->baseUrl(), PreferencesUtils::instance(), SecretStore::instance()));
    }
    void cleanupTestCase()
    {
        // The window goes first, so no page is still alive when the API and the player stop.
        m_window.reset();
        AppConfig::setOverride(AppleMusicLocalConfig::kApiBaseUrlKey, QString(), PreferencesUtils::instance(), SecretStore::instance());
        m_api.reset();
        vhtest::stopApplePlayer(m_sim);
        AppleMusicLocalConfig::setRuntimeTokens(QString(), QString(), QString());
    }
    void init()
    {
        // The reset comes before the tokens are read. The player's tokens are then copied to the
        // fake API and to the local config, so the token a page sends is the one the API expects.
        vhtest::resetApplePlayer(*m_sim);
        m_api->developerToken = apple().developerToken;
        m_api->userToken = apple().userToken;
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        // Tests compare whole request lists and counts, so requests left from the previous test
        // would break them.
        m_api->requests.clear();
        m_api->clearRoutes();
        m_library = std::make_shared<fx::LibraryFixture>();
        fx::LibraryFixture::install(*m_api, m_library);
        // Searching stores keywords in the preferences, which outlive a page. Without this, the
        // first check of the search test would find old keywords and not the empty body.
        PreferencesUtils::instance().setStringList(QString::fromLatin1(PreferenceKeys::appleMusicRecentSearchKeywords), {});
    }
    void cleanup()
    {
        m_window.reset();
        m_root = nullptr;
        // Some tests switch the language, and a failed check can leave a test before it switches
        // back, so Chinese is set again here.
        S::activate(QStringLiteral("zh"));
    }

    // Typing, a hint, the results; the field's button; a blank submit; a song row plays.
    void searchFromHintToPlay() { VH_RUN_CORO(searchFromHintToPlayBody()); }
    // The slot above runs this coroutine to its end. QtTest calls only private slots that return
    // void and take no arguments, so this function is not run a second time by itself. The VH_CO_
    // checks are used inside because the plain ones leave with return by default, which a
    // coroutine may not contain.
    QCoro::Task<> searchFromHintToPlayBody()
    {
        m_library->hints = {QStringLiteral("blue moon")};
        // One song and an empty playlist list: the song feeds the results and the play, the empty
        // list feeds the tab with nothing found.
        m_library->catalogSearch = fx::search({{QStringLiteral("songs"), {fx::song(QStringLiteral("s1"), QStringLiteral("Blue Moon"), QStringLiteral("Ella"))}},
                                               {QStringLiteral("playlists"), {}}});
        AppleMusicSearchPage *page = co_await openSearch();
        VH_CO_VERIFY(!page->field()->hasFocus());
        VH_CO_COMPARE(page->body(), AppleMusicSearchPage::Body::empty);
        VH_CO_COMPARE(page->centreMessage(), QStringLiteral("暂无搜索内容"));

        // A blank field: the search button does nothing, and spaces keep the search glyph.
        QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        QTest::keyClicks(page->field(), QStringLiteral("   "));
        VH_CO_VERIFY(!page->showsClearIcon());
        VH_CO_COMPARE(page->provider()->phase(), AppleMusicSearchPhase::landing);
        // Removes the three spaces, so the text typed next is exactly "blu".
        page->field()->clear();

        QTest::keyClicks(page->field(), QStringLiteral("blu"));
        VH_CO_VERIFY(page->showsClearIcon());
        VH_CO_VERIFY(m_timer->active);
        // Marked as no longer running before the call, as an elapsed one-shot timer would be. If
        // the callback starts the timer again, the flag then stays true.
        m_timer->active = false;
        m_timer->fire();
        VH_CO_VERIFY(co_await waitUntil([&] { return page->body() == AppleMusicSearchPage::Body::hints; }));
        // Three letters were typed but a single hint request went out, because the timer fired
        // once, with the latest callback.
        VH_CO_COMPARE(m_library->hintCalls, 1);
        // Two rows although the API served one hint. Row 0 is that hint, since the click on it
        // puts "blue moon" in the field.
        VH_CO_COMPARE(page->hintList()->model()->rowCount(), 2);
        clickRow(page->hintList(), 0);
        // Checked without a wait: the tap must fill the field at once, while the results may come
        // later.
        VH_CO_COMPARE(page->field()->text(), QStringLiteral("blue moon"));
        VH_CO_VERIFY(co_await waitUntil([&] { return page->body() == AppleMusicSearchPage::Body::results; }));
        VH_CO_COMPARE(page->provider()->selectedType(), AppleMusicSearchType::bestMatch);
        VH_CO_VERIFY(!page->domainTabs()->isVisibleTo(page));
        VH_CO_VERIFY(page->typeTabs()->isVisibleTo(page));
        VH_CO_COMPARE(page->typeTabs()->buttons().size(), 6);

        clickRow(page->resultList(), 0);
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().plays.size() == 1; }));
        // The more button opens the sheet; nothing more is played.
        const QRect row = page->resultList()->visualRect(page->resultModel()->index(0));
        // The button's area is worked out from the row's rectangle by the same function the row
        // uses for its layout, so the test holds no pixel positions of its own.
        clickRow(page->resultList(), 0, AppleMusicSearchResultRow::moreRect(row, false).center());
        VH_CO_VERIFY(co_await waitUntil([&] { return m_window->findChild<_AppleMusicSongActionSheet *>() != nullptr; }));
        VH_CO_COMPARE(m_window->findChild<_AppleMusicSongActionSheet *>()->rowCount(), 5);
        // Read after the sheet has appeared, so the count would already show a play started by the
        // same click.
        VH_CO_COMPARE(apple().plays.size(), 1);
        m_window->findChild<_AppleMusicSongActionSheet *>()->window()->close();

        // Playlists with nothing found: no domain tabs.
        page->typeTabs()->buttons().at(4)->setFocus();
        // The signal is emitted directly and the body is checked with no wait, so the change of
        // type must take effect at once.
        Q_EMIT page->typeTabs()->buttons().at(4)->tapped();
        VH_CO_COMPARE(page->body(), AppleMusicSearchPage::Body::empty);
        VH_CO_VERIFY(!page->domainTabs()->isVisibleTo(page));

        // The clear icon: an empty field and the recent keywords again.
        QTest::mouseClick(page->fieldButton(), Qt::LeftButton);
        VH_CO_VERIFY(page->field()->text().isEmpty());
        VH_CO_COMPARE(page->body(), AppleMusicSearchPage::Body::recentKeywords);
        // One chip, since init emptied the stored keywords and the test ran one search. The
        // letters typed for the hint did not become a keyword.
        VH_CO_COMPARE(page->keywordChips().size(), 1);
        VH_CO_VERIFY(page->domainTabs()->isVisibleTo(page));
    }

    // A result's kind reads as one result in every language: "Song · artist", never the tab's "Songs".
    void resultKindsAsShown()
    {
        // The subtitle passed in is "Mira" in each case. The artists row expects the kind alone,
        // so an artist's subtitle must be left out.
        const struct {
            const char *type;
            const char *language;
            QString shown;
        } cases[] = {
            {"songs", "en", QStringLiteral("Song · Mira")},
            {"songs", "ar", QStringLiteral("أغنية · Mira")},
            {"songs", "zh", QStringLiteral("歌曲 · Mira")},
            {"albums", "en", QStringLiteral("Album · Mira")},
            {"playlists", "en", QStringLiteral("Playlist · Mira")},
            {"music-videos", "en", QStringLiteral("Music Video · Mira")},
            {"stations", "ar", QStringLiteral("محطة · Mira")},
            {"artists", "en", QStringLiteral("Artist")},
        };
        ActiveLocale &locale = ActiveLocale::instance();
        // All three parts are kept, so the locale put back at the end has its script and country
        // and not just its language.
        const QStringList before{locale.languageCode(), locale.scriptCode(), locale.countryCode()};
        for (const auto &c : cases) {
            locale.set(QString::fromLatin1(c.language));
            const QString line = AppleMusicSearchResultRow::subtitleLine(item(QStringLiteral("x"), QString::fromLatin1(c.type), QStringLiteral("X"), QStringLiteral("Mira")));
            // The language is set before this point because the translation follows the active
            // locale. The row builds its line first, and that finished line, artist included, is
            // then translated as a whole.
            QCOMPARE(localizeHardcodedUiText(line), c.shown);
        }
        locale.set(before[0], before[1], before[2]);
    }

    // Rows by type: the subtitle's label, what a tap opens, and the playing colour's rule.
    void resultRowsByType() { VH_RUN_CORO(resultRowsByTypeBody()); }
    QCoro::Task<> resultRowsByTypeBody()
    {
        AppleMusicSearchPage *page = co_await openSearch();
        // A library type gets the general label and not the one for albums, and the padding is
        // trimmed: " Band " shows as "Band" after the dot.
        VH_CO_COMPARE(AppleMusicSearchResultRow::subtitleLine(item(QStringLiteral("a"), QStringLiteral("library-albums"), QStringLiteral("A"), QStringLiteral(" Band "))),
                      QStringLiteral("内容 · Band"));
        VH_CO_COMPARE(AppleMusicSearchResultRow::subtitleLine(item(QStringLiteral("r"), QStringLiteral("artists"), QStringLiteral("R"), QStringLiteral("x"))),
                      QStringLiteral("艺人"));
        // A blank subtitle counts as none, so the label stands alone without a trailing dot.
        VH_CO_COMPARE(AppleMusicSearchResultRow::subtitleLine(item(QStringLiteral("v"), QStringLiteral("music-videos"), QStringLiteral("V"), QStringLiteral(" "))),
                      QStringLiteral("音乐视频"));
        // A music video opens nothing, so the search page must still be on top right after the
        // tap. The library album that follows does open a page.
        page->_handleResultTap(item(QStringLiteral("v"), QStringLiteral("music-videos"), QStringLiteral("V")));
        VH_CO_COMPARE(top(), page);
        page->_handleResultTap(item(QStringLiteral("l.1"), QStringLiteral("library-albums"), QStringLiteral("Album")));
        VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicAlbumDetailPage *>(top()) != nullptr; }));

        AppleMusicSearchResultModel model;
        model.setProvider(m_music);
        // Title and artist are the same in both rows and just the type differs, so a mark on the
        // first row alone proves that the type decides.
        model.setItems({item(QStringLiteral("s"), QStringLiteral("songs"), QStringLiteral("Wave"), QStringLiteral("Jobim")),
                        item(QStringLiteral("a"), QStringLiteral("albums"), QStringLiteral("Wave"), QStringLiteral("Jobim"))});
        // The title and artist are written into the song's JSON form and read back. The row says
        // "Jobim" and the playing song "Antonio Carlos Jobim", so the artists must match without
        // being equal.
        nlohmann::ordered_json song = MusicModel(QStringLiteral("wave.flac"), QStringLiteral("/m/wave.flac")).toJson();
        song["title"] = "Wave";
        song["artist"] = "Antonio Carlos Jobim";
        m_music->setCurrentPlayingMusic(MusicModel::fromJson(song));
        m_music->setPlayingState(true);
        VH_CO_VERIFY(model.index(0).data(TrackListModel::MarkRole).toInt() == int(TrackMark::playing));
        VH_CO_VERIFY(model.index(1).data(TrackListModel::MarkRole).toInt() != int(TrackMark::playing));
        // The same song is still current but no longer playing, and that is enough to lose the
        // mark.
        m_music->setPlayingState(false);
        VH_CO_VERIFY(model.index(0).data(TrackListModel::MarkRole).toInt() != int(TrackMark::playing));
    }

    void fallbackCoverTexts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The title is trimmed first. Nothing left gives a fixed character, one character is used
        // as it is, and a longer title gives its first two: "Blue Train" becomes "Bl".
        QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("音");
        QTest::newRow("one") << QStringLiteral(" 雨 ") << QStringLiteral("雨");
        QTest::newRow("long") << QStringLiteral("Blue Train") << QStringLiteral("Bl");
    }
    void fallbackCoverTexts()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QCOMPARE(AppleMusicSearchResultRow::fallbackCoverText(title), text);
        // The hue must depend on the id alone, so that a cover keeps its colour each time it is
        // drawn.
        QCOMPARE(AppleMusicSearchResultRow::fallbackHue(QStringLiteral("id-1")), AppleMusicSearchResultRow::fallbackHue(QStringLiteral("id-1")));
    }

    // In German the selected tab's underline is as wide as its translated label.
    void underlineFollowsTheTranslatedLabel() { VH_RUN_CORO(underlineBody()); }
    QCoro::Task<> underlineBody()
    {
        // The language is set before the page is built, so the tab labels are made in German from
        // the start.
        VH_CO_VERIFY(S::activate(QStringLiteral("de")));
        AppleMusicSearchPage *page = co_await openSearch();
        AppleMusicSearchTabButton *library = page->domainTabs()->buttons().at(1);
        VH_CO_VERIFY(library->shownLabel() != QStringLiteral("你的资料库"));
        Q_EMIT library->tapped();
        // The underline may need time to reach its width, so the test waits until it equals the
        // label's width.
        VH_CO_VERIFY(co_await waitUntil([&] { return library->underlineWidth() == library->labelWidth(); }, 2000));
        // Two widths of 0 would also be equal, so this makes sure that the label really has a
        // width.
        VH_CO_VERIFY(library->labelWidth() > 40);
        VH_CO_COMPARE(page->domainTabs()->buttons().at(0)->underlineWidth() == 0, true);
    }

    // The Library tab's entries read as the library's lists in English and as given in Chinese.
    void libraryHeadingsReadAsLists()
    {
        // Reads the headings anew at each call, so every call gives them in the language active at
        // that moment.
        const auto headings = [] {
            QStringList out;
            for (const AppleMusicLibraryTab::Entry &entry : AppleMusicLibraryTab::entries())
                out << AppleMusicLibraryTab::heading(nullptr, entry.type);
            return out;
        };
        QVERIFY(S::activate(QStringLiteral("en")));
        QCOMPARE(headings(), (QStringList{"Recently Added", "Playlists", "Albums", "Songs", "Artists"}));
        QVERIFY(S::activate(QStringLiteral("zh")));
        // The labels as stored in the entries, without translation. In Chinese the headings must
        // equal them exactly.
        QStringList given;
        for (const AppleMusicLibraryTab::Entry &entry : AppleMusicLibraryTab::entries())
            given << entry.label;
        QCOMPARE(headings(), given);
    }

    // The Library tab: the name as received but trimmed, a blank one, and where each entry leads.
    void libraryTabNameAndEntries() { VH_RUN_CORO(libraryTabBody()); }
    QCoro::Task<> libraryTabBody()
    {
        // Set before the tab opens, because the tab loads the name by itself without a call from
        // the test.
        m_library->displayName = QStringLiteral("  Ann Lee  ");
        AppleMusicLibraryTab *tab = co_await openPage<AppleMusicLibraryTab>([] { return new AppleMusicLibraryTab(); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !tab->userDisplayName().isEmpty(); }));
        VH_CO_COMPARE(tab->userDisplayName(), QStringLiteral("Ann Lee"));
        VH_CO_VERIFY(tab->nameLabel()->isVisibleTo(tab));
        VH_CO_COMPARE(tab->entryCards().size(), 5);
        for (QWidget *card : tab->entryCards())
            VH_CO_VERIFY(!AppleMusicLibraryTab::cardUsesFallbackIcon(card));
        // A missing asset: the fallback icon, drawn in the accent red.
        std::unique_ptr<QWidget> missing(AppleMusicLibraryTab::makeEntryCard(
            {QStringLiteral("专辑"), QStringLiteral("assets/images/icon_apple_none.png"), AppleMusicLibraryTab::EntryType::albums}, {}, nullptr));
        // The card is never shown, so no layout gives it a size; grab draws it at the size set
        // here.
        missing->resize(300, 62);
        VH_CO_VERIFY(AppleMusicLibraryTab::cardUsesFallbackIcon(missing.get()));
        const QImage drawn = missing->grab().toImage();
        bool red = false;
        // Looks through the left 60 columns at most, where the icon is, and stops at the first
        // hit. Low green is needed because white also has high red: (255, 255, 255) fails on
        // green, while (250, 40, 60) passes.
        for (int y = 0; y < drawn.height() && !red; ++y)
            for (int x = 0; x < qMin(60, drawn.width()) && !red; ++x)
                red = drawn.pixelColor(x, y).red() > 200 && drawn.pixelColor(x, y).green() < 90;
        VH_CO_VERIFY(red);

        // Pairs the position of a card with the collection it opens. Position 3 is absent because
        // that card leads to the songs page, checked after the loop.
        const QList<std::pair<int, AppleMusicLibraryCollectionType>> collections{
            {0, AppleMusicLibraryCollectionType::recentAdded},
            {1, AppleMusicLibraryCollectionType::playlists},
            {2, AppleMusicLibraryCollectionType::albums},
            {4, AppleMusicLibraryCollectionType::artists}};
        for (const auto &[index, type] : collections) {
            QTest::mouseClick(tab->entryCards().at(index), Qt::LeftButton);
            // Waits for the end of the transition too, since the pop below should start from a
            // settled navigator. The wait after the pop does the same for the next click.
            VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicLibraryCollectionPage *>(top()) && !m_root->isTransitionRunning(); }));
            auto *page = qobject_cast<AppleMusicLibraryCollectionPage *>(top());
            VH_CO_COMPARE(page->collectionType(), type);
            VH_CO_COMPARE(page->title(), AppleMusicLibraryTab::heading(tab, AppleMusicLibraryTab::entries().at(index).type));
            m_root->maybePop();
            VH_CO_VERIFY(co_await waitUntil([&] { return top() == tab && !m_root->isTransitionRunning(); }));
        }
        QTest::mouseClick(tab->entryCards().at(3), Qt::LeftButton);
        VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicLibrarySongsPage *>(top()) != nullptr; }));

        // A blank name shows the circle alone; a tab closed before the answer drops it.
        m_library->displayName = QStringLiteral("   ");
        // This tab is not in the navigator. Its loading is awaited directly, so the checks below
        // run after the answer has been handled.
        AppleMusicLibraryTab blank;
        co_await blank._loadUserDisplayName();
        VH_CO_VERIFY(blank.userDisplayName().isEmpty());
        VH_CO_VERIFY(blank.nameLabel()->isHidden());
        m_api->route(QStringLiteral("/v1/me/social-profile"), [](const Request &) {
            return Reply{200, fx::dump(fx::json{{"data", {{{"id", "me"}, {"attributes", {{"name", "Late"}}}}}}}), 150};
        });
        // Nothing is compared after this. The step passes if the test is still running once the
        // late answer has had time to arrive, so the wait has to outlast the reply's delay.
        auto *closing = new AppleMusicLibraryTab();
        delete closing;
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    }

    // Songs: 25 a page, the ids kept across pages, blank and padded ids, a tap plays the song.
    void songsPaging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("repeatInSecond");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<int>("pageIndex");
        // A full first page does not show that the list has ended, so a second request at offset
        // 25 is needed. It brings nothing, and the page index stays at 0.
        QTest::newRow("exactly 25") << 25 << false << 25 << QList<int>{0, 25} << 0;
        // The second page brings 5 songs, fewer than 25, which ends the paging at index 1.
        QTest::newRow("30") << 30 << false << 30 << QList<int>{0, 25} << 1;
        // The second page holds 25 songs, one of them already shown, so 24 are new and the total
        // is 25 + 24 = 49. The paging ends there: offset 50 is never asked for, although 60 songs
        // exist.
        QTest::newRow("a repeat stops paging") << 60 << true << 49 << QList<int>{0, 25} << 1;
    }
    void songsPaging()
    {
        QFETCH(int, count);
        QFETCH(bool, repeatInSecond);
        QFETCH(int, rows);
        QFETCH(QList<int>, offsets);
        QFETCH(int, pageIndex);
        VH_RUN_CORO(songsPagingBody(count, repeatInSecond, rows, offsets, pageIndex));
    }
    // The arguments are taken by value, so the coroutine keeps its own copies while it is
    // suspended.
    QCoro::Task<> songsPagingBody(int count, bool repeatInSecond, int rows, QList<int> offsets, int pageIndex)
    {
        m_library->songs = songs(count);
        // Index 30 lies in the second page, which covers 25 to 49. The padded id equals i.3 from
        // the first page once trimmed, so this tests the comparison across pages as well as the
        // trimming.
        if (repeatInSecond)
            m_library->songs[30] = fx::librarySong(QStringLiteral(" i.3 "), QStringLiteral("Again"), QStringLiteral("Artist"));
        auto *page = co_await openPage<AppleMusicLibrarySongsPage>([] { return new AppleMusicLibrarySongsPage(); }, 420);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->tracks().size(), 25);
        VH_CO_VERIFY(page->hasMore());
        VH_CO_VERIFY(apple().loginForced.size() >= 1);
        // The rows make the page scroll: the user reaches the end by scrolling, as the paging expects.
        VH_CO_VERIFY(co_await waitUntil([&] { return page->scrollArea()->verticalScrollBar()->maximum() > 0; }));
        scrollToEnd(page);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoadingMore() && !page->hasMore(); }));
        // One more call when nothing is left. The short wait gives an unwanted request time to be
        // recorded before the offsets are compared.
        page->loadMoreIfNearEnd();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        VH_CO_COMPARE(page->tracks().size(), rows);
        VH_CO_COMPARE(page->pageIndex(), pageIndex);
        VH_CO_COMPARE(offsetsOf(QStringLiteral("/v1/me/library/songs")), offsets);
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/songs")).first().queryValue(QStringLiteral("limit")), QStringLiteral("25"));

        clickRow(page->list(), 1);
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().plays.size() == 1; }));
    }

    void songsWithoutUserTokenShowTheErrorAndDoNotPage() { VH_RUN_CORO(songsNoTokenBody()); }
    QCoro::Task<> songsNoTokenBody()
    {
        // Set before the page opens, because the page gets its login from the player while
        // loading. The token that init put in the config does not help: the load must still fail.
        apple().login = devicesim::SimBridges::Apple::Login::noUserToken;
        m_library->songs = songs(30);
        auto *page = co_await openPage<AppleMusicLibrarySongsPage>([] { return new AppleMusicLibrarySongsPage(); });
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->errorMessage().value_or(QString()), QStringLiteral("加载失败: FormatException: 缺少 Music-User-Token，请先完成设备登录"));
        VH_CO_COMPARE(page->states()->shown(), StateView::Shown::error);
        // The load stops at the missing token, before any request for songs is sent.
        VH_CO_VERIFY(m_api->requestsTo(QStringLiteral("/v1/me/library/songs")).isEmpty());
        // With the error shown, and even with a token held again, scrolling asks nothing.
        AppleMusicLocalConfig::setRuntimeTokens(m_api->developerToken, QStringLiteral("1.6.0"), m_api->userToken);
        page->loadMoreIfNearEnd();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        VH_CO_VERIFY(m_api->requestsTo(QStringLiteral("/v1/me/library/songs")).isEmpty());

        // Three songs become one: " a " equals "a" after trimming and is dropped as a repeat, and
        // the blank id is dropped because it names no song.
        const QList<AppleMusicTrack> distinct = AppleMusicLibrarySongsPage::_distinctTracksById(
            AppleMusicTrack::fromApiList(nlohmann::ordered_json::array({fx::librarySong(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("x")),
                                                                        fx::librarySong(QStringLiteral(" a "), QStringLiteral("A2"), QStringLiteral("x")),
                                                                        fx::librarySong(QStringLiteral(" "), QStringLiteral("B"), QStringLiteral("x"))})));
        VH_CO_COMPARE(distinct.size(), 1);
    }

    // Collections: the page fetch by type, blank ids, taps by type and the card side on a wide window.
    void collectionPage() { VH_RUN_CORO(collectionPageBody()); }
    QCoro::Task<> collectionPageBody()
    {
        // With the blank entry added there are 26 items. The first page is full with 25, and the
        // second holds just the blank one. Dropping it leaves 25 items and ends the paging.
        m_library->recentlyAdded = albums(25);
        m_library->recentlyAdded.append(fx::libraryItem(QStringLiteral(" "), QStringLiteral("library-albums"), QStringLiteral("Blank")));
        auto *page = co_await openPage<AppleMusicLibraryCollectionPage>(
            [] { return new AppleMusicLibraryCollectionPage(QStringLiteral("最近添加"), AppleMusicLibraryCollectionType::recentAdded); }, 1200);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->isLoading(); }));
        VH_CO_COMPARE(page->items().size(), 25);
        VH_CO_COMPARE(m_api->requestsTo(QStringLiteral("/v1/me/library/recently-added")).first().queryValue(QStringLiteral("limit")), QStringLiteral("25"));
        scrollToEnd(page);
        VH_CO_VERIFY(co_await waitUntil([&] { return !page->hasMore(); }));
        VH_CO_COMPARE(page->items().size(), 25);
        for (const AppleMusicItem &shown : page->items())
            VH_CO_VERIFY(!shown.id.trimmed().isEmpty());
        // On a window this wide the cards keep a side of 140 and the first one starts at the left
        // edge, so the spare width neither stretches nor centres them.
        VH_CO_COMPARE(page->grid()->gridCells()->cardSide(), 140);
        VH_CO_COMPARE(page->grid()->cardRect(0).left(), 0);

        // The taps are given straight to the handler, so types that are not in the loaded list can
        // be tried. A song plays, a station does nothing and a playlist opens its page.
        page->_handleItemTap(item(QStringLiteral("i.9"), QStringLiteral("library-songs"), QStringLiteral("Song")));
        VH_CO_VERIFY(co_await waitUntil([&] { return apple().plays.size() == 1; }));
        page->_handleItemTap(item(QStringLiteral("x"), QStringLiteral("stations"), QStringLiteral("Radio")));
        VH_CO_COMPARE(top(), page);
        page->_handleItemTap(item(QStringLiteral("p.7"), QStringLiteral("library-playlists"), QStringLiteral("Mine")));
        VH_CO_VERIFY(co_await waitUntil([&] { return qobject_cast<AppleMusicPlaylistDetailPage *>(top()) != nullptr; }));
    }
};
// Registers the class with the test runner. The moc include below must stay after the class,
// because a Q_OBJECT class defined in a source file needs its generated code in the same file.
VH_TEST_CLASS(AppleMusicSearchLibraryPagesTest)

#include "apple_music_search_library_pages_test.moc"
