#include "root_test_support.h"

#include "main.h"
#include "my_app.h"
#include "window_lifecycle_source.h"

#include "support/test_registry.h"

#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

#include <memory>

using namespace roottest;

namespace {

const QString kCloseHost = QStringLiteral("127.0.0.237");
const QString kCloseSn = QStringLiteral("SIM-TEARDOWN-237");

// The host's window as far as the view is concerned: the view is put into it after the app was
// built, and closing it destroys the view (the host tears the engine down on close).
class HostLikeWindow : public QWidget {
public:
    QPointer<QWidget> view;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->accept();
        delete view.data();
    }
};

// The engine's view, built by the entry routine before it has a window, then attached.
struct AttachedView {
    std::unique_ptr<HostLikeWindow> window = std::make_unique<HostLikeWindow>();
    QPointer<QWidget> view;
    QPointer<MyApp> root;
    QPointer<WindowLifecycleSource> source;
    QStringList lines;

    explicit AttachedView(bool attach = true)
    {
        auto *v = new QWidget;
        v->resize(480, 800);
        appMain(v);
        view = v;
        root = v->findChild<MyApp *>();
        source = v->findChild<WindowLifecycleSource *>();
        if (root)
            root->setLogObserver([this](const QString &line) { lines.append(line); });
        if (!attach)
            return;
        window->resize(480, 800);
        window->view = v;
        v->setParent(window.get());
        v->show();
        window->show();
    }
    ~AttachedView() { delete view.data(); }
};

} // namespace

// The view, the root and the lifecycle source go in any order, and the host's close on top:
// no order reaches a freed object (the sanitizers of the test build watch every case).
class LifecycleTeardownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void destroysInAnyOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("view while attached") << QStringLiteral("view");
        QTest::newRow("window with the view in it") << QStringLiteral("window");
        QTest::newRow("root, then view") << QStringLiteral("root");
        QTest::newRow("source, then view") << QStringLiteral("source");
        QTest::newRow("root disposed, then view") << QStringLiteral("dispose");
        QTest::newRow("window closed, then view") << QStringLiteral("close");
        QTest::newRow("view never attached") << QStringLiteral("unattached");
        QTest::newRow("view while the consent dialog is up") << QStringLiteral("consent");
        QTest::newRow("view while the connecting dialog is up") << QStringLiteral("connecting");
    }

    void destroysInAnyOrder()
    {
        QFETCH(QString, order);
        AttachedView rig(order != QLatin1String("unattached"));
        QVERIFY(rig.root);
        QVERIFY(rig.source);
        // The root owns its source: it outlives the root's own release.
        QCOMPARE(rig.source->parent(), rig.root.data());
        if (order != QLatin1String("unattached")) {
            QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
            QCOMPARE(rig.source->window(), rig.window.get());
        }
        QTest::qWait(50);
        if (order == QLatin1String("consent")) {
            QTRY_VERIFY_WITH_TIMEOUT(rig.view->findChild<QWidget *>(QStringLiteral("privacyConsentDialog")),
                                     vhtest::waitBudget(5000));
            order = QStringLiteral("view");
        } else if (order == QLatin1String("connecting")) {
            rig.root->showGlobalConnectingDialog();
            QTRY_VERIFY_WITH_TIMEOUT(rig.root->connectingDialogView() && rig.root->connectingDialogView()->isVisible(),
                                     vhtest::waitBudget(2000));
            order = QStringLiteral("view");
        }

        if (order == QLatin1String("view")) {
            delete rig.view.data();
        } else if (order == QLatin1String("window")) {
            rig.window.reset();
        } else if (order == QLatin1String("root")) {
            delete rig.root.data();
            QVERIFY(!rig.source);
            delete rig.view.data();
        } else if (order == QLatin1String("source")) {
            delete rig.source.data();
            QVERIFY(rig.root);
            rig.root->dispose();
            delete rig.view.data();
        } else if (order == QLatin1String("dispose")) {
            rig.root->dispose();
            delete rig.view.data();
        } else if (order == QLatin1String("close")) {
            rig.window->close();
            // Nothing to tell a player: the close goes on at once, and the view with it.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.view, vhtest::waitBudget(2000));
            QCOMPARE(rig.window->closes, 1);
        } else {
            delete rig.view.data();
        }
        QVERIFY(!rig.view);
        QVERIFY(!rig.root);
        QVERIFY(!rig.source);
        // The first start without a saved player asks for consent: a dialog that goes with the
        // view is no answer, and the released root does not end the app for it.
        QVERIFY(!rig.lines.contains(QStringLiteral("[DezarOdazeru] App exit requested")));
        // Late timers and deferred deletes of the released objects run here.
        QTest::qWait(50);
    }
};

