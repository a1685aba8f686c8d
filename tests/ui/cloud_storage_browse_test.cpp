/*
 * Drives the real browse screen against one simulated player that lives for the whole class, and
 * checks both ends: what the screen shows, and which requests and play bodies the player recorded.
 * The slots run coroutine bodies, which go through openScreen() to connect, push a host page and
 * wait until the first listing has settled. Inside a body the steps build on each other, since
 * each tap starts from the folder the previous one left open. init() replaces the player's storage
 * and script and clears its requests and faults before each test, so a body sets up its own
 * folders or faults before opening the screen.
 */
#include "library_test_support.h"

#include "core/localization/hardcoded_ui_text.h"
#include "data/services/device_clients.h"
#include "screens/storage/cloud_storage_browse_screen.h"
#include "screens/storage/storage_breadcrumb_bar.h"
#include "kit/widgets/common/placeholder_page.h"

#include "sim_cd_routes.h"
#include "sim_storage_routes.h"

#include <QtWidgets/QAbstractButton>

#include <nlohmann/json.hpp>

using namespace librarytest;

namespace {

// A loopback address and a serial number used both to start the simulator and to connect the rig,
// so the two sides have to agree on them.
const QString kCloudStorageBrowseHost = QStringLiteral("127.0.172.3");
const QString kCloudStorageBrowseSn = QStringLiteral("CLOUD-SIM-1");

using Folder = devicesim::SimStorage::Folder;

// Keeps the order of the entries, so comparing the result checks the sorting as well as the names.
QStringList entryNames(const QList<CloudStorageBrowseScreen::Entry> &entries)
{
    QStringList out;
    for (const CloudStorageBrowseScreen::Entry &e : entries)
        out.append(e.name);
    return out;
}

} // namespace

