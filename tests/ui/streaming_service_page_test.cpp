#include "generated/l10n/app_localizations.h"
#include "kit/widgets/music/streaming_access_gate.h"
#include "kit/widgets/music/streaming_service_page.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

// Three names 40, 60 and 50 wide, 8 apart, centred in the strip.
class PlainStrip : public StreamingTabStrip {
public:
    PlainStrip()
        : StreamingTabStrip({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("strip"), 30, true, nullptr)
    {
    }
    QRect labelRect(int index) const override { return centredSlot({40, 60, 50}, 8, index, 0, height()); }
};

} // namespace

class StreamingServicePageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { S::activate(QStringLiteral("en")); }
    void cleanup() { S::activate(QStringLiteral("en")); }

    // The gate shows loading while a check runs and starts no second one; a refusal shows the
    // sign-in text (the timeout's when the player timed out) in the active language; the signed-in
    // view is built on the first sign-in and either kept for the next or dropped with the sign-out
    // (hidden at once, deleted later).
    void accessGateViews_data()
    {
        QTest::addColumn<bool>("drops");
        QTest::newRow("kept") << false;
        QTest::newRow("dropped") << true;
    }
    void accessGateViews()
    {
        QFETCH(bool, drops);
        int built = 0;
        StreamingAccessGate::Look look;
        look.name = QStringLiteral("svc");
        look.bar = [](QWidget *parent, bool) { return new QWidget(parent); };
        look.spinner = [](QWidget *parent) { return new QWidget(parent); };
        look.picture = [](QWidget *parent) { return new QLabel(parent); };
        look.signedIn = [&built](QWidget *parent) {
            ++built;
            return new QLabel(QStringLiteral("signed in"), parent);
        };
        look.dropsSignedIn = drops;
        QWidget host;
        auto *gate = new StreamingAccessGate(look, &host);
        host.show();
        auto *needLogin = gate->findChild<QWidget *>(QStringLiteral("svc-need-login"));
        QVERIFY(needLogin && gate->findChild<QLabel *>(QStringLiteral("svc-need-login-text")));

        QVERIFY(gate->beginCheck());
        QVERIFY(!gate->beginCheck());
        QCOMPARE(gate->checksStarted(), 1);
        QCOMPARE(gate->view(), StreamingAccessGate::View::loading);
        QVERIFY(gate->findChild<QWidget *>(QStringLiteral("svc-loading"))->isVisible());

        gate->settle(false, true);
        QCOMPARE(gate->view(), StreamingAccessGate::View::needLogin);
        QVERIFY(needLogin->isVisible());
        QCOMPARE(gate->needLoginText(), S::of(gate).pleaseCheckDeviceSide());

        QVERIFY(gate->beginCheck());
        QVERIFY(!gate->loginTimedOut());
        gate->settle(true, true);
        QCOMPARE(gate->view(), StreamingAccessGate::View::signedIn);
        QVERIFY(!gate->loginTimedOut());
        QCOMPARE(built, 1);
        QVERIFY(gate->signedIn()->isVisible());

        const QPointer<QWidget> first = gate->signedIn();
        QVERIFY(gate->beginCheck());
        gate->settle(false, false);
        QCOMPARE(gate->needLoginText(), S::of(gate).neteaseAuthorizeOnDevice());
        QCOMPARE(gate->signedIn() == nullptr, drops);
        S::activate(QStringLiteral("zh"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(gate, &change);
        QCOMPARE(gate->needLoginText(), lookupS(QStringLiteral("zh"))->neteaseAuthorizeOnDevice());

        QVERIFY(gate->beginCheck());
        gate->settle(true, false);
        QCOMPARE(built, drops ? 2 : 1);
        QVERIFY(gate->signedIn()->isVisible());
        // A dropped view that is not deleted yet stays out of sight beside the new one.
        QCOMPARE(first && first->isVisible(), !drops);
        QCOMPARE(gate->checksStarted(), 4);
    }

    // A name's slot, what a click on it selects and which way Left and Right go, left to right
    // and mirrored right to left.
    void tabStripSlotsAndKeys_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("secondLeft");
        QTest::addColumn<int>("forwardKey");
        // 300 wide: 166 of names and gaps start at 67; the second name at 115, or mirrored at 125.
        QTest::newRow("ltr") << Qt::LeftToRight << 115 << int(Qt::Key_Right);
        QTest::newRow("rtl") << Qt::RightToLeft << 125 << int(Qt::Key_Left);
    }
    void tabStripSlotsAndKeys()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, secondLeft);
        QFETCH(int, forwardKey);
        PlainStrip strip;
        strip.setLayoutDirection(direction);
        strip.resize(300, 30);
        QCOMPARE(strip.labelRect(1), QRect(secondLeft, 0, 60, 30));
        QSignalSpy changed(&strip, &StreamingTabStrip::currentChanged);
        const int backKey = forwardKey == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;
        QTest::keyClick(&strip, Qt::Key(backKey));
        QCOMPARE(strip.currentIndex(), 0);
        QTest::keyClick(&strip, Qt::Key(forwardKey));
        QCOMPARE(strip.currentIndex(), 1);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.labelRect(2).center());
        QCOMPARE(strip.currentIndex(), 2);
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(2, 15));
        QCOMPARE(strip.currentIndex(), 2);
        QTest::keyClick(&strip, Qt::Key(forwardKey));
        QCOMPARE(strip.currentIndex(), 2);
        QCOMPARE(changed.size(), 2);
    }
};

VH_TEST_CLASS(StreamingServicePageTest)
#include "streaming_service_page_test.moc"
