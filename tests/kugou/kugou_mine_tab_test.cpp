#include "kugou/kugou_test_support.h"
#include "core/localization/active_locale.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/presentation/pages/kugou_mine_tab.h"
#include "kugoumusic/presentation/pages/kugou_favorite_songs_card.h"
#include "kugoumusic/presentation/pages/kugou_premium_card.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"
#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

using namespace kugoutest;
using Card = KugouFavoriteSongsCard;

// The Mine tab's own rules: the fan of covers, the membership card's states and its sign-in,
// account switching, and the sign-in page opened once per expired login.
class KugouMineTabTest : public QObject {
    Q_OBJECT
    int m_signIns = 0;
    bool m_signInAnswer = false;

    std::unique_ptr<KugouMusicHomeProvider> provider()
    {
        auto home = std::make_unique<KugouMusicHomeProvider>();
        home->setAuthRestore([](bool) -> QCoro::Task<> { co_return; });
        home->setQualitySync([](QString) -> QCoro::Task<ServiceResult<void>> { co_return ServiceResult<void>(); });
        return home;
    }

private Q_SLOTS:
    void initTestCase()
    {
        S::activate(QStringLiteral("en"));
        resetRuntime();
        KugouMineTab::setFlowsForTesting(
            [this](QWidget *) -> QCoro::Task<bool> {
                ++m_signIns;
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
                co_return m_signInAnswer;
            },
            []() -> QCoro::Task<ServiceResult<void>> { co_return ServiceResult<void>(); }, [](QWidget *, QString) -> QCoro::Task<> { co_return; });
    }
    void cleanupTestCase() { KugouMineTab::setFlowsForTesting({}, {}, {}); }
    void init()
    {
        m_signIns = 0;
        m_signInAnswer = false;
    }

    // Three covers: 0.56 s apart and ending 0.08 W short of the right edge; eight give five,
    // 12 px in from the left and 12 px short of the right; the cover bottoms sit 0.05 H low.
    void fan()
    {
        const QSizeF card(660, 320);
        const double s = 0.54 * 320;
        const auto three = Card::fan(card, 3);
        QCOMPARE(three.size(), qsizetype(3));
        QCOMPARE(three.at(1).rect.left() - three.at(0).rect.left(), 0.56 * s);
        QCOMPARE(three.last().rect.right(), 660 - 0.08 * 660);
        QCOMPARE(three.first().rect.bottom(), 320 * 1.05);
        const auto five = Card::fan(card, 8);
        QCOMPARE(five.size(), qsizetype(5));
        QCOMPARE(five.first().rect.left(), 12.0);
        QCOMPARE(five.last().rect.right(), 648.0);
        QCOMPARE(five.at(0).angle, -0.16);
        QCOMPARE(five.at(3).angle, 0.1);
        // One cover is held at 0.34 W.
        QCOMPARE(Card::fan(card, 1).first().rect.left(), qMax(660 - s - 0.08 * 660, 0.34 * 660));
        QCOMPARE(Card::aspectFor(0), 660.0 / 160.0);
        QCOMPARE(Card::aspectFor(1), 660.0 / 320.0);
        Card widget;
        widget.setContent(8, {"a", "b", "c", "d", "e", "f"});
        QCOMPARE(widget.shownCovers(), 5);
        widget.setContent(2, {"a", "b", "c"});
        QCOMPARE(widget.shownCovers(), 2);
    }

    void premiumStates()
    {
        QCOMPARE(KugouPremiumCard::stateFor(true, QStringLiteral(" Ultra ")), KugouPremiumCard::State::ultra);
        QCOMPARE(KugouPremiumCard::stateFor(true, QStringLiteral("premium")), KugouPremiumCard::State::premium);
        QCOMPARE(KugouPremiumCard::stateFor(false, QStringLiteral("ultra")), KugouPremiumCard::State::free);
        KugouPremiumCard card;
        card.setContent(true, true, QStringLiteral("premium"), QString());
        QCOMPARE(card.rightText(), QStringLiteral("->"));
        // The expiry reads in the active language.
        card.setContent(true, true, QStringLiteral("premium"), QStringLiteral("2099.12.31前有效"));
        const std::pair<const char *, QString> expiries[] = {{"en", QStringLiteral("Valid until 2099.12.31>")},
                                                            {"zh", QStringLiteral("2099.12.31前有效>")},
                                                            {"ar", QStringLiteral("صالح حتى 2099.12.31>")}};
        ActiveLocale &locale = ActiveLocale::instance();
        const QStringList before{locale.languageCode(), locale.scriptCode(), locale.countryCode()};
        for (const auto &[language, expected] : expiries) {
            locale.set(QString::fromLatin1(language));
            QCOMPARE(card.rightText(), expected);
        }
        locale.set(before[0], before[1], before[2]);
    }