// The cloud-drive and WebDAV browser against the simulated player: the handed-over first listing,
// browsing with the breadcrumb and the back arrow, the play bodies with the folder's music files,
// the refusals and the files that are not music.
class CloudStorageBrowseTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Counts folder listings since init() last cleared the recorded requests.
    int listings() const { return int(m_sim->requests(QStringLiteral("/server/list/folder")).size()); }

    // The top folder is stored under the key "webdav", deeper ones under their path. Call it
    // before the first listing; init() has put the default storage back by then.
    void useWebDavTree()
    {
        devicesim::SimStorage &storage = m_sim->storage();
        storage.folders.insert(QStringLiteral("webdav"), {Folder{QStringLiteral("Albums"), QStringLiteral("/dav/Albums"),
                                                                 {QStringLiteral("a.flac"), QStringLiteral("notes.txt"), QStringLiteral("b.mp3")}}});
        storage.folders.insert(QStringLiteral("/dav/Albums"), {Folder{QStringLiteral("Live"), QStringLiteral("/dav/Albums/Live"), {QStringLiteral("c.dsf")}}});
    }

    // Returns null as soon as a step fails, so callers must verify the result. Pass connect as
    // false when the rig is already connected. The returned screen has left its loading view but
    // may be showing an error; without a listing it has to fetch the first one itself.
    QCoro::Task<CloudStorageBrowseScreen *> openScreen(LibraryRig &rig, CloudStorageSource source, std::optional<FolderListResponse> listing,
                                                       bool connect = true)
    {
        if (connect && !co_await rig.connect(kCloudStorageBrowseHost, kCloudStorageBrowseSn))
            co_return nullptr;
        auto *host = rig.push<PlaceholderPage>([] { return new PlaceholderPage(QStringLiteral("discover"), QStringLiteral("Discover")); });
        if (!host)
            co_return nullptr;
        CloudStorageBrowseScreen::open(host, QStringLiteral("WebDAV"), source, listing);
        // Waits for the page transition as well as the page, so that later clicks and route checks
        // do not meet a half-finished push.
        if (!co_await waitFor([&rig] { return qobject_cast<CloudStorageBrowseScreen *>(rig.root->currentRoute()->page()) && !rig.root->isTransitionRunning(); }))
            co_return nullptr;
        auto *screen = qobject_cast<CloudStorageBrowseScreen *>(rig.root->currentRoute()->page());
        if (!co_await waitFor([screen] { return screen->shownView() != CloudStorageBrowseScreen::View::loading; }))
            co_return nullptr;
        co_return screen;
    }

    // One long walk through the screen: open, enter a folder, play, jump to the top, climb with
    // the back arrow, fail, retry and close. Inserting or removing a step shifts the folder and
    // the breadcrumb that the later checks expect.
    QCoro::Task<> webDavBody()
    {
        useWebDavTree();
        LibraryRig rig;
        VH_CO_VERIFY(co_await rig.connect(kCloudStorageBrowseHost, kCloudStorageBrowseSn));
        // The opener's listing of "/" is shown without a second request.
        const FolderListResponse first = co_await DeviceClients::instance().storage().getFolderList(QStringLiteral("/"), std::nullopt, std::nullopt, QStringLiteral("webdav"));
        VH_CO_VERIFY(first.isSuccess);
        CloudStorageBrowseScreen *screen = co_await openScreen(rig, CloudStorageSource::webdav, first, false);
        VH_CO_VERIFY(screen);
        // The single request is the one made just above by the test itself; a count of 2 would
        // mean the screen had fetched the listing again.
        VH_CO_COMPARE(listings(), 1);
        VH_CO_COMPARE(entryNames(screen->entries()), QStringList{QStringLiteral("Albums")});

        // Into a folder: the breadcrumb grows with the listing's serverType.
        co_await screen->_onFolderTap(screen->entries().first());
        VH_CO_COMPARE(screen->breadcrumbBar()->crumbs(), (QStringList{QStringLiteral("WebDAV"), QStringLiteral("Albums")}));
        VH_CO_COMPARE(entryNames(screen->entries()),
                      (QStringList{QStringLiteral("Live"), QStringLiteral("a.flac"), QStringLiteral("notes.txt"), QStringLiteral("b.mp3")}));
        const devicesim::RecordedRequest listing = m_sim->requests(QStringLiteral("/server/list/folder")).last();
        VH_CO_COMPARE(listing.queryValue(QStringLiteral("serverType")), QStringLiteral("webdav"));
        VH_CO_COMPARE(listing.queryValue(QStringLiteral("folder")), QStringLiteral("/dav/Albums"));

        // b.mp3 plays with the folder's music files in listing order; the text file is left out.
        co_await screen->_handleFileTap(screen->entries().at(3));
        VH_CO_COMPARE(m_sim->storage().webDavPlays.size(), qsizetype(1));
        const nlohmann::ordered_json body = m_sim->storage().webDavPlays.first();
        VH_CO_COMPARE(body.value("filePath", ""), std::string("/dav/Albums/b.mp3"));
        // The entries are Live, a.flac, notes.txt and b.mp3, so index 3 was tapped. The list
        // carries full paths and includes the tapped file itself.
        VH_CO_COMPARE(body["filePaths"], (nlohmann::ordered_json{"/dav/Albums/a.flac", "/dav/Albums/b.mp3"}));
        VH_CO_COMPARE(body.value("songName", ""), std::string("b.mp3"));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(screen).nowPlaying(QStringLiteral("b.mp3"))));
        co_await screen->_handleFileTap(screen->entries().at(2));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(localizeHardcodedUiText(QStringLiteral("暂不支持在电脑上直接播放，请在设备端操作"))));
        // Code 1 without data true is a failure.
        m_sim->cdScript().cloudPlaysAnswerFalse = true;
        co_await screen->_handleFileTap(screen->entries().at(1));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(localizeHardcodedUiText(QStringLiteral("播放失败，请在设备端同屏操作"))));
        m_sim->cdScript().cloudPlaysAnswerFalse = false;

        // The first label reloads the top folder (no folder key) and keeps the screen.
        Q_EMIT screen->breadcrumbBar()->crumbTapped(0);
        // The signal is emitted rather than awaited, so the reload finishes later. Both conditions
        // are needed: one crumb alone could be seen while the listing is still loading.
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->breadcrumb().size() == 1 && screen->shownView() == CloudStorageBrowseScreen::View::list; }));
        // The query item must be absent altogether, not merely empty.
        VH_CO_VERIFY(!m_sim->requests(QStringLiteral("/server/list/folder")).last().query.hasQueryItem(QStringLiteral("folder")));
        VH_CO_COMPARE(rig.root->currentRoute()->page(), screen);

        // The back arrow climbs, then closes at the top.
        co_await screen->_onFolderTap(screen->entries().first());
        // The folder comes first in each listing, so first() leads from the top into Albums and
        // from there into Live, which makes three crumbs.
        co_await screen->_onFolderTap(screen->entries().first());
        VH_CO_COMPARE(screen->breadcrumb().size(), qsizetype(3));
        // Becomes null when the screen is destroyed, which a plain pointer could not show at the
        // end of the walk.
        QPointer<CloudStorageBrowseScreen> alive(screen);
        auto *back = screen->backButton();
        static_cast<QAbstractButton *>(back)->click();
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->breadcrumb().size() == 2 && screen->shownView() == CloudStorageBrowseScreen::View::list; }));
        VH_CO_COMPARE(screen->entries().first().name, QStringLiteral("Live"));
        // A failed listing keeps the breadcrumb; Retry reloads the folder shown.
        m_sim->setFault(QStringLiteral("/server/list/folder"), devicesim::Fault::withBody(R"({"isSuccess":false,"message":"WebDAV offline"})"));
        // Tries to enter Live while the fault is set. The crumbs stay at WebDAV and Albums, and
        // the error text is the message from the faulty body.
        co_await screen->_onFolderTap(screen->entries().first());
        VH_CO_COMPARE(screen->shownView(), CloudStorageBrowseScreen::View::error);
        VH_CO_COMPARE(screen->errorText(), std::optional<QString>(QStringLiteral("WebDAV offline")));
        VH_CO_COMPARE(screen->breadcrumb().size(), qsizetype(2));
        // Has to come before Retry, or the reload would meet the same fault.
        m_sim->http().clearFaults();
        screen->findChild<QAbstractButton *>(QStringLiteral("stateRetry"))->click();
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->shownView() == CloudStorageBrowseScreen::View::list; }));
        // Retry asks for Albums, the folder still open, and not for Live, whose listing failed.
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/server/list/folder")).last().queryValue(QStringLiteral("folder")), QStringLiteral("/dav/Albums"));
        static_cast<QAbstractButton *>(back)->click();
        VH_CO_VERIFY(co_await waitFor([screen] { return screen->breadcrumb().size() == 1 && screen->shownView() == CloudStorageBrowseScreen::View::list; }));
        static_cast<QAbstractButton *>(back)->click();
        // Only the guarded pointer may be used from here on: once the wait succeeds, screen and
        // back both point to destroyed objects.
        VH_CO_VERIFY(co_await waitFor([&alive] { return !alive; }));
    }

    // The cloud drive opens on the drive's own folders, not on the player's volumes.
    QCoro::Task<> baiduRootBody()
    {
        // No tree is set up here, so Music comes from the simulator's default storage, and the
        // null listing makes the screen request it.
        LibraryRig rig;
        CloudStorageBrowseScreen *screen = co_await openScreen(rig, CloudStorageSource::baidu, std::nullopt);
        VH_CO_VERIFY(screen);
        VH_CO_COMPARE(screen->shownView(), CloudStorageBrowseScreen::View::list);
        VH_CO_COMPARE(entryNames(screen->entries()), QStringList{QStringLiteral("Music")});
    }

    QCoro::Task<> baiduBody()
    {
        LibraryRig rig;
        // A file without a cloud id is still played with an empty id; it is left out of the list.
        m_sim->setFault(QStringLiteral("/server/list/folder"), devicesim::Fault::withBody(
            R"({"isSuccess":true,"folders":[],"files":[{"filesname":"x.FLAC","filesPath":""},{"filesname":"y.mp3","filesPath":"fs-2"},)"
            R"({"filesname":"cover.jpg","filesPath":"fs-3"}]})"));
        CloudStorageBrowseScreen *screen = co_await openScreen(rig, CloudStorageSource::baidu, std::nullopt);
        VH_CO_VERIFY(screen);
        // The canned listing is needed only for the opening load, which openScreen() has already
        // waited for.
        m_sim->http().clearFaults();
        VH_CO_COMPARE(m_sim->requests(QStringLiteral("/server/list/folder")).last().queryValue(QStringLiteral("serverType")), QStringLiteral("cloud"));
        // Three entries are shown, including the file with an empty id and the picture; filtering
        // happens on playing, not on listing.
        VH_CO_COMPARE(screen->entries().size(), qsizetype(3));
        co_await screen->_handleFileTap(screen->entries().at(0));
        VH_CO_COMPARE(m_sim->storage().cloudPlays.size(), qsizetype(1));
        const nlohmann::ordered_json body = m_sim->storage().cloudPlays.first();
        // The fallback "?" tells a missing key from one that is present but empty.
        VH_CO_COMPARE(body.value("cloudId", "?"), std::string());
        // Braces around one string build a one-element array. Of the three files x.FLAC has no id
        // and cover.jpg is not music, which leaves fs-2.
        VH_CO_COMPARE(body["fileId"], nlohmann::ordered_json{"fs-2"});
        co_await screen->_handleFileTap(screen->entries().at(2));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(screen).unsupportedFileType()));
        // Signed out on the device: refused.
        m_sim->storage().cloudSignedIn = false;
        // Taps y.mp3, which has an id and a playable type, so being signed out is the one reason
        // left for a refusal.
        co_await screen->_handleFileTap(screen->entries().at(1));
        VH_CO_VERIFY(toasts(rig.window.get()).contains(S::of(screen).playFailedRetry()));
        // Still the one play from x.FLAC: neither the picture nor the refused file added a
        // recorded play.
        VH_CO_COMPARE(m_sim->storage().cloudPlays.size(), qsizetype(1));
    }

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kCloudStorageBrowseHost, 0, kCloudStorageBrowseSn); }
    // Qt Test runs this before each test function. Storage and script are replaced whole, so a
    // flag such as cloudSignedIn set to false by one test does not reach the next.
    void init()
    {
        m_sim->http().clearRequests();
        m_sim->http().clearFaults();
        m_sim->storage() = devicesim::SimStorage();
        m_sim->cdScript() = devicesim::SimCdScript();
    }
    void cleanupTestCase() { m_sim.reset(); }

    void webDav() { VH_RUN_CORO(webDavBody()); }
    void baidu() { VH_RUN_CORO(baiduBody()); }
    void baiduRoot() { VH_RUN_CORO(baiduRootBody()); }
};

VH_TEST_CLASS(CloudStorageBrowseTest)
#include "cloud_storage_browse_test.moc"
