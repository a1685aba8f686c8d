/*
 * Overlaps two things on one running app: a lyric search that the simulated player answers late,
 * and a text input request that arrives while the search waits. The test opens a lyrics page and
 * its search sheet on the root navigator, starts the search, raises the dialog, then checks what
 * is left once the search has settled. The steps depend on timing, so the delay is set before the
 * search starts.
 */
#include "root_test_support.h"

#include "data/services/websocket_service.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "screens/lyrics/lyric_loading_overlay.h"
#include "screens/lyrics/lyric_candidate_card.h"
#include "screens/lyrics/lyric_search_sheets.h"
#include "screens/lyrics/lyrics_page.h"
#include "providers/music_provider.h"

#include "sim_lyrics_routes.h"
#include "sim_remote_routes.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using namespace roottest;

namespace {
const QString kHost = QStringLiteral("127.0.36.3");
const QString kSn = QStringLiteral("SIM-LYRIC-OVERLAY");
} // namespace

// The loading overlay of a lyric search inside the whole app: a remote text input that the
// root opens during the search stays up when the search ends, and the overlay leaves.
class LyricOverlayRootTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kHost, kSn, {QStringLiteral("httpRemoteInput")}); }
    void cleanupTestCase() { m_sim.reset(); }

    void aRemoteInputDuringASearchStays()
    {
        // Declared before the rig so that it outlives the app and the page, which holds it as a
        // raw pointer.
        auto music = std::make_unique<MusicProvider>();
        RootRig rig;
        saveLastDevice(kHost, kSn);
        rig.app->markUiReady(false);
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->isHttpMainPathUsable() && !rig.app->isFirstLaunch(), vhtest::waitBudget(8000));
        const QString title = QStringLiteral("Harbour Lights"), artist = QStringLiteral("Mira Vale"), path = QStringLiteral("/m/harbour.flac");
        m_sim->lyrics().replyScripts[QStringLiteral("/music/searchManualLyricCandidates/json")] = {nlohmann::ordered_json::parse(
            R"({"code":0,"candidates":[{"candidateId":"c1","title":"Harbour Lights","lyricType":"synced","lrcText":"[00:01.00]x"}]})")};
        music->setCurrentPlayingMusic(MusicModel(title, path));
        Navigator *root = rig.app->rootNavigator();
        QPointer<LyricsPage> page;
        // The builder captures page and music by reference and fills page when it runs, which is
        // why the test waits for page before using it.
        root->push(new PageRoute([&page, &music] {
            LyricsPage::Inputs in;
            in.coverBuilder = [] { return new QWidget; };
            page = new LyricsPage(std::move(in), LyricsPage::Services{music.get(), nullptr});
            return page.data();
        }));
        QTRY_VERIFY(page);
        page->_showNetworkLyricSearchSheet(std::nullopt, artist, title, path, std::nullopt);
        QPointer<NetworkLyricSearchSheet> sheet;
        // The lookup sits inside the condition, so each retry searches again until the sheet
        // exists and is visible.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = root->findChild<NetworkLyricSearchSheet *>()) != nullptr && sheet->isVisible(), 5000);

        m_sim->setFault(QStringLiteral("/music/searchManualLyricCandidates/json"), devicesim::Fault::delayedHead(3500));
        // The spy is connected before the search starts, so the signal cannot be missed.
        QSignalSpy settled(sheet.data(), &NetworkLyricSearchSheet::searchSettled);
        sheet->_doSearch();
        QVERIFY(sheet->overlay()->isShown());
        // Kept now, while the overlay is shown. Later the route may be deleted, which reads as
        // null here, or merely be off the navigator; the check below accepts both.
        QPointer<Route> overlay = sheet->overlay()->route();
        m_sim->remote().addInputRequest(QStringLiteral("r1"), QStringLiteral("ab"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.app->remoteInputDialogView() != nullptr, vhtest::waitBudget(5000));
        // Waiting for the dialog may outlast the 3500 ms delay. wait() reacts only to a new
        // signal, so one already counted has to be accepted first.
        QVERIFY(settled.count() > 0 || settled.wait(vhtest::waitBudget(10000)));
        QTRY_VERIFY_WITH_TIMEOUT(overlay.isNull() || !root->contains(overlay), 5000);
        // The dialog opened after the overlay, so a search that closed the newest route instead of
        // its own would fail here.
        QVERIFY(rig.app->remoteInputDialogView() != nullptr);
        QVERIFY(rig.app->remoteInputDialogView()->isVisible());
        // The results came up above the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(root->findChild<LyricCandidateCard *>() != nullptr, 5000);
        m_sim->http().clearFaults();
    }
};

VH_TEST_CLASS(LyricOverlayRootTest)
#include "lyric_overlay_root_test.moc"
