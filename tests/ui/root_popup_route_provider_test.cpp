/*
 * Attaches a RootPopupRouteProvider to a real Navigator as its observer and checks the popup depth
 * and the changed signals that pushes, pops, replacements and out-of-order removals produce. Each
 * test starts from a fresh Root, whose base page is already on the stack, acts on the navigator
 * and then reads the provider. The last test also captures the logged lines and checks how they
 * describe a route.
 */
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/navigation/popup_route.h"
#include "kit/navigation/popup_route_chrome.h"
#include "kit/navigation/route_dismissal.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

class TestDialogRoute : public PopupRoute {
    Q_OBJECT
public:
    using PopupRoute::PopupRoute;
    // No transition either way, so a test can read the depth right after a push or pop without
    // waiting.
    int transitionDurationMs() const override { return 0; }
    int reverseTransitionDurationMs() const override { return 0; }

protected:
    QWidget *buildPage() override { return new QLabel(QStringLiteral("dialog")); }
};

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a list
// of its own.
QStringList g_lines;
void captureMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines << message;
}

struct Root {
    Navigator navigator;
    RootPopupRouteProvider provider;
    Root()
    {
        navigator.resize(400, 600);
        navigator.addObserver(provider.observer());
        // Pushed after the observer is attached, so the provider sees this page too; it must not
        // count, or the first dialog would give depth 2 instead of 1.
        navigator.push(new PageRoute([] { return new QLabel(QStringLiteral("shell")); }, {QStringLiteral("/"), {}}));
    }
};

} // namespace

class RootPopupRouteProviderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsDialogsOpenAndClose()
    {
        Root root;
        QSignalSpy spy(&root.provider, &RootPopupRouteProvider::changed);
        root.navigator.push(new TestDialogRoute);
        QCOMPARE(root.provider.popupDepth(), 1);
        QCOMPARE(spy.count(), 1);
        root.navigator.pop();
        QCOMPARE(root.provider.popupDepth(), 0);
        QCOMPARE(spy.count(), 2);
    }

    void keepsBottomChromeIsNotCounted()
    {
        Root root;
        QSignalSpy spy(&root.provider, &RootPopupRouteProvider::changed);
        // The chrome settings travel as the route's arguments and keep the dialog out of the
        // count, so neither its push nor its pop may signal a change.
        root.navigator.push(new TestDialogRoute({QStringLiteral("warning"), QVariant::fromValue(PopupRouteChromeSettings{})}));
        QCOMPARE(root.provider.popupDepth(), 0);
        root.navigator.pop();
        QCOMPARE(spy.count(), 0);
    }

    void outOfOrderRemoval()
    {
        Root root;
        auto *lower = new TestDialogRoute;
        root.navigator.push(lower);
        root.navigator.push(new TestDialogRoute);
        QCOMPARE(root.provider.popupDepth(), 2);
        // Takes the lower dialog out while the other stays on top: depth goes from 2 to 1, and the
        // pop below brings it to 0.
        QVERIFY(dismissRouteExactly(&root.navigator, lower));
        QCOMPARE(root.provider.popupDepth(), 1);
        root.navigator.pop();
        QCOMPARE(root.provider.popupDepth(), 0);

        QSignalSpy spy(&root.provider, &RootPopupRouteProvider::changed);
        // One removal more than there were popups: the depth stays at 0 instead of going to -1,
        // and nothing is signalled.
        root.provider._popPopup();
        QCOMPARE(root.provider.popupDepth(), 0);
        QCOMPARE(spy.count(), 0);
    }

    void replacementsCount()
    {
        Root root;
        auto *page = new PageRoute([] { return new QLabel; });
        root.navigator.push(page);
        auto *dialog = new TestDialogRoute;
        root.navigator.replace(page, dialog);
        QCOMPARE(root.provider.popupDepth(), 1);
        auto *other = new TestDialogRoute;
        QSignalSpy spy(&root.provider, &RootPopupRouteProvider::changed);
        root.navigator.replace(dialog, other);
        // Dialog for dialog gives two signals although the depth is 1 before and after: the
        // removal and the arrival each count as a change.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(root.provider.popupDepth(), 1);
        root.navigator.replace(other, new PageRoute([] { return new QLabel; }));
        QCOMPARE(root.provider.popupDepth(), 0);
    }

    void pagesOnlyLogAndLinesDescribeRoutes()
    {
        Root root;
        g_lines.clear();
        // Installed after Root has pushed its page and taken out before the checks, so just the
        // player's push and pop reach g_lines.
        QtMessageHandler previous = qInstallMessageHandler(captureMessages);
        auto *player = new AppPageRoute([] { return new QLabel; }, AppRouteChrome::immersive, AppRouteMotion::none,
                                        std::nullopt, {QStringLiteral("player"), {}});
        root.navigator.push(player);
        root.navigator.pop();
        qInstallMessageHandler(previous);
        QCOMPARE(root.provider.popupDepth(), 0);
        QCOMPARE(g_lines.size(), 2);
        // Built from the pointer's value alone; the route has been popped by now and must not be
        // dereferenced.
        const QString id = QString::number(reinterpret_cast<quintptr>(player));
        QVERIFY2(g_lines.at(0).startsWith(QStringLiteral("[RootNavigator] didPush route=player/AppPageRoute#") + id
                                          + QStringLiteral(" adjacent=/")),
                 qPrintable(g_lines.at(0)));
        QVERIFY2(g_lines.at(1).startsWith(QStringLiteral("[RootNavigator] didPop route=player/AppPageRoute#")),
                 qPrintable(g_lines.at(1)));
        QCOMPARE(RootPopupRouteProvider::_describeRoute(nullptr), QStringLiteral("null"));
        // Lives on the stack, which works because it is only described and never handed to a
        // navigator.
        TestDialogRoute unnamed;
        QVERIFY(RootPopupRouteProvider::_describeRoute(&unnamed).startsWith(QStringLiteral("<unnamed>/")));
    }
};

VH_TEST_CLASS(RootPopupRouteProviderTest)
#include "root_popup_route_provider_test.moc"