    // The membership card reads from its start: the level's mark and word at the left, the
    // expiry at the right, and mirrored on a right-to-left page, the two never drawn over each other.
    void premiumMirrors_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void premiumMirrors()
    {
        QFETCH(Qt::LayoutDirection, direction);
        KugouPremiumCard card;
        card.setLayoutDirection(direction);
        card.resize(370, 50);
        card.setContent(true, true, QStringLiteral("ultra"), QStringLiteral("2027.03.01前有效"));
        const QImage image = card.grab().toImage();
        // The ultra level's own colour, the mark's and the word's, and the expiry's.
        const auto near = [](QRgb pixel, QRgb wanted) {
            return qAbs(qRed(pixel) - qRed(wanted)) + qAbs(qGreen(pixel) - qGreen(wanted)) + qAbs(qBlue(pixel) - qBlue(wanted)) < 24;
        };
        int levelStart = 0, levelEnd = 0, expiryStart = 0, expiryEnd = 0;
        const bool rtl = direction == Qt::RightToLeft;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool atStart = rtl ? x >= image.width() / 2 : x < image.width() / 2;
                const QRgb pixel = image.pixel(x, y);
                if (near(pixel, qRgb(0xE8, 0xC8, 0xFF)))
                    ++(atStart ? levelStart : levelEnd);
                if (near(pixel, qRgb(0xF5, 0xDE, 0xB8)))
                    ++(atStart ? expiryStart : expiryEnd);
            }
        }
        QVERIFY(levelStart > 0);
        QCOMPARE(levelEnd, 0);
        QVERIFY(expiryEnd > 0);
        QCOMPARE(expiryStart, 0);
    }

    // Signed out, the card signs in first; a cancelled sign-in gives the card back.
    void premiumSignIn() { VH_RUN_CORO(premiumSignInBody()); }
    QCoro::Task<> premiumSignInBody()
    {
        auto home = provider();
        KugouMineTab tab(home.get());
        tab.show();
        auto open = tab._handleOpenVip();
        VH_CO_VERIFY(tab.premiumCard()->isOpening());
        VH_CO_VERIFY(!tab.premiumCard()->isEnabled());
        co_await std::move(open);
        VH_CO_COMPARE(m_signIns, 1);
        VH_CO_VERIFY(!tab.premiumCard()->isOpening());
        VH_CO_VERIFY(tab.premiumCard()->isEnabled());
    }

    // Switching the account and backing out of the sign-in page leaves the Kugou page.
    void switchAccount() { VH_RUN_CORO(switchAccountBody()); }
    QCoro::Task<> switchAccountBody()
    {
        auto home = provider();
        KugouMineTab tab(home.get());
        int closed = 0;
        tab.setCloserForTesting([&] { ++closed; });
        tab.show();
        auto first = tab._handleSwitchAccount();
        co_await tab._handleSwitchAccount();  // one flow at a time
        co_await std::move(first);
        VH_CO_COMPARE(m_signIns, 1);
        VH_CO_COMPARE(closed, 1);
        VH_CO_VERIFY(!tab.authFlowRunning());
    }

    // The expiry counter at 1 opens the sign-in page once over two rebuilds; 2 opens it again.
    void expiredSignIn() { VH_RUN_CORO(expiredSignInBody()); }
    QCoro::Task<> expiredSignInBody()
    {
        auto home = provider();
        KugouMineTab tab(home.get());
        tab.show();
        home->mineAuthExpiredSignal = 1;
        tab.rebuild();
        tab.rebuild();
        co_await QCoro::sleepFor(std::chrono::milliseconds(80));
        VH_CO_COMPARE(m_signIns, 1);
        tab.rebuild();
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        VH_CO_COMPARE(m_signIns, 1);
        home->mineAuthExpiredSignal = 2;
        tab.rebuild();
        co_await QCoro::sleepFor(std::chrono::milliseconds(80));
        VH_CO_COMPARE(m_signIns, 2);
        VH_CO_COMPARE(tab.handledAuthExpiredGeneration(), 2);
    }

    // The playlist strip, the empty text and the entries follow the provider.
    void content()
    {
        auto home = provider();
        KugouMineTab tab(home.get());
        tab.show();
        QVERIFY(tab.findChild<QLabel *>(QStringLiteral("kugou-mine-playlists-empty")));
        KugouMinePlaylist nameless{QString(), QString(), QString(), 3, QString(), QString()};
        home->mineSelfPlaylists << KugouMusicHomeProvider::_mapMinePlaylist(nameless, 0, false);
        home->mineError = QStringLiteral("我的页面加载失败：网络错误");
        tab.rebuild();
        QTest::qWait(10);
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-mine-banner")));
        QVERIFY(tab.findChild<QWidget *>(QStringLiteral("kugou-mine-playlist")));
        QCOMPARE(tab.findChildren<QWidget *>(QStringLiteral("kugou-mine-entry")).size(), qsizetype(3));

        // A strip wider than the tab shows its end arrow under the pointer and steps with it.
        for (int i = 0; i < 12; ++i) {
            KugouMinePlaylist playlist{QStringLiteral("p%1").arg(i), QString(), QStringLiteral("List %1").arg(i), 3, QString(), QString()};
            home->mineSelfPlaylists << KugouMusicHomeProvider::_mapMinePlaylist(playlist, 0, false);
        }
        tab.resize(420, 800);
        tab.rebuild();
        QTest::qWait(10);
        auto *strip = qobject_cast<KugouCardRow *>(tab.findChild<QWidget *>(QStringLiteral("kugou-mine-strip")));
        QVERIFY(strip);
        QVERIFY(!strip->arrow(true)->isVisible());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(strip, &enter);
        QTRY_VERIFY(strip->arrow(true)->isVisible());
        QVERIFY(!strip->arrow(false)->isVisible());
        strip->step(1);
        QTRY_VERIFY(strip->horizontalScrollBar()->value() > 0);
        QTRY_VERIFY(strip->arrow(false)->isVisible());
    }

    // Arabic at a phone's width: the playlists header is too narrow for both labels, yet the
    // column stays inside the tab (its start not cut off past the edge) and the header's arrow shows.
    // A Chinese nickname starts at the right, beside the avatar, not at the far side by the button.
    void narrowArabicColumn()
    {
        S::activate(QStringLiteral("ar"));
        QApplication::setLayoutDirection(Qt::RightToLeft);
        const auto restore = qScopeGuard([] {
            QApplication::setLayoutDirection(Qt::LeftToRight);
            S::activate(QStringLiteral("en"));
        });
        auto home = provider();
        home->mineLoggedIn = true;
        home->mineSelfPlaylistCount = 3;
        home->mineFavoritePlaylistCount = 2;
        home->mineNickname = QString::fromUtf8("林间听雨");
        {
            KugouMineTab tab(home.get());
            tab.resize(402, 874);
            tab.show();
            auto *scroll = tab.findChild<QScrollArea *>();
            QVERIFY(scroll);
            QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
            QTRY_VERIFY(!tab.findChild<QPushButton *>(QStringLiteral("kugou-mine-saved"))->toolTip().isEmpty());
            auto *own = tab.findChild<QPushButton *>(QStringLiteral("kugou-mine-own"));
            QCOMPARE(own->text(), S::of(&tab).kugouCreatedPlaylistsWithCount(3));
            auto *more = tab.findChild<QPushButton *>(QStringLiteral("kugou-mine-playlists-more"));
            const QRect shown = QRect(more->mapTo(scroll->viewport(), QPoint()), more->size());
            QVERIFY(scroll->viewport()->rect().contains(shown));

            auto *name = tab.findChild<QLabel *>(QStringLiteral("kugou-mine-name"));
            QVERIFY(name);
            const auto [first, last] = inkColumns(name);
            QVERIFY(last >= name->width() - 4);
            QVERIFY2(first > name->width() - name->fontMetrics().horizontalAdvance(name->text()) - 8, qPrintable(QString::number(first)));
        }
    }

    // The tab's cards and rows tap on a left release inside them only: a right click, or a press
    // dragged off the row and let go outside it, does nothing.
    void tapRelease_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("taps");
        QTest::newRow("left inside") << Qt::LeftButton << QPoint(60, 20) << 1;
        QTest::newRow("right inside") << Qt::RightButton << QPoint(60, 20) << 0;
        QTest::newRow("left dragged out below") << Qt::LeftButton << QPoint(60, 90) << 0;
        QTest::newRow("left dragged out before") << Qt::LeftButton << QPoint(-4, 20) << 0;
    }
    void tapRelease()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, release);
        QFETCH(int, taps);
        int tapped = 0;
        QWidget host;
        auto *row = new KugouTapWidget([&tapped] { ++tapped; }, &host);
        row->setGeometry(0, 0, 120, 40);
        host.resize(120, 120);
        host.show();
        QTest::mousePress(row, button, {}, QPoint(60, 20));
        QTest::mouseRelease(row, button, {}, release);
        QCOMPARE(tapped, taps);
    }
};

VH_TEST_CLASS(KugouMineTabTest)
#include "kugou_mine_tab_test.moc"
