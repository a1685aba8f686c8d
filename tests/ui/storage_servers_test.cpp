/*
 * Drives the server list, its sign-in and add dialog and the server file browser inside a test
 * window, and compares what they show with the requests the simulated player recorded. The rig is
 * shared by the whole class: the simulator starts once, while its storage and the window are
 * renewed around the tests. Helpers open a page and wait for its first load, returning null when
 * that fails, so tests check the pointer before going on. Page calls that run asynchronously go
 * through finish(), and the assertions on view, path stack and requests come after it. Tests that
 * change the shares do so on the simulator's own storage object.
 */
#include "storage_browsers_support.h"

#include "generated/l10n/app_localizations.h"
#include "screens/storage/server_credentials_dialog.h"
#include "screens/storage/server_file_browser_screen.h"
#include "screens/storage/server_list_screen.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_file_list_model.h"
#include "screens/storage/storage_file_list_view.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/music/smooth_list_view.h"

#include "data/api_log_capture.h"
#include "sim_storage_routes.h"

#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

namespace {

const QString kHost = QStringLiteral("127.0.31.2");
// A share password as users pick them: reserved URL characters included.
const QString kPassword = QStringLiteral("s3cret-share");

// Reads the names from the model in row order, so comparing the result checks the order of the
// servers as well as their names.
QStringList rowNames(const StorageFileListView *list)
{
    QStringList out;
    for (const StorageFileRow &row : list->model()->rows())
        out.append(row.name);
    return out;
}

} // namespace

// The server list with its sign-in and add dialogs, and the server file browser, against the
// simulated player's shares.
class StorageServersTest : public QObject {
    Q_OBJECT
    StorageBrowserRig t{kHost};

    // The server list once it has loaded its servers; null, with the test failed, when it never does.
    ServerListScreen *openList()
    {
        if (!t.openWindow())
            return nullptr;
        auto *page = t.push<ServerListScreen>([] { return new ServerListScreen; });
        // The wait wants at least one server, so this helper does not suit a test with an empty
        // list: it would run into the timeout. A null page from push skips the wait and is
        // returned as it is.
        if (page && !QTest::qWaitFor([page] { return !page->isLoading() && !page->servers().isEmpty(); }, vhtest::waitBudget(5000))) {
            QTest::qFail("the server list never showed its servers", __FILE__, __LINE__);
            return nullptr;
        }
        return page;
    }
    // Gives the first match, or -1 when no server has the name. The tests pass the result straight
    // on as an index, so the name has to be one the simulator lists.
    int rowOfServer(ServerListScreen *page, const QString &name)
    {
        for (int i = 0; i < page->servers().size(); ++i)
            if (page->servers().at(i).servername == name)
                return i;
        return -1;
    }
    // The page's dialog once it shows; null, with the test failed, when it never does.
    ServerCredentialsDialog *waitDialog(ServerListScreen *page)
    {
        // Both halves are needed: the page may hold no dialog yet, or one that is still hidden. A
        // dialog left from an earlier opening would satisfy this at once, so a test that opens a
        // second one first waits for the first to go.
        if (!QTest::qWaitFor([page] { return page->openDialog() && !page->openDialog()->isHidden(); }, vhtest::waitBudget(3000))) {
            QTest::qFail("the server dialog never showed", __FILE__, __LINE__);
            return nullptr;
        }
        return page->openDialog();
    }
    // The colour a snack bar with this text was given; invalid for the kit's own.
    QColor snackBackground(const QString &text) const
    {
        // A bar without the property yields an empty variant and so an invalid colour, the same
        // answer as when no bar has the text. Call this after the bar is known to be there, or the
        // two cases look alike.
        for (const SnackBar *bar : t.rig.window->findChildren<SnackBar *>())
            if (bar->message() == text)
                return bar->property("background").value<QColor>();
        return QColor();
    }
    ServerFileBrowserScreen *openBrowser(const QString &address, const QString &name, const QString &type)
    {
        if (!t.openWindow())
            return nullptr;
        auto *page = t.push<ServerFileBrowserScreen>([=] { return new ServerFileBrowserScreen(address, name, type); });
        // Unlike openList, this accepts whatever view follows loading, so an empty or failed
        // listing also returns a page. Tests that need content check for it themselves.
        if (page && !QTest::qWaitFor([page] { return !page->isLoading() && page->body()->view() != StorageBodyStack::View::loading; },
                                     vhtest::waitBudget(5000))) {
            QTest::qFail("the server browser never finished its first listing", __FILE__, __LINE__);
            return nullptr;
        }
        return page;
    }
    // Looks the name up in the folders listed now, so a deep folder is reached one level at a
    // time. False means that the name is not listed, the navigation did not finish, or it finished
    // with false.
    bool openFolder(ServerFileBrowserScreen *page, const QString &name)
    {
        for (const FolderItem &folder : page->folders())
            if (folder.name == name) {
                bool shown = false;
                // finish() writes the navigation's result into shown, and && makes sure it is read
                // only afterwards.
                return finish(page->_navigateToFolder(folder), page, &shown) && shown;
            }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Some expected texts, such as the "Root Directory" crumb, are written out in English, so
        // the language is fixed before a page is built.
        S::activate(QStringLiteral("en"));
        QString error;
        QVERIFY2(t.rig.start(devicesim::SimConfig(), &error), qPrintable(error));
    }
    void cleanupTestCase() { t.rig.stop(); }
    void init()
    {
        t.rig.fresh();
        // Tests switch the reply shape and remove folders in this object. Assigning a new one
        // gives the next test the default shares again, without restarting the simulator.
        t.rig.sim->storage() = devicesim::SimStorage();
    }
    void cleanup() { t.rig.window.reset(); }

