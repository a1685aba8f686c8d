/*
 * Exercises the host from text conversion up to a complete run, in-process against fakes and
 * finally as the built executable in a child process. FakePlatform answers the operating system
 * calls from plain fields, and fakeApi supplies an engine function table whose entries record into
 * the global g_fake. Window tests hand both to EngineHostWindow or RunHost and read the records
 * afterwards. The fake's first frame arrives only when an event loop turns, so a test that needs a
 * visible window has to let events run first.
 */
#include "support/test_registry.h"

#include "engine_host_window.h"
#include "host_entry.h"
#include "platform/host_platform.h"
#include "plugins/native_plugins.h"

#include "core/platform/engine_api.h"
#include "core/platform/native_plugin.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

struct VhEngine {
    int unused = 0;
};
// Has no destructor of its own: the destroy entry of the fake table deletes the view and the
// engine along with it.
struct VhViewController {
    VhEngine *engine = nullptr;
    QWidget *view = nullptr;
};

namespace {

// A test sets the public fields before it calls the host and reads the counters after. The
// defaults describe a start from a console at 96 dpi, with no debugger and no theme answer.
class FakePlatform final : public HostPlatform {
public:
    bool attachParentConsole() override { return attached; }
    bool isDebuggerPresent() override { return debugger; }
    bool allocateConsole() override
    {
        ++consolesOpened;
        return true;
    }
    bool reopenStandardStream(int) override { return true; }
    void duplicateStandardOutput(int) override {}
    void initializeComApartment() override { ++comInits; }
    void uninitializeComApartment() override { ++comUninits; }
    std::optional<std::vector<std::u16string>> splitCommandLine() override { return commandLine; }
    int dpiForPoint(QPoint) override { return dpi; }
    std::optional<quint32> appsUseLightTheme() override { return lightTheme; }
    void setImmersiveDarkMode(QWidget *, bool dark) override { darkModeCalls.append(dark); }
    void enableNonClientDpiScaling(QWidget *) override {}