// The source follows the window the view ends up in, whenever it gets there.
class LifecycleSourceFollowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsTheWindowTheViewIsPutIn()
    {
        QWidget first;
        QWidget second;
        auto *frame = new QWidget(&first);
        // Built before it has a window, as the entry routine builds the engine's view.
        auto *view = new QWidget;
        WindowLifecycleSource source(view);
        QCOMPARE(source.window(), view);
        view->setParent(frame);
        QCOMPARE(source.window(), &first);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QCOMPARE(source.state(), AppLifecycleState::resumed);
        first.showMinimized();
        QTRY_COMPARE(source.state(), AppLifecycleState::hidden);
        first.showNormal();
        QTRY_COMPARE(source.state(), AppLifecycleState::resumed);

        // A re-parent of an ancestor moves the window too; the old one is no longer followed.
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        frame->setParent(&second);
        frame->show();
        QCOMPARE(source.window(), &second);
        first.showMinimized();
        QTest::qWait(50);
        QCOMPARE(source.state(), AppLifecycleState::resumed);
        second.showMinimized();
        QTRY_COMPARE(source.state(), AppLifecycleState::hidden);
    }

    void closingIsDetachedAndWaitsForTheHold()
    {
        HostLikeWindow window;
        auto *view = new QWidget(&window);
        window.view = view;
        WindowLifecycleSource source(view);
        std::function<void()> finish;
        source.setCloseHold([&](std::function<void()> done) { finish = std::move(done); }, std::chrono::minutes(1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.close();
        QCOMPARE(source.state(), AppLifecycleState::detached);
        QVERIFY(source.isHoldingClose());
        // Gone from the screen at once, but the host has not torn down yet.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.closes, 0);
        QVERIFY(finish);
        // Hiding while closing is not "hidden": detached stays.
        QCOMPARE(source.state(), AppLifecycleState::detached);
        finish();
        QTRY_COMPARE(window.closes, 1);
        QVERIFY(!window.view);
    }

    void aSilentHoldEndsAtTheLimit()
    {
        HostLikeWindow window;
        window.view = new QWidget(&window);
        auto *source = new WindowLifecycleSource(window.view, window.view);
        source->setCloseHold([](std::function<void()>) {}, std::chrono::milliseconds(100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
        QCOMPARE(window.closes, 0);
        // The source goes with the view, inside the close it released.
        QTRY_COMPARE_WITH_TIMEOUT(window.closes, 1, vhtest::waitBudget(2000));
        QVERIFY(!window.view);
    }
};

// Closing the window of a connected app tells the player before the view goes.
class LifecycleCloseTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

private Q_SLOTS:
    void initTestCase() { m_sim = startSim(kCloseHost, kCloseSn, {QStringLiteral("httpRemoteInput")}); }

    void closeUnregistersBeforeTheViewGoes()
    {
        saveLastDevice(kCloseHost, kCloseSn);
        AttachedView rig;
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(rig.root && rig.root->isHttpMainPathUsable(), vhtest::waitBudget(15000));
        QCOMPARE(m_sim->connectedClients().size(), 1);
        // The settings read that follows the connection has gone out, so it cannot trail the goodbye.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim->requests(QStringLiteral("/settings/get_info")).isEmpty(), vhtest::waitBudget(10000));
        QTest::qWait(200);

        // The player holds back its answer: the view stays until it comes.
        devicesim::Fault slow;
        slow.headDelayMs = 300;
        slow.remaining = 1;
        m_sim->setFault(QStringLiteral("/service/disConnect"), slow);
        rig.window->close();
        QVERIFY(rig.source->isHoldingClose());
        QVERIFY(rig.view);
        QVERIFY(rig.root->isDetachCleanupRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.view, vhtest::waitBudget(3000));
        QCOMPARE(rig.window->closes, 1);
        const QList<devicesim::RecordedRequest> requests = m_sim->requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.constLast().path, QStringLiteral("/service/disConnect"));
        QVERIFY(m_sim->connectedClients().isEmpty());
    }

    void silentPlayerCannotHoldTheExit()
    {
        saveLastDevice(kCloseHost, kCloseSn);
        AttachedView rig;
        QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(rig.root && rig.root->isHttpMainPathUsable(), vhtest::waitBudget(15000));

        const qsizetype before = m_sim->requests(QStringLiteral("/service/disConnect")).size();
        devicesim::Fault silent = devicesim::Fault::silent();
        silent.remaining = 1;
        m_sim->setFault(QStringLiteral("/service/disConnect"), silent);
        rig.window->close();
        QVERIFY(rig.view);
        // The connection manager gives up after its own second; the close then goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.view, vhtest::waitBudget(3000));
        QCOMPARE(rig.window->closes, 1);
        QCOMPARE(m_sim->requests(QStringLiteral("/service/disConnect")).size(), before + 1);
    }
};

VH_TEST_CLASS(LifecycleTeardownTest)
VH_TEST_CLASS(LifecycleSourceFollowsTest)
VH_TEST_CLASS(LifecycleCloseTest)

#include "lifecycle_teardown_test.moc"
