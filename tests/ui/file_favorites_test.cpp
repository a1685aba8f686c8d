/*
 * Runs the favourites screens against a simulated player and compares what they show with what the
 * player was asked. One simulator serves the whole class, and init() gives it blank storage, a
 * default script and an empty request log before each test. A coroutine body fills the storage,
 * opens a screen through openList() or openBrowser(), calls the screen's own steps and reads back
 * its state, the toasts and the recorded requests. The data has to be in place before the screen
 * opens, because opening it already fetches. sourceNames() and identities() check plain functions
 * and open no screen.
 */
#include "library_test_support.h"

#include "data/services/device_clients.h"
#include "screens/storage/file_favorite_browse_screen.h"
#include "screens/storage/file_favorites_screen.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "screens/storage/storage_file_list_view.h"
#include "screens/storage/storage_navigation.h"
#include "kit/widgets/common/placeholder_page.h"

#include "sim_cd_routes.h"
#include "sim_storage_routes.h"

#include <QtWidgets/QAbstractButton>

#include <nlohmann/json.hpp>

using namespace librarytest;

namespace {

const QString kFileFavoritesHost = QStringLiteral("127.0.172.2");
const QString kFileFavoritesSn = QStringLiteral("FAV-SIM-1");

using Folder = devicesim::SimStorage::Folder;

// A favourite whose top folder holds three folders and three files, one of them nested deeper.
void useFavoriteTree(devicesim::SimStorage &storage)
{
    storage.favorites = {devicesim::SimStorage::Favorite{1, QStringLiteral("LOCAL"), QStringLiteral("Fav"), QStringLiteral("/fav")}};
    // The map is keyed by the parent path, and a folder's files sit in its own entry there. So the
    // three files of /fav are listed under the key "/", while the key "/fav" holds its sub-folders
    // A, B and C.
    storage.folders.insert(QStringLiteral("/"), {Folder{QStringLiteral("fav"), QStringLiteral("/fav"),
                                                        {QStringLiteral("1.flac"), QStringLiteral("2.MP3"), QStringLiteral("notes.txt")}}});
    storage.folders.insert(QStringLiteral("/fav"), {Folder{QStringLiteral("A"), QStringLiteral("/fav/A"), {QStringLiteral("deep.wav")}},
                                                    Folder{QStringLiteral("B"), QStringLiteral("/fav/B"), {}},
                                                    Folder{QStringLiteral("C"), QStringLiteral("/fav/C"), {}}});
}

FileFavorite favorite(qint64 id = 1, const QString &name = QStringLiteral("Fav"))
{
    FileFavorite f;
    f.id = id;
    f.displayName = name;
    f.displayPath = QStringLiteral("/fav");
    return f;
}

// Keeps order and duplicates, so a comparison with the result also catches an entry that is listed
// twice or in the wrong place.
QStringList names(const QList<FileFavoriteNode> &nodes)
{
    QStringList out;
    for (const FileFavoriteNode &n : nodes)
        out.append(n.name);
    return out;
}

} // namespace

