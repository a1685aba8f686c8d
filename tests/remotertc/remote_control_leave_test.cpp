#include "remote_page_rig.h"

#include "generated/l10n/app_localizations.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

using Json = nlohmann::ordered_json;
using remotetest::PageRig;
using remotetest::waitUntil;

// The remote page can always be left, and a key goes to what is on top: a dialog over the page
// takes Escape for itself; a session that failed to start or stopped is left by Escape, the
// panel's Back and End casting.
namespace {

const QString kRemoteControlLeaveHost = QStringLiteral("127.0.146.40");
quint16 nextPort()
{
    static quint16 port = 5480;
    return port++;
}

int stops(const remotetest::ProviderRig &rig)
{
    return rig.count("stop_screen_controller");
}

// A key as the window gets it: at the widget that holds the keyboard focus.
void pressKey(PageRig &p, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == p.window.get() ? target : p.window.get(), key);
}

QCoro::Task<bool> activeWindow(PageRig &p)
{
    p.window->activateWindow();
    co_return co_await waitUntil([&] { return QApplication::activeWindow() == p.window.get(); });
}

QAbstractButton *panelButton(PageRig &p, const char *name)
{
    if (p.page->_isPanelMinimized)
        p.page->_togglePanelMinimized();
    return p.page->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

QCoro::Task<> escapeOnSettingsDialog()
{
    PageRig p(kRemoteControlLeaveHost, nextPort());
    const bool live = co_await p.streaming();
    VH_CO_VERIFY(live);
    VH_CO_VERIFY(co_await activeWindow(p));
    QAbstractButton *menu = panelButton(p, "remote-menu");
    VH_CO_VERIFY(menu && menu->isEnabled());
    menu->click();
    const bool shown = co_await waitUntil([&] { return p.window->findChild<QWidget *>(QStringLiteral("remote-settings-dialog")); });
    VH_CO_VERIFY(shown);

    // Escape closes the dialog and nothing more: the session streams on.
    pressKey(p, Qt::Key_Escape);
    const bool closed = co_await waitUntil([&] { return !p.window->findChild<QWidget *>(QStringLiteral("remote-settings-dialog")); });
    VH_CO_VERIFY(closed);
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    VH_CO_VERIFY(p.page);
    VH_CO_COMPARE(p.rig.provider.state(), RemoteControlState::streaming);
    VH_CO_COMPARE(stops(p.rig), 0);
    VH_CO_COMPARE(p.page->phaseName(), QStringLiteral("video"));

    // The next Escape is the page's: the session ends and the page goes.
    pressKey(p, Qt::Key_Escape);
    const bool left = co_await waitUntil([&] { return !p.page; });
    VH_CO_VERIFY(left);
    VH_CO_COMPARE(stops(p.rig), 1);
    const bool stopped = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::disconnected; });
    VH_CO_VERIFY(stopped);
}

// How the session ended before the user wants out.
enum class Ending { startUnanswered, stoppedUnderThePage };
// How the user leaves.
enum class Exit { escape, panelBack, endCasting };