    void listShowsBothReplyShapes_data()
    {
        QTest::addColumn<bool>("bare");
        QTest::newRow("enveloped") << false;
        QTest::newRow("bare list") << true;
    }
    void listShowsBothReplyShapes()
    {
        QFETCH(bool, bare);
        // Set before the page opens, because the list is requested as part of opening it.
        t.rig.sim->storage().bareServerList = bare;
        ServerListScreen *page = openList();
        QVERIFY(page);
        QCOMPARE(page->body()->view(), StorageBodyStack::View::content);
        QCOMPARE(rowNames(page->list()), (QStringList{"Study NAS", "Media box"}));
        QCOMPARE(page->list()->model()->rows().at(1).tag, QStringLiteral("NFS"));
        // A failed reload shows the error view over the rows it keeps.
        t.rig.sim->http().setFault(QStringLiteral("/server/list"), devicesim::Fault::withStatus(500));
        // finish() is expected to succeed even with the 500: it tells that the call ended, not
        // that the load worked. The outcome is read from the view on the next line.
        QVERIFY(finish(page->_loadServerList(), page));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::error);
        QCOMPARE(page->servers().size(), 2);
        t.rig.sim->http().clearFaults();
        QVERIFY(finish(page->_loadServerList(), page));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::content);
    }

    void signInRefusedThenAcceptedLogsNoPassword()
    {
        // Created before the page, so that the capture covers both sign-in attempts from the
        // start.
        ApiLogCapture log;
        ServerListScreen *page = openList();
        QVERIFY(page);
        // A server that lets guests in opens at once; the other asks for a sign-in.
        page->_openServer(rowOfServer(page, QStringLiteral("Study NAS")));
        ServerCredentialsDialog *dialog = waitDialog(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->addressField()->text(), QStringLiteral("192.168.1.20"));
        QVERIFY(dialog->addressField()->isReadOnly());
        QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
        dialog->accountField()->setText(QStringLiteral(" music "));
        dialog->passwordField()->setText(QStringLiteral("wrong-one"));
        dialog->submitButton()->click();
        QVERIFY(t.waitSnack(QStringLiteral("用户名或密码错误")));
        // The helper returns an invalid colour for a bar in the kit's own style, so this also
        // proves that the refusal was given a colour of its own, a dark grey.
        QCOMPARE(snackBackground(QStringLiteral("用户名或密码错误")), QColor::fromRgb(0x42, 0x42, 0x42));
        // A refusal closes the dialog too. The wait matters for the second opening below:
        // waitDialog would otherwise hand back the old dialog while it is still showing.
        QTRY_VERIFY_WITH_TIMEOUT(!page->openDialog(), vhtest::waitBudget(3000));
        QCOMPARE(t.topName(), QStringLiteral("serverListScreen"));

        page->_openServer(rowOfServer(page, QStringLiteral("Study NAS")));
        dialog = waitDialog(page);
        QVERIFY(dialog);
        // A new opening starts empty.
        QVERIFY(dialog->passwordField()->text().isEmpty());
        dialog->accountField()->setText(QStringLiteral("music"));
        dialog->passwordField()->setText(kPassword);
        dialog->submitButton()->click();
        QVERIFY(t.waitToast(S::of(page).connectSuccess()));
        QVERIFY(t.waitTop(QStringLiteral("serverFileBrowserScreen")));
        // Both attempts used this route; last() picks the accepted one.
        const devicesim::RecordedRequest sent = t.requests(QStringLiteral("/server/login/folder")).last();
        QCOMPARE(sent.queryValue(QStringLiteral("folder_name")), QStringLiteral("music"));
        QCOMPARE(sent.queryValue(QStringLiteral("folder_tourist")), QStringLiteral("false"));
        // Searching for the parameter name as well catches a password that was logged in another
        // form, for example percent-encoded. It also means that a masked value after "folder_pwd="
        // would fail the test.
        QVERIFY2(!log.contains(kPassword) && !log.contains(QStringLiteral("wrong-one")) && !log.contains(QStringLiteral("folder_pwd=")),
                 qPrintable(log.text()));
    }

    void guestSignInSendsNoPassword()
    {
        ServerListScreen *page = openList();
        QVERIFY(page);
        page->_showLoginDialog(QStringLiteral("SMB server"), page->servers().at(rowOfServer(page, QStringLiteral("Study NAS"))));
        ServerCredentialsDialog *dialog = waitDialog(page);
        QVERIFY(dialog);
        dialog->accountField()->setText(QStringLiteral("visitor"));
        // A password is typed before the guest box is ticked, so the empty value checked below
        // shows that it was dropped and not just left out by the user.
        dialog->passwordField()->setText(kPassword);
        dialog->guestBox()->setChecked(true);
        dialog->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!t.requests(QStringLiteral("/server/login/folder")).isEmpty(), vhtest::waitBudget(4000));
        const devicesim::RecordedRequest sent = t.requests(QStringLiteral("/server/login/folder")).last();
        QCOMPARE(sent.queryValue(QStringLiteral("folder_tourist")), QStringLiteral("true"));
        // The parameter must be present though empty. The comparison after this would not prove
        // that by itself, since a null and an empty QString compare equal.
        QVERIFY(sent.query.hasQueryItem(QStringLiteral("folder_pwd")));
        QCOMPARE(sent.queryValue(QStringLiteral("folder_pwd")), QString());
        QCOMPARE(sent.queryValue(QStringLiteral("folder_name")), QStringLiteral("visitor"));
    }

    void addServerClosesTheListWithTrue()
    {
        ApiLogCapture log;
        QVERIFY(t.openWindow());
        // A page of the test's own beneath the list, so that the list has an opener to return its
        // result to and the test can recognise where closing it leads.
        auto *host = t.push<QWidget>([] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("opener"));
            return w;
        });
        QVERIFY(host);
        // open() hands back the future of the route's result and not the page, which is why the
        // page is then looked up in the widget tree.
        RouteFuture closed = ServerListScreen::open(host);
        QVERIFY(t.waitTop(QStringLiteral("serverListScreen")));
        auto *page = t.root->findChild<ServerListScreen *>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), vhtest::waitBudget(5000));
        static_cast<QAbstractButton *>(page->addButton())->click();
        ServerCredentialsDialog *dialog = waitDialog(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->mode(), ServerCredentialsDialog::Mode::add);
        // An empty name blocks the add.
        dialog->addressField()->setText(QStringLiteral("192.168.1.40"));
        dialog->submitButton()->click();
        QVERIFY(t.waitSnack(S::of(page).serverNameCannotBeEmpty()));
        // The refusal happens in the app, before a request goes out. The dialog stays open, and
        // the same one is filled in further below.
        QVERIFY(t.requests(QStringLiteral("/server/add/folder")).isEmpty());
        // In add mode the account field carries the server's name: "Attic" arrives as folder_name,
        // the parameter that holds the user name when signing in.
        dialog->accountField()->setText(QStringLiteral("Attic"));
        dialog->passwordField()->setText(kPassword);
        dialog->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(closed.isCompleted(), vhtest::waitBudget(5000));
        QCOMPARE(closed.result(), QVariant(true));
        QVERIFY(t.waitTop(QStringLiteral("opener")));
        // The player's answer on a green bar.
        const QStringList answers = t.snacks();
        QVERIFY(!answers.isEmpty());
        // The earlier warning about the empty name is a snack bar as well, so the last message is
        // taken as the player's answer.
        const QColor green = snackBackground(answers.last());
        // Compares the channels instead of one exact shade, so another green still passes. The
        // validity check rules out a bar that was given no colour.
        QVERIFY2(green.isValid() && green.green() > green.red() && green.green() > green.blue(), qPrintable(green.name()));
        const devicesim::RecordedRequest sent = t.requests(QStringLiteral("/server/add/folder")).last();
        QCOMPARE(sent.queryValue(QStringLiteral("folder_ip")), QStringLiteral("192.168.1.40"));
        QCOMPARE(sent.queryValue(QStringLiteral("folder_name")), QStringLiteral("Attic"));
        QVERIFY2(!log.contains(kPassword), qPrintable(log.text()));
    }

    void browserStepsAndJumpsByAbsolutePath()
    {
        ServerFileBrowserScreen *page = openBrowser(QStringLiteral("192.168.1.30"), QStringLiteral("Media box"), QStringLiteral("NFS"));
        QVERIFY(page);
        // The root listing is asked for by the bare server address, and opening the page asks
        // exactly once.
        QCOMPARE(t.folderRequests(), QStringList{"192.168.1.30"});
        QCOMPARE(page->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Media box"}));
        // Sub-folders are first asked for by name, though the player reports their absolute path.
        QVERIFY(openFolder(page, QStringLiteral("music")));
        QVERIFY(openFolder(page, QStringLiteral("Albums")));
        // mid(1) skips the root listing, leaving one request for each folder opened.
        QCOMPARE(t.folderRequests().mid(1), (QStringList{"music", "Albums"}));
        QCOMPARE(page->breadcrumbBar()->crumbs(), (QStringList{"Root Directory", "Media box", "music", "Albums"}));
        QCOMPARE(page->title(), QStringLiteral("Albums"));
        // Up: the saved direct path of "music" lies under /mnt/nfs/, which turns the path mode on.
        bool up = false;
        QVERIFY(finish(page->_navigateBack(), page, &up) && up);
        // Going up from "Albums" asks for the path saved for "music" and not for a name. Address
        // and share are joined by "#" in it.
        QCOMPARE(t.folderRequests().last(), QStringLiteral("/mnt/nfs/192.168.1.30#music"));
        QVERIFY(page->absolutePathMode());
        QVERIFY(openFolder(page, QStringLiteral("Albums")));
        QCOMPARE(t.folderRequests().last(), QStringLiteral("/mnt/nfs/192.168.1.30#music/Albums"));
        // The server's crumb two levels down jumps to the root.
        QVERIFY(finish(page->_handleBreadcrumbTap(1), page));
        QCOMPARE(t.folderRequests().last(), QStringLiteral("192.168.1.30"));
        QVERIFY(!page->currentFolder());
        QVERIFY(page->locationStack().isEmpty());
        QCOMPARE(page->title(), QStringLiteral("Media box"));
    }

    // The system back request inside a server climbs one level; at the server's top it closes.
    void systemBackClimbsThenCloses()
    {
        QVERIFY(t.openWindow());
        // The page on top before this call becomes the one that the last back request must
        // uncover, "belowPage".
        ServerFileBrowserScreen::open(t.root->currentRoute()->page(), QStringLiteral("192.168.1.30"), QStringLiteral("Media box"),
                                      QStringLiteral("NFS"));
        QVERIFY(t.waitTop(QStringLiteral("serverFileBrowserScreen")));
        auto *page = qobject_cast<ServerFileBrowserScreen *>(t.root->currentRoute()->page());
        QVERIFY(page);
        // Waits for folders and not just for the end of loading, because openFolder searches the
        // current listing.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !page->folders().isEmpty(), vhtest::waitBudget(5000));
        QVERIFY(openFolder(page, QStringLiteral("music")));
        QVERIFY(openFolder(page, QStringLiteral("Albums")));
        QCOMPARE(page->locationStack().size(), 2);
        // True here means that the request was handled, not that the route closed: the browser
        // stays on top and its stack goes from 2 to 1. The climb reloads a listing, so its end has
        // to be waited for.
        QVERIFY(t.root->maybePop());
        QTRY_VERIFY_WITH_TIMEOUT(page->locationStack().size() == 1 && !page->isLoading(), vhtest::waitBudget(5000));
        QCOMPARE(page->title(), QStringLiteral("music"));
        QCOMPARE(t.topName(), QStringLiteral("serverFileBrowserScreen"));
        // Backspace climbs the same way.
        page->list()->view()->setFocus();
        // The key goes to the inner list view, where the focus is while browsing. From "music"
        // this empties the stack and shows the server's root.
        QTest::keyClick(page->list()->view(), Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(page->locationStack().isEmpty() && !page->isLoading(), vhtest::waitBudget(5000));
        QCOMPARE(page->title(), QStringLiteral("Media box"));
        // With the stack empty there is no level left to climb, so the same request now closes the
        // page.
        QVERIFY(t.root->maybePop());
        QVERIFY(t.waitTop(QStringLiteral("belowPage")));
    }

    void emptyDirectListingFallsBackToGoBack()
    {
        ServerFileBrowserScreen *page = openBrowser(QStringLiteral("192.168.1.30"), QStringLiteral("Media box"), QStringLiteral("NFS"));
        QVERIFY(page);
        QVERIFY(openFolder(page, QStringLiteral("music")));
        QVERIFY(openFolder(page, QStringLiteral("Empty")));
        QCOMPARE(page->body()->view(), StorageBodyStack::View::empty);
        // The saved place of "music" now answers empty by its path: the step-wise way is taken.
        devicesim::SimStorage &storage = t.rig.sim->storage();
        storage.folders.remove(QStringLiteral("/mnt/nfs/192.168.1.30#music"));
        storage.folders[QStringLiteral("192.168.1.30")][0].files.clear();
        bool up = false;
        QVERIFY(finish(page->_navigateBack(), page, &up) && up);
        QStringList asked = t.folderRequests();
        // The order is the point: the saved path is tried first, and "go_back" follows once that
        // listing turns out empty.
        QCOMPARE(asked.mid(asked.size() - 2), (QStringList{"/mnt/nfs/192.168.1.30#music", "go_back"}));
        // The fallback leaves path mode off, whereas a climb whose direct listing has content
        // turns it on.
        QVERIFY(!page->absolutePathMode());
    }

    void filesPlayAndAPathWithoutAFolderPlaysAlone()
    {
        ServerFileBrowserScreen *page = openBrowser(QStringLiteral("192.168.1.30"), QStringLiteral("Media box"), QStringLiteral("NFS"));
        QVERIFY(page);
        // Opening the page sent requests of its own; clearing them lets the counts below cover
        // just this click.
        t.rig.sim->http().clearRequests();
        FileItem song;
        song.name = QStringLiteral("theme.mp3");
        song.filesPath = QStringLiteral("/mnt/nfs/192.168.1.30#music/theme.mp3");
        QVERIFY(finish(page->_handleFileClick(song), page));
        QCOMPARE(t.commands(QStringLiteral("play_music_all")).size(), 1);
        QCOMPARE(t.commands(QStringLiteral("play_music_all")).first().queryValue(QStringLiteral("music_all")),
                 QStringLiteral("/mnt/nfs/192.168.1.30#music"));
        // The pending entry keeps the full path of the clicked file, although the command named
        // just its folder.
        QCOMPARE(page->pending()->path(), song.filesPath);
        // A path with no folder part: the single play alone, no folder queue.
        t.rig.sim->http().clearRequests();
        FileItem bare;
        bare.name = QStringLiteral("loose.flac");
        bare.filesPath = QStringLiteral("loose.flac");
        // Calls the play step directly, past the click handler that sorts files by type.
        QVERIFY(finish(page->_playMusicFile(bare), page));
        QVERIFY(t.commands(QStringLiteral("play_music_all")).isEmpty());
        QCOMPARE(t.commands(QStringLiteral("play")).size(), 1);
        QCOMPARE(t.commands(QStringLiteral("play")).first().queryValue(QStringLiteral("song_path")), QStringLiteral("loose.flac"));
        // Lyrics are not music here; an empty path cannot play.
        FileItem lyrics;
        lyrics.name = QStringLiteral("River.lrc");
        lyrics.filesPath = QStringLiteral("/x/River.lrc");
        QVERIFY(finish(page->_handleFileClick(lyrics), page));
        QVERIFY(t.waitSnack(S::of(page).unsupportedFileType()));
        FileItem empty;
        // filesPath is left unset on purpose: the name alone looks playable, so the refusal must
        // come from the empty path.
        empty.name = QStringLiteral("a.mp3");
        QVERIFY(finish(page->_playMusicFile(empty), page));
        QVERIFY(t.waitToast(S::of(page).fullPathEmptyCannotPlay()));
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so the generated .moc has to be included after
// it, or its meta-object code would be missing at link time.
VH_TEST_CLASS(StorageServersTest)
#include "storage_servers_test.moc"