// The file favourites list and a favourite's browser against the simulated player: source names,
// the empty, failed and unsupported cases, cursor paging with repeated entries, the pop guard,
// a failed sub-folder with its retry, and playing a file.
class FileFavoritesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    devicesim::SimCdScript &script() { return m_sim->cdScript(); }
    // Counts since init() emptied the log, over the whole test, which is why some checks compare
    // with an earlier count.
    int browses() const { return int(m_sim->requests(QStringLiteral("/server/favorites/browse")).size()); }

    // Gives null when the connection, the push or the wait fails, so callers verify the pointer
    // first. The wait ends on any view other than loading, so a list that failed to load is
    // returned as well.
    QCoro::Task<FileFavoritesScreen *> openList(LibraryRig &rig)
    {
        if (!co_await rig.connect(kFileFavoritesHost, kFileFavoritesSn))
            co_return nullptr;
        auto *screen = rig.push<FileFavoritesScreen>([] { return new FileFavoritesScreen; });
        if (!screen || !co_await waitFor([screen] { return screen->shownView() != FileFavoritesScreen::View::loading; }))
            co_return nullptr;
        co_return screen;
    }

    // Opens the browser over a placeholder page instead of a loaded list. It returns once paging
    // has come to rest, so a body starts with no request under way; a folder that still has more
    // pages when the wait runs out gives null.
    QCoro::Task<FileFavoriteBrowseScreen *> openBrowser(LibraryRig &rig, bool playSupported = true)
    {
        if (!co_await rig.connect(kFileFavoritesHost, kFileFavoritesSn))
            co_return nullptr;
        auto *host = rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("list"), QStringLiteral("List")); });
        if (!host)
            co_return nullptr;
        FileFavoriteBrowseScreen::open(host, favorite(), playSupported);
        if (!co_await waitFor([&rig] { return qobject_cast<FileFavoriteBrowseScreen *>(rig.root->currentRoute()->page()) && !rig.root->isTransitionRunning(); }))
            co_return nullptr;
        auto *screen = qobject_cast<FileFavoriteBrowseScreen *>(rig.root->currentRoute()->page());
        // Leaving the loading view means only that the first page is in. With two entries a page,
        // as in pagingBody(), the further pages still have to arrive.
        if (!co_await waitFor([screen] { return screen->shownView() != FileFavoriteBrowseScreen::View::loading && !screen->isLoadingMore() && !screen->hasMore(); }))
            co_return nullptr;
        co_return screen;
    }

    QCoro::Task<> listBody()
    {
        devicesim::useEveryFavoriteSource(m_sim->storage());
        LibraryRig rig;
        FileFavoritesScreen *screen = co_await openList(rig);
        VH_CO_VERIFY(screen);
        VH_CO_COMPARE(screen->favorites().size(), qsizetype(8));
        VH_CO_VERIFY(!screen->showsEmptyMessage());
        // A device that cannot browse inside favourites lists them but opens none.
        script().favoritesBrowseSupported = false;
        // The support flag comes with the list's answer, so a changed script does not show on the
        // screen until it loads again. Awaiting _load() also means that the answer has been
        // handled when the checks run.
        co_await screen->_load();
        VH_CO_COMPARE(screen->favorites().size(), qsizetype(8));
        screen->_open(screen->favorites().first());
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(screen).fileFavoritesBrowseUnsupported()));
        VH_CO_COMPARE(rig.root->currentRoute()->page(), screen);
        // No favourites: the empty message on a list that can still be pulled.
        m_sim->storage().favorites.clear();
        co_await screen->_load();
        VH_CO_VERIFY(screen->showsEmptyMessage());
        VH_CO_COMPARE(screen->shownView(), FileFavoritesScreen::View::list);
        // A failed request: the error view with the catalogue text, both flags off.
        m_sim->setFault(QStringLiteral("/server/favorites"), devicesim::Fault::withStatus(500));
        co_await screen->_load();
        VH_CO_COMPARE(screen->shownView(), FileFavoritesScreen::View::error);
        VH_CO_COMPARE(screen->errorText(), std::optional<QString>(S::of(screen).fileFavoritesLoadFailed()));
        VH_CO_VERIFY(!screen->browseSupported() && !screen->playSupported());
        m_sim->http().clearFaults();
        // Opening one goes to its browser.
        devicesim::useEveryFavoriteSource(m_sim->storage());
        script().favoritesBrowseSupported = true;
        co_await screen->_load();
        screen->_open(screen->favorites().first());
        VH_CO_VERIFY(co_await waitFor([&rig] { return qobject_cast<FileFavoriteBrowseScreen *>(rig.root->currentRoute()->page()); }));
        // The browser's first page is answered here, not in the next case's request record.
        auto *browser = qobject_cast<FileFavoriteBrowseScreen *>(rig.root->currentRoute()->page());
        VH_CO_VERIFY(co_await waitFor([browser] { return browser->shownView() != FileFavoriteBrowseScreen::View::loading; }));
    }

    QCoro::Task<> pagingBody()
    {
        useFavoriteTree(m_sim->storage());
        // Three folders and three files at two entries a page make three pages.
        m_sim->storage().favoritePageSize = 2;
        script().repeatEntryOnLaterPage = true;
        LibraryRig rig;
        FileFavoriteBrowseScreen *screen = co_await openBrowser(rig);
        VH_CO_VERIFY(screen);
        // Three pages of two, each later one repeating an entry already shown: listed once.
        VH_CO_COMPARE(names(screen->folders()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        VH_CO_COMPARE(names(screen->files()), (QStringList{QStringLiteral("1.flac"), QStringLiteral("2.MP3"), QStringLiteral("notes.txt")}));
        VH_CO_VERIFY(!screen->footerShown());
        // One request per page: the first, then the cursors "2" and "4".
        VH_CO_COMPARE(browses(), 3);
        // Leaves time for a stray fourth request to turn up, which a count taken right after the
        // last page could miss.
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        VH_CO_COMPARE(browses(), 3);
        const nlohmann::ordered_json first = nlohmann::ordered_json::parse(m_sim->requests(QStringLiteral("/server/favorites/browse")).first().body.toStdString());
        // The screen asks for 100 entries and still receives two, so a short page is no sign of
        // the end. The default 0 makes a missing limit fail the comparison.
        VH_CO_COMPARE(first.value("limit", 0), 100);
        VH_CO_VERIFY(!first.contains("cursor") && !first.contains("nodeRef"));
    }

    QCoro::Task<> cursorEdgesBody()
    {
        useFavoriteTree(m_sim->storage());
        LibraryRig rig;
        // A device that names the same cursor again and again ends after the page that repeats it.
        m_sim->setFault(QStringLiteral("/server/favorites/browse"), devicesim::Fault::withBody(
            R"({"isSuccess":true,"folders":[{"name":"X","nodeRef":"","displayPath":"/x"},{"name":"X","nodeRef":"","displayPath":"/x"}],)"
            R"("files":[],"hasMore":true,"nextCursor":"5"})"));
        // The fixed body answers the whole paging. The first answer names cursor 5, the request
        // made with 5 is told 5 again, and paging stops there: two requests.
        FileFavoriteBrowseScreen *screen = co_await openBrowser(rig);
        VH_CO_VERIFY(screen);
        VH_CO_COMPARE(browses(), 2);
        // X comes twice on each of the two pages, four times in all, with an empty nodeRef and the
        // same path. One row is left.
        VH_CO_COMPARE(screen->folders().size(), qsizetype(1));
        VH_CO_VERIFY(!screen->hasMore());
        // More announced without a cursor: no footer, nothing more asked.
        m_sim->setFault(QStringLiteral("/server/favorites/browse"), devicesim::Fault::withBody(
            R"({"isSuccess":true,"folders":[],"files":[{"name":"a.flac","nodeRef":"n1"}],"hasMore":true,"nextCursor":" "})"));
        {
            // No target node stands for the favourite's top folder, and the current history is
            // handed back unchanged, so this is a reload in place.
            const _BrowseNavigation top{std::nullopt, screen->history()};
            co_await screen->_navigate(top);
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        VH_CO_VERIFY(!screen->footerShown());
        // The log still holds the requests of the case above, so the check is for no growth and
        // not for a fixed number.
        const int settled = browses();
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        VH_CO_COMPARE(browses(), settled);
        // A failed further page keeps the entries and offers Retry in the footer.
        m_sim->setFault(QStringLiteral("/server/favorites/browse"), devicesim::Fault::withBody(
            R"({"isSuccess":true,"folders":[],"files":[{"name":"a.flac","nodeRef":"n1"}],"hasMore":true,"nextCursor":"9"})"));
        {
            const _BrowseNavigation top{std::nullopt, screen->history()};
            co_await screen->_navigate(top);
        }
        // The swap comes right after the awaited reload. If the next page were still answered with
        // the old body, cursor 9 would repeat and paging would end with no error to show.
        m_sim->setFault(QStringLiteral("/server/favorites/browse"), devicesim::Fault::withBody(R"({"isSuccess":false,"message":""})"));
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->loadMoreError().has_value(); }));
        VH_CO_COMPARE(screen->files().size(), qsizetype(1));
        VH_CO_VERIFY(screen->hasMore() && screen->footerShown());
        m_sim->http().clearFaults();
    }

    QCoro::Task<> navigationBody()
    {
        useFavoriteTree(m_sim->storage());
        LibraryRig rig;
        FileFavoriteBrowseScreen *screen = co_await openBrowser(rig);
        VH_CO_VERIFY(screen);
        const S &s = S::of(screen);
        co_await screen->_openFolder(screen->folders().first());
        VH_CO_COMPARE(screen->breadcrumbBar()->crumbs(), (QStringList{s.rootDirectory(), QStringLiteral("Fav"), QStringLiteral("A")}));
        VH_CO_COMPARE(names(screen->files()), QStringList{QStringLiteral("deep.wav")});
        // The system back below the top level goes up instead of closing.
        VH_CO_VERIFY(rig.root->maybePop());
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->history().size() == 1 && screen->shownView() == FileFavoriteBrowseScreen::View::list; }));
        VH_CO_COMPARE(rig.root->currentRoute()->page(), screen);
        // A sub-folder that fails keeps the breadcrumb above it; Retry repeats the same folder.
        FileFavoriteNode broken;
        broken.name = QStringLiteral("Broken");
        broken.nodeRef = QStringLiteral("bogus");
        co_await screen->_openFolder(broken);
        VH_CO_COMPARE(screen->shownView(), FileFavoriteBrowseScreen::View::error);
        // Still one entry: a folder enters the history only once it has loaded.
        VH_CO_COMPARE(screen->history().size(), qsizetype(1));
        auto *retry = screen->findChild<QAbstractButton *>(QStringLiteral("stateRetry"));
        VH_CO_VERIFY(retry && retry->isVisible());
        const int before = browses();
        retry->click();
        VH_CO_VERIFY(co_await waitFor([this, before] { return browses() == before + 1; }));
        const nlohmann::ordered_json again = nlohmann::ordered_json::parse(m_sim->requests(QStringLiteral("/server/favorites/browse")).last().body.toStdString());
        VH_CO_COMPARE(again.value("nodeRef", ""), std::string("bogus"));
        // Tapping the favourite's own label goes to its top folder; the root label leaves.
        co_await screen->_goToBreadcrumb(0);
        {
            const _BrowseNavigation top{std::nullopt, screen->history()};
            co_await screen->_navigate(top);
        }
        VH_CO_COMPARE(screen->shownView(), FileFavoriteBrowseScreen::View::list);
        // The screen is destroyed after its route leaves, so from the tap on only this guarded
        // pointer may be asked.
        QPointer<FileFavoriteBrowseScreen> alive(screen);
        // Crumb 0 on the bar is the root label, while _goToBreadcrumb(0) above meant the favourite
        // itself: the bar has one more label in front.
        Q_EMIT screen->breadcrumbBar()->crumbTapped(0);
        VH_CO_VERIFY(co_await waitFor([&alive] { return !alive; }));
    }

    QCoro::Task<> playBody()
    {
        useFavoriteTree(m_sim->storage());
        LibraryRig rig;
        FileFavoriteBrowseScreen *screen = co_await openBrowser(rig, false);
        VH_CO_VERIFY(screen);
        co_await screen->_playFile(screen->files().first());
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(screen).fileFavoritesPlayUnsupported()));
        VH_CO_COMPARE(m_sim->storage().favoritePlays.size(), qsizetype(0));
        rig.root->pop();

        FileFavoriteBrowseScreen *playing = co_await openBrowser(rig, true);
        VH_CO_VERIFY(playing);
        // Two quick taps: one request.
        m_sim->setFault(QStringLiteral("/server/favorites/play"), devicesim::Fault::delayedHead(300));
        // The task runs at once up to its first wait, so the tap is already in flight here without
        // being awaited. The delayed answer keeps it open for the checks and the second tap.
        QCoro::Task<> first = playing->_playFile(playing->files().at(0));
        VH_CO_COMPARE(playing->playingNodeRef(), std::optional<QString>(playing->files().at(0).nodeRef));
        // The row of the file being asked for shows its spinner; its title keeps its colour.
        const int busyRow = int(playing->folders().size());
        VH_CO_VERIFY(playing->listView()->model()->isBusy(busyRow));
        VH_CO_VERIFY(!playing->listView()->model()->isHighlighted(busyRow));
        // Returns without a request, since one play is still open. It has to come before the first
        // task is awaited, or it would count as a new play.
        co_await playing->_playFile(playing->files().at(1));
        co_await std::move(first);
        m_sim->http().clearFaults();
        VH_CO_COMPARE(m_sim->storage().favoritePlays.size(), qsizetype(1));
        const nlohmann::ordered_json body = m_sim->storage().favoritePlays.first();
        VH_CO_COMPARE(body.value("favoriteId", 0), 1);
        VH_CO_COMPARE(QString::fromStdString(body.value("nodeRef", "")), playing->files().at(0).nodeRef);
        // The marker must be cleared after the answer, or the next tap below would be dropped as a
        // repeat.
        VH_CO_COMPARE(playing->playingNodeRef(), std::optional<QString>());
        VH_CO_VERIFY(!playing->listView()->model()->isBusy(busyRow));
        // Refused without a message: the catalogue's retry text.
        script().favoritesPlaySupported = false;
        // The screen was opened with play supported, so this tap does go out and the refusal comes
        // from the device.
        co_await playing->_playFile(playing->files().at(1));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(playing).playFailedRetry()));
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kFileFavoritesHost, 0, kFileFavoritesSn); }
    void init()
    {
        m_sim->http().clearRequests();
        m_sim->http().clearFaults();
        // Whole objects are replaced instead of single fields, so a page size, a repeated entry or
        // a support flag set by one test does not reach the next.
        m_sim->storage() = devicesim::SimStorage();
        script() = devicesim::SimCdScript();
    }
    void cleanupTestCase() { m_sim.reset(); }

    // Known types are matched without regard to case or surrounding blanks. For the unknown type
    // ftp the label is shown, and without a label the type itself.
    void sourceNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        const S &s = S::of(nullptr);
        QTest::newRow("local") << "LOCAL" << "" << s.favoriteSourceLocal();
        QTest::newRow("smb, lower case with blanks") << " smb " << "" << "SMB";
        QTest::newRow("nfs") << "nfs" << "" << "NFS";
        QTest::newRow("usb") << "Usb" << "" << s.favoriteSourceUsb();
        QTest::newRow("disk") << "DISK" << "" << s.favoriteSourceDisk();
        QTest::newRow("baidu") << "BAIDU" << "" << s.favoriteSourceBaidu();
        QTest::newRow("webdav") << "webdav" << "" << s.favoriteSourceWebDav();
        QTest::newRow("other with label") << "ftp" << "Old FTP" << "Old FTP";
        QTest::newRow("other without label") << "ftp" << "" << "ftp";
    }
    void sourceNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        FileFavorite f;
        f.sourceType = type;
        if (!label.isEmpty())
            f.sourceLabel = label;
        QCOMPARE(FileFavoritesScreen::_sourceName(S::of(nullptr), f), shown);
    }
    void identities()
    {
        auto node = [](const char *name, const char *ref, const char *path) {
            return FileFavoriteNode{QString::fromUtf8(name), QString::fromUtf8(ref), QString::fromUtf8(path)};
        };
        const QList<FileFavoriteNode> existing{node("a", "r1", "/a"), node("b", "", "/b")};
        const QList<FileFavoriteNode> incoming{node("a again", "r1", "/x"), node("b", "", "/b"), node("c", "", "/c"),
                                               node("c", "", "/c"), node("b", "", "/other")};
        // Where there is a nodeRef it decides: "a again" is dropped because it has r1 like a.
        // Without one the path tells entries apart: b at /b and the second c at /c are dropped, b
        // at /other stays. That leaves a, b, c, b.
        QCOMPARE(names(FileFavoriteBrowseScreen::_appendUnique(existing, incoming)),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("b")}));
    }

    // The bodies are coroutines, in which the plain return inside QVERIFY is not allowed. They use
    // the VH_CO_ checks instead and are run to their end from an ordinary slot that Qt Test can
    // call.
    void list() { VH_RUN_CORO(listBody()); }
    void paging() { VH_RUN_CORO(pagingBody()); }
    void cursorEdges() { VH_RUN_CORO(cursorEdgesBody()); }
    void navigation() { VH_RUN_CORO(navigationBody()); }
    void play() { VH_RUN_CORO(playBody()); }

    // The storage hub's favourites entry opens the list.
    void hubOpensTheList()
    {
        LibraryRig rig;
        StorageNavigation::resetToDefaults();
        auto *host = rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("hub"), QStringLiteral("Hub")); });
        QVERIFY(host);
        StorageNavigation::openFileFavorites(host);
        // This test connects no device, so it checks the kind of page and not what the page lists.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<FileFavoritesScreen *>(rig.root->currentRoute()->page()), vhtest::waitBudget(3000));
    }
};

VH_TEST_CLASS(FileFavoritesTest)
#include "file_favorites_test.moc"