    bool attached = true;
    bool debugger = false;
    int consolesOpened = 0;
    int comInits = 0;
    int comUninits = 0;
    // With nullopt CollectEntryArguments returns nothing. Otherwise the first element is the
    // program name, which it leaves out.
    std::optional<std::vector<std::u16string>> commandLine = std::vector<std::u16string>{u"velmorahome"};
    int dpi = 96;
    // Empty means the system gives no answer. The value 0 means apps do not use the light theme,
    // so the window is expected to ask for dark mode.
    std::optional<quint32> lightTheme;
    QList<bool> darkModeCalls;
};

// A stand-in engine: a plain view widget, first frame on the next event-loop turn.
struct FakeEngineState {
    QStringList registrations;
    QList<std::vector<std::string>> argumentsSeen;
    int enginesCreated = 0;
    int controllersDestroyed = 0;
    bool failViewController = false;
    VhNextFrameCallback callback = nullptr;
    void *userData = nullptr;
    QSize requestedSize;
};

// The function table holds plain function pointers, so its lambdas cannot capture anything and
// whatever they record has to live in a global.
FakeEngineState g_fake;

// Calls back when the watched widget is shown.
class ShowWatcher final : public QObject {
public:
    explicit ShowWatcher(std::function<void()> onShow) : m_onShow(std::move(onShow)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            m_onShow();
        // False passes the event on, so the widget still handles its own show and watching changes
        // nothing.
        return false;
    }

private:
    std::function<void()> m_onShow;
};

// Notes the kind name of each plugin in call order and neither keeps nor deletes the plugin. One
// instance serves all plugin names.
struct FakeRegistrar final : PluginRegistrar {
    void addPlugin(NativePlugin *plugin) override { g_fake.registrations << QString::fromLatin1(pluginKindName(plugin->kind())); }
};
FakeRegistrar g_registrar;


// The entries are positional, so their order must follow the members of VhEngineApi. The table is
// static, which keeps the returned pointer valid after the call.
const VhEngineApi *fakeApi()
{
    static VhEngineApi api = {
        kVhEngineApiVersion,
        [](const VhEngineProperties *p) -> VhEngine * {
            ++g_fake.enginesCreated;
            std::vector<std::string> args;
            // A null entrypointArgv gives an empty list. The strings are copied, so the record
            // outlives the caller's buffers.
            for (int i = 0; p->entrypointArgv && i < p->entrypointArgc; ++i)
                args.emplace_back(p->entrypointArgv[i]);
            g_fake.argumentsSeen.append(args);
            return new VhEngine;
        },
        [](VhEngine *e) -> void * { return e; },
        [](int w, int h, VhEngine *e) -> VhViewController * {
            g_fake.requestedSize = QSize(w, h);
            if (g_fake.failViewController) {
                // The engine belongs to this call from here on: on failure it is deleted at once,
                // so a caller must not destroy it a second time.
                delete e;
                return nullptr;
            }
            auto *c = new VhViewController{e, new QWidget};
            return c;
        },
        [](VhViewController *c) { return c ? c->engine : nullptr; },
        [](VhViewController *c) -> void * { return c ? c->view : nullptr; },
        [](VhViewController *, void *, void *, intptr_t *) { return false; },
        [](VhEngine *) {},
        [](VhEngine *, VhNextFrameCallback cb, void *ud) {
            g_fake.callback = cb;
            g_fake.userData = ud;
        },
        [](VhViewController *) {
            // The zero timer delays the frame until control is back in the event loop, which lets
            // a test inspect the still hidden window after OpenWindow returns.
            QTimer::singleShot(0, qApp, [] {
                auto cb = g_fake.callback;
                // Cleared before the call, so each registration fires once and a callback that
                // registers itself again is not wiped out afterwards.
                g_fake.callback = nullptr;
                if (cb)
                    cb(g_fake.userData);
            });
        },
        [](VhEngine *, const char *) -> PluginRegistrar * { return &g_registrar; },
        [] {},
        [](VhViewController *c) {
            ++g_fake.controllersDestroyed;
            delete c->view;
            delete c->engine;
            delete c;
        },
    };
    return &api;
}

// This also drops a callback whose frame never came. A timer still pending from an earlier window
// then cannot call back with that window's pointer.
void resetFake()
{
    g_fake = FakeEngineState();
}

} // namespace

class HostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before every test function and every data row, so no record leaks from one
    // case into the next.
    void init() { resetFake(); }

    void convertUtf16ToUtf8_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QByteArray>("expected");
        // This row and the next have the same text; isNull alone separates a null pointer from a
        // valid pointer to an empty string.
        QTest::newRow("absent") << QString() << true << QByteArray();
        QTest::newRow("empty") << QString() << false << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("--verbose") << false << QByteArray("--verbose");
        QTest::newRow("latin") << QStringLiteral("caf\u00e9") << false << QByteArray("caf\xc3\xa9");
        QTest::newRow("han") << QStringLiteral("\u5ba2\u5385") << false << QByteArray("\xe5\xae\xa2\xe5\x8e\x85");
        // U+1F3B5 takes two UTF-16 units, D83C and DFB5: 0x10000 + 0x3C * 0x400 + 0x3B5 = 0x1F3B5.
        // The converter must join them into one four-byte sequence.
        QTest::newRow("astral") << QString::fromUtf8("\xf0\x9f\x8e\xb5") << false << QByteArray("\xf0\x9f\x8e\xb5");
        // One unpaired surrogate empties the whole result: the valid letters around it are dropped
        // too, and no replacement character appears.
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + QChar(0xD83C) + QStringLiteral("b")) << false << QByteArray();
        QTest::newRow("lone low surrogate") << (QStringLiteral("a") + QChar(0xDFB5)) << false << QByteArray();
        QTest::newRow("high at end") << (QStringLiteral("x") + QChar(0xD800)) << false << QByteArray();
    }

    void convertUtf16ToUtf8()
    {
        QFETCH(QString, input);
        QFETCH(bool, isNull);
        QFETCH(QByteArray, expected);
        const std::u16string text = input.toStdU16String();
        const std::string out = ConvertUtf16ToUtf8(isNull ? nullptr : text.c_str(), text.size());
        QCOMPARE(QByteArray::fromStdString(out), expected);
    }

    void collectEntryArguments()
    {
        FakePlatform platform;
        platform.commandLine = std::nullopt;
        QVERIFY(CollectEntryArguments(platform).empty());

        platform.commandLine = std::vector<std::u16string>{u"velmorahome"};
        QVERIFY(CollectEntryArguments(platform).empty());

        std::u16string broken = u"bad";
        broken.push_back(char16_t(0xDC80));
        platform.commandLine = std::vector<std::u16string>{u"velmorahome", u"--one", u"k\u00fcche", broken, u"\u5ba2"};
        // An argument that cannot be converted stays as an empty string, so those after it keep
        // their positions. The second literal is split because the c of "che" would otherwise be
        // read as another hex digit of \xbc.
        const std::vector<std::string> expected{"--one", "k\xc3\xbc" "che", "", "\xe5\xae\xa2"};
        QCOMPARE(CollectEntryArguments(platform), expected);
    }

    void linuxCommandLineIsStrict()
    {
        // Bytes that are not UTF-8 reach the application as an empty text in their place.
        char prog[] = "velmorahome";
        char good[] = "\xc3\xa9t\xc3\xa9";
        char bad[] = "ab\xff";
        // C0 AF is a two-byte spelling of the slash, which fits in one byte. Strict UTF-8 refuses
        // such overlong forms, just as it refuses the byte FF above.
        char overlong[] = "\xc0\xaf";
        char *argv[] = {prog, good, bad, overlong, nullptr};
        setHostCommandLine(4, argv);
        const std::vector<std::string> args = CollectEntryArguments(defaultHostPlatform());
        // Cleared before the comparison, because a failing QCOMPARE returns at once and would skip
        // it, while the arrays are locals of this test.
        setHostCommandLine(0, nullptr);
        const std::vector<std::string> expected{"\xc3\xa9t\xc3\xa9", "", ""};
        QCOMPARE(args, expected);
    }

    void engineProjectPaths()
    {
        const EngineProject project = BuildEngineProject(u"data");
        QCOMPARE(QString::fromStdU16String(project.applicationLibraryPath), QStringLiteral("data/app.so"));
        QCOMPARE(QString::fromStdU16String(project.icuDataPath), QStringLiteral("data/icudtl.dat"));
        QVERIFY(QString::fromStdU16String(project.assetsPath).startsWith(QStringLiteral("data/")));
        QVERIFY(project.entrypoint.empty());
        QCOMPARE(project.options[0] + project.options[1] + project.options[2], 0);
    }

    void scaledGeometry_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("96") << 96 << QRect(10, 10, 1280, 720);
        QTest::newRow("120") << 120 << QRect(12, 12, 1600, 900);
        QTest::newRow("144") << 144 << QRect(15, 15, 1920, 1080);
        // The factor is 110 / 96, about 1.1458: 10 becomes 11.46 and is cut to 11, 1280 becomes
        // 1466.67 and is cut to 1466, and 720 gives exactly 825. Rounding to nearest would yield
        // 1467.
        QTest::newRow("110 truncates") << 110 << QRect(11, 11, 1466, 825);
    }

    void scaledGeometry()
    {
        QFETCH(int, dpi);
        QFETCH(QRect, expected);
        // The origin is scaled as well as the size, so at 144 dpi the point (10, 10) moves to (15,
        // 15).
        QCOMPARE(Win32Window::scaledGeometry({10, 10}, {1280, 720}, dpi), expected);
    }

    void windowIsCreatedScaledAndShownOnceOnFirstFrame()
    {
        FakePlatform platform;
        platform.dpi = 144;
        platform.lightTheme = 0u;
        EngineHostWindow window(platform, BuildEngineProject(u"data"), fakeApi());
        QVERIFY(window.OpenWindow(QStringLiteral("velmorahome"), {10, 10}, {1280, 720}));
        QWidget *top = window.windowHandle();
        QVERIFY(top);
        QCOMPARE(top->windowTitle(), QStringLiteral("velmorahome"));
        const qreal ratio = top->devicePixelRatioF();
        // Widget sizes are in logical pixels, so they are multiplied by the pixel ratio before
        // being compared with the physical size: 1280 * 144 / 96 = 1920 and 720 * 144 / 96 = 1080.
        QCOMPARE(QSize(int(top->width() * ratio), int(top->height() * ratio)), QSize(1920, 1080));
        QCOMPARE(g_fake.requestedSize, QSize(1920, 1080));
        QCOMPARE(platform.darkModeCalls, QList<bool>{true});
        // Hidden until the engine draws its first frame, then shown once: the window is mapped
        // before its content is shown, and the content then holds the focus.
        QVERIFY(!top->isVisible());
        QWidget *content = window.childContent();
        QVERIFY(content && !content->isVisibleTo(top));
        bool windowMappedFirst = false;
        // Samples the native window at the moment the content gets its show event. That window may
        // not exist yet, hence the null check.
        ShowWatcher watcher([&] { windowMappedFirst = top->windowHandle() && top->windowHandle()->isVisible(); });
        // Must be installed before the event loop runs below, or the only show event would be
        // missed.
        content->installEventFilter(&watcher);
        QTRY_COMPARE(window.showCount(), 1);
        QVERIFY(top->isVisible());
        QVERIFY(content->isVisible());
        QVERIFY(windowMappedFirst);
        QCOMPARE(top->focusWidget(), content);
        // Asks for another repaint and leaves time for it, to prove that later drawing does not
        // show the window again.
        window.windowHandle()->update();
        QTest::qWait(50);
        QCOMPARE(window.showCount(), 1);
        // The engine's view fills the client area.
        QCOMPARE(window.childContent()->geometry(), top->rect());
        top->resize(800, 500);
        QTRY_COMPARE(window.childContent()->size(), QSize(800, 500));
    }

    void pluginsRegisterInOrder()
    {
        FakePlatform platform;
        EngineHostWindow window(platform, BuildEngineProject(u"data"), fakeApi());
        QVERIFY(window.OpenWindow(QStringLiteral("velmorahome"), {10, 10}, {1280, 720}));
        const QStringList expected{QStringLiteral("dns_sd"), QStringLiteral("connectivity"), QStringLiteral("file_picker"),
                                   QStringLiteral("bluetooth_le"), QStringLiteral("webrtc"), QStringLiteral("permissions"),
                                   QStringLiteral("url_launcher")};
        // Compares the whole list, so a missing, extra or swapped registration fails. No event
        // loop has run yet, which means registration has to finish inside OpenWindow.
        QCOMPARE(g_fake.registrations, expected);
        QCOMPARE(int(nativePlugins().size()), 7);
    }

    void failedViewControllerFailsCreation()
    {
        FakePlatform platform;
        g_fake.failViewController = true;
        EngineHostWindow window(platform, BuildEngineProject(u"data"), fakeApi());
        QVERIFY(!window.OpenWindow(QStringLiteral("velmorahome"), {10, 10}, {1280, 720}));
        // The fake returns null for the controller, and OpenWindow has to report that through its
        // result and lastError.
        QCOMPARE(window.lastError(), QStringLiteral("Failed to create view controller."));
    }

    void closingWithoutQuitFlagKeepsLoopRunning()
    {
        FakePlatform platform;
        EngineHostWindow window(platform, BuildEngineProject(u"data"), fakeApi());
        QVERIFY(window.OpenWindow(QStringLiteral("velmorahome"), {10, 10}, {1280, 720}));
        QTRY_COMPARE(window.showCount(), 1);
        QEventLoop loop;
        bool exited = false;
        QTimer::singleShot(0, &loop, [&] { window.windowHandle()->close(); });
        // The exit code tells who ended the loop: 7 comes from this timer, while any other value
        // means that closing the window stopped it early.
        QTimer::singleShot(300, &loop, [&] { loop.exit(7); });
        exited = loop.exec() != 7;
        QVERIFY(!exited);
        QCOMPARE(g_fake.controllersDestroyed, 1);
        // Closing releases the window and the controller while the EngineHostWindow object itself
        // still exists.
        QVERIFY(!window.windowHandle());
    }

    void runHostReturnsZeroAfterClose()
    {
        FakePlatform platform;
        platform.commandLine = std::vector<std::u16string>{u"velmorahome", u"--x", u"\u00e9"};
        // RunHost blocks in its own event loop, so the window has to be closed from a timer. It
        // polls every 20 ms and waits for visibility, so the close comes only after the window has
        // been shown.
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->windowTitle() == QLatin1String("velmorahome") && w->isVisible())
                    w->close();
            }
        });
        closer.start();
        const int code = RunHost(platform, fakeApi());
        QCOMPARE(code, 0);
        QCOMPARE(platform.comInits, 1);
        // The COM apartment must be left as often as it was entered.
        QCOMPARE(platform.comUninits, 1);
        QCOMPARE(platform.consolesOpened, 0);
        QCOMPARE(g_fake.argumentsSeen.size(), 1);
        // The program name is gone, and the single unit U+00E9 arrives at the engine as two UTF-8
        // bytes.
        const std::vector<std::string> expected{"--x", "\xc3\xa9"};
        QCOMPARE(g_fake.argumentsSeen.constFirst(), expected);
    }

    void runHostFailureReturnsOne()
    {
        FakePlatform platform;
        platform.attached = false;
        platform.debugger = true;
        g_fake.failViewController = true;
        // No closing timer is needed: creation fails, so RunHost returns without waiting for a
        // window to close.
        QCOMPARE(RunHost(platform, fakeApi()), 1);
        // Without a parent console and under a debugger, a console is opened.
        QCOMPARE(platform.consolesOpened, 1);
    }

    void missingOrBrokenLibraryExitsOne_data()
    {
        QTest::addColumn<QByteArray>("library");
        // An empty value means that no library file is written at all, not that an empty one is.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken") << QByteArray("this is not a shared object");
    }

    void missingOrBrokenLibraryExitsOne()
    {
        QFETCH(QByteArray, library);
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("velmorahome"));
        // The program is copied into an empty folder, so it looks for data/app.so there and cannot
        // find the one next to the built executable.
        QVERIFY(QFile::copy(QStringLiteral(VELMORAHOME_EXE), exe));
        if (!library.isEmpty()) {
            QDir(dir.path()).mkpath(QStringLiteral("data"));
            QFile f(dir.filePath(QStringLiteral("data/app.so")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(library);
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In a build with the address sanitizer, a leak report at exit would replace the exit code
        // compared below.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(exe, {});
        QVERIFY(process.waitForFinished(30000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(process.readAllStandardError().contains("Failed to load the application library"), "no message on stderr");
    }

    void realLibraryStartsFromAnyFolder()
    {
        // Started from another working folder, the program still finds data/app.so beside itself,
        // shows its window and keeps running until closed.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QDir::tempPath());
        process.start(QStringLiteral(VELMORAHOME_EXE), {QStringLiteral("--ignored")});
        QVERIFY(process.waitForStarted());
        // A timeout is the good result here: the process is still running after 1.5 seconds,
        // whereas a failed load would have ended it.
        QVERIFY(!process.waitForFinished(1500));
        process.terminate();
        // Only the end of the process is checked, not its exit code, since being terminated from
        // outside need not count as a normal exit.
        QVERIFY(process.waitForFinished(10000));
    }
};

VH_TEST_CLASS(HostTest)
#include "host_test.moc"