QCoro::Task<> leaveEndedSession(Ending ending, Exit exit)
{
    VH_CO_VERIFY(S::activate(QStringLiteral("en")));
    PageRig p(kRemoteControlLeaveHost, nextPort());
    if (ending == Ending::startUnanswered) {
        // The player never answers start_webrtc: the start gives up after its wait.
        p.rig.answerStart = false;
        p.rig.provider.setServiceSetup([&p](RemoteWebRTCService *service) {
            RemoteWebRTCService::Timings t;
            t.startWaitMs = 300;
            t.answerWaitMs = 300;
            t.connectionTimeoutMs = 600000;
            t.dataChannelFallbackMs = 600000;
            t.statsIntervalMs = 600000;
            service->setTimings(t);
            service->setClock([&p] { return p.rig.timers->t; });
        });
        const bool ws = co_await p.rig.connectWebSocket();
        VH_CO_VERIFY(ws);
        VH_CO_VERIFY(p.open());
        VH_CO_VERIFY(co_await activeWindow(p));
        const bool dialog = co_await waitUntil([&] { return p.window->findChild<QWidget *>(QStringLiteral("remote-troubleshooting-dialog")); });
        VH_CO_VERIFY(dialog);
        VH_CO_COMPARE(p.page->phaseName(), QStringLiteral("error"));
        p.window->findChild<QAbstractButton *>(QStringLiteral("remote-troubleshooting-close"))->click();
        const bool closed = co_await waitUntil([&] { return !p.window->findChild<QWidget *>(QStringLiteral("remote-troubleshooting-dialog")); });
        VH_CO_VERIFY(closed);
        // The page's own error text is shown whole, wrapped.
        auto *text = p.page->findChild<QLabel *>(QStringLiteral("remote-status-text"));
        VH_CO_VERIFY(text && !text->text().isEmpty());
        VH_CO_VERIFY2(text->height() >= text->heightForWidth(text->width()),
            qPrintable(QStringLiteral("%1 px for %2 px of text").arg(text->height()).arg(text->heightForWidth(text->width()))));
    } else {
        const bool live = co_await p.streaming();
        VH_CO_VERIFY(live);
        VH_CO_VERIFY(co_await activeWindow(p));
        co_await p.rig.provider._stopRemoteControlAndWait(false);
        const bool waiting = co_await waitUntil([&] { return p.page->phaseName() == QLatin1String("waiting"); });
        VH_CO_VERIFY(waiting);
    }
    VH_CO_VERIFY(!p.page->isLive());
    const int stopsBefore = stops(p.rig);

    switch (exit) {
    case Exit::escape: pressKey(p, Qt::Key_Escape); break;
    case Exit::panelBack: {
        QAbstractButton *back = panelButton(p, "remote-back");
        VH_CO_VERIFY(back && back->isEnabled());
        back->click();
        break;
    }
    case Exit::endCasting: panelButton(p, "remote-end-casting")->click(); break;
    }
    const bool left = co_await waitUntil([&] { return !p.page; });
    VH_CO_VERIFY(left);
    const bool stopped = co_await waitUntil([&] { return p.rig.provider.state() == RemoteControlState::disconnected && !p.rig.provider.sessionActive(); });
    VH_CO_VERIFY(stopped);
    // Nothing was live, so no stop goes to the player, and nothing starts again.
    VH_CO_COMPARE(stops(p.rig), stopsBefore);
    const qsizetype starts = p.rig.starts.size();
    co_await p.rig.advance(5000);
    VH_CO_COMPARE(p.rig.starts.size(), starts);
}

} // namespace

class RemoteControlLeaveTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeOnSettingsDialogClosesItOnly() { vhtest::runCoro(escapeOnSettingsDialog, vhtest::waitBudget(30000)); }

    void endedSessionCanBeLeft_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("exit");
        QTest::newRow("unanswered start, Escape") << int(Ending::startUnanswered) << int(Exit::escape);
        QTest::newRow("unanswered start, Back") << int(Ending::startUnanswered) << int(Exit::panelBack);
        QTest::newRow("unanswered start, End casting") << int(Ending::startUnanswered) << int(Exit::endCasting);
        QTest::newRow("stopped session, Escape") << int(Ending::stoppedUnderThePage) << int(Exit::escape);
        QTest::newRow("stopped session, Back") << int(Ending::stoppedUnderThePage) << int(Exit::panelBack);
    }
    void endedSessionCanBeLeft()
    {
        QFETCH(int, ending);
        QFETCH(int, exit);
        vhtest::runCoro([=] { return leaveEndedSession(Ending(ending), Exit(exit)); }, vhtest::waitBudget(30000));
    }
};

VH_TEST_CLASS(RemoteControlLeaveTest)

#include "remote_control_leave_test.moc"
