#include "kugoumusic/presentation/pages/kugou_music_page.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/presentation/pages/netease_tab_strip.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_recommend_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_card_strip.h"
#include "kit/navigation/app_scope.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/page_wheel.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/state_view.h"
#include "providers/music_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtGui/QStandardItemModel>
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Delivers a wheel as the window system does: to the widget under the point, then on to each
// parent while none takes it, ending at the window.
void wheelAt(QWidget *window, const QPoint &at, const QPoint &angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF global = window->mapToGlobal(QPointF(at));
    QWidget *receiver = window->childAt(at);
    for (QWidget *w = receiver ? receiver : window; w; w = w->parentWidget()) {
        QWheelEvent event(w->mapFromGlobal(global), global, QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &event);
        if (event.isAccepted() || w->isWindow())
            return;
    }
}

QPoint centreIn(QWidget *window, const QWidget *widget)
{
    return widget->mapTo(window, widget->rect().center());
}

// A page as the app lays them out: a window wider than the page's 420 px column, the column
// scrolling vertically and holding, between filler, a row of twelve 100 px cards 10 apart after
// a 16 px inset (a scroll area) and a list view of twelve 100 px items.
struct Page {
    QWidget window;
    QScrollArea *page = new QScrollArea;
    QScrollArea *cards = new QScrollArea;
    QListView *items = new QListView;
    QStandardItemModel model;

    explicit Page(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window.setLayoutDirection(direction);
        auto *outer = new QHBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addStretch(1);
        page->setFixedWidth(420);
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        outer->addWidget(page);
        outer->addStretch(1);
        auto *column = new QWidget;
        auto *rows = new QVBoxLayout(column);
        rows->addSpacing(200);
        auto *strip = new QWidget;
        auto *line = new QHBoxLayout(strip);
        line->setContentsMargins(16, 0, 16, 0);
        line->setSpacing(10);
        for (int i = 0; i < 12; ++i) {
            auto *card = new QPushButton(QString::number(i));
            card->setFixedSize(100, 80);
            line->addWidget(card);
        }
        cards->setWidget(strip);
        cards->setFixedHeight(90);
        cards->setFrameShape(QFrame::NoFrame);
        cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        SidewaysRow::attach(cards);
        rows->addWidget(cards);
        for (int i = 0; i < 12; ++i) {
            auto *item = new QStandardItem(QString::number(i));
            item->setSizeHint(QSize(100, 80));
            model.appendRow(item);
        }
        items->setModel(&model);
        items->setFlow(QListView::LeftToRight);
        items->setWrapping(false);
        items->setUniformItemSizes(true);
        items->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        items->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        items->setFrameShape(QFrame::NoFrame);
        items->setFixedHeight(90);
        SidewaysRow::attach(items);
        rows->addWidget(items);
        rows->addSpacing(900);
        page->setWidget(column);
        window.resize(1000, 500);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QAbstractScrollArea *row(const QString &name) const { return name == QLatin1String("cards") ? cards : static_cast<QAbstractScrollArea *>(items); }
    int pageOffset() const { return page->verticalScrollBar()->value(); }
};

} // namespace

// The desktop's rules for the wheel and the focus frame: the wheel scrolls the page wherever
// the pointer is, a sideways row moves a whole card with Shift+wheel, a sideways wheel or its
// arrows, and a focus frame shows for keyboard focus only; on the kit's rows and on real pages.
class DesktopInputRulesTest : public QObject {
    Q_OBJECT
    MusicProvider m_music;

private Q_SLOTS:
    void initTestCase()
    {
        PageWheel::install();
        AppScope::setFallback(&m_music);
        // Covers fail at once: no fetch leaves the machine.
        NetEaseNativeImageCache::setFetcherForTesting([](const QString &, QObject *, NetEaseImageFetcher::Done done) { done({}); });
    }

    void wheelOverARow_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("pageMoves");
        QTest::addColumn<int>("cards");
        for (const QString &row : {QStringLiteral("cards"), QStringLiteral("items")}) {
            const QByteArray r = row.toLatin1();
            QTest::newRow(QByteArray(r + " plain wheel scrolls the page").constData()) << row << false << QPoint(0, -120) << false << true << 0;
            QTest::newRow(QByteArray(r + " plain wheel, right to left").constData()) << row << true << QPoint(0, -120) << false << true << 0;
            QTest::newRow(QByteArray(r + " shift+wheel down, one card on").constData()) << row << false << QPoint(0, -120) << true << false << 1;
            QTest::newRow(QByteArray(r + " shift+wheel up at the start stays").constData()) << row << false << QPoint(0, 120) << true << false << 0;
            QTest::newRow(QByteArray(r + " shift+wheel, right to left").constData()) << row << true << QPoint(0, -120) << true << false << 1;
            QTest::newRow(QByteArray(r + " sideways wheel to the right").constData()) << row << false << QPoint(-120, 0) << false << false << 1;
            // Right to left the cards go on towards the left.
            QTest::newRow(QByteArray(r + " sideways wheel to the left, right to left").constData()) << row << true << QPoint(120, 0) << false << false << 1;
        }
    }
    void wheelOverARow()
    {
        QFETCH(QString, row);
        QFETCH(bool, rtl);
        QFETCH(QPoint, angle);
        QFETCH(bool, shift);
        QFETCH(bool, pageMoves);
        QFETCH(int, cards);
        Page page(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QAbstractScrollArea *area = page.row(row);
        QVERIFY(area->horizontalScrollBar()->maximum() > 0);
        wheelAt(&page.window, centreIn(&page.window, area->viewport()), angle, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(page.pageOffset() > 0, pageMoves);
        QCOMPARE(area->horizontalScrollBar()->value(), cards * (row == QLatin1String("cards") ? 110 : 100));
    }

    // Wherever a row is moved from, it comes to rest on a card: half notches add up, a dragged
    // row goes on to the next card, the end is a resting place, and the arrows move the cards
    // the row shows.
    void rowsRestOnWholeCards()
    {
        Page page;
        QScrollBar *bar = page.cards->horizontalScrollBar();
        SidewaysRow *row = SidewaysRow::of(page.cards);
        const QPoint over = centreIn(&page.window, page.cards->viewport());
        wheelAt(&page.window, over, QPoint(0, -60), Qt::ShiftModifier);
        QCOMPARE(bar->value(), 0);
        wheelAt(&page.window, over, QPoint(0, -60), Qt::ShiftModifier);
        QCOMPARE(bar->value(), 110);
        bar->setValue(150);
        wheelAt(&page.window, over, QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(bar->value(), 220);
        wheelAt(&page.window, over, QPoint(0, 120), Qt::ShiftModifier);
        QCOMPARE(bar->value(), 110);
        for (int i = 0; i < 20; ++i)
            wheelAt(&page.window, over, QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(bar->value(), bar->maximum());
        wheelAt(&page.window, over, QPoint(0, 120), Qt::ShiftModifier);
        QCOMPARE(bar->value(), (bar->maximum() - 1) / 110 * 110);
        bar->setValue(0);
        row->movePage(1);
        const int shown = page.cards->viewport()->width() / 110;
        QTRY_COMPARE(bar->value(), shown * 110);
        row->movePage(-1);
        QTRY_COMPARE(bar->value(), 0);
        QCOMPARE(page.pageOffset(), 0);
    }

    // Beside the column nothing scrolls by itself: the wheel there scrolls the page's list.
    void wheelBesideTheColumnScrollsThePage()
    {
        Page page;
        wheelAt(&page.window, QPoint(30, 250), QPoint(0, -120));
        const int down = page.pageOffset();
        QVERIFY(down > 0);
        wheelAt(&page.window, QPoint(page.window.width() - 30, 250), QPoint(0, 120));
        QCOMPARE(page.pageOffset(), 0);
        // At its end the list keeps the wheel; nothing else scrolls.
        page.page->verticalScrollBar()->setValue(page.page->verticalScrollBar()->maximum());
        wheelAt(&page.window, QPoint(30, 250), QPoint(0, -120));
        QCOMPARE(page.pageOffset(), page.page->verticalScrollBar()->maximum());
        QCOMPARE(page.cards->horizontalScrollBar()->value(), 0);
    }

    // The cloud-music Recommend tab in a wide window: the wheel over the hearted songs scrolls
    // the tab and leaves the pages where they are; Shift+wheel turns exactly one page; the
    // wheel beside the column scrolls the tab too.
    void heartedSongsPagerOnTheRecommendTab()
    {
        NetEaseMusicHomeProvider home;
        QWidget window;
        auto *outer = new QHBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addStretch(1);
        auto *tab = new NetEaseRecommendTab(&home);
        tab->setMaximumWidth(720);
        outer->addWidget(tab, 100);
        outer->addStretch(1);
        // Wide enough for margins beside the column, short enough that the tab's sections scroll
        // now that its end leaves no more room than the chrome over it takes.
        window.resize(1280, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NetEaseMusicHomeProvider::Sections sections;
        for (int i = 0; i < 9; ++i) {
            NetEaseCard song;
            song.id = QStringLiteral("song%1").arg(i);
            song.title = QStringLiteral("Song %1").arg(i);
            song.resourceType = QStringLiteral("song");
            sections.heartSongs.append(song);
            NetEaseCard playlist = song;
            playlist.id = QStringLiteral("list%1").arg(i);
            playlist.resourceType = QStringLiteral("playlist");
            sections.recommendPlaylists.append(playlist);
        }
        home.setSectionsForTesting(sections);
        QTRY_COMPARE(tab->shownState(), QStringLiteral("sections"));
        auto *pages = tab->findChild<QScrollArea *>(QStringLiteral("netease-heart-pages"));
        QVERIFY(pages);
        // The tab's own list, once it is laid out taller than the window.
        QScrollArea *list = nullptr;
        QTRY_VERIFY([&] {
            for (QScrollArea *area : tab->findChildren<QScrollArea *>())
                if (area->verticalScrollBar()->maximum() > 0)
                    list = area;
            return list != nullptr;
        }());
        QTRY_VERIFY(pages->horizontalScrollBar()->maximum() > 0);
        list->verticalScrollBar()->setValue(0);
        const QPoint over = pages->viewport()->mapTo(&window, QPoint(pages->viewport()->width() / 2, 20));

        wheelAt(&window, over, QPoint(0, -120));
        QCOMPARE(pages->horizontalScrollBar()->value(), 0);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        list->verticalScrollBar()->setValue(0);
        wheelAt(&window, over, QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(pages->horizontalScrollBar()->value(), pages->viewport()->width() - 47 + 12);
        QCOMPARE(list->verticalScrollBar()->value(), 0);

        wheelAt(&window, QPoint(40, 400), QPoint(0, -120));
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QCOMPARE(pages->horizontalScrollBar()->value(), pages->viewport()->width() - 47 + 12);
    }

    // A focus frame after Tab, Backtab or a key pressed on a clicked control; none after a
    // click: the cloud-music tabs, the Kugou tabs, a cloud-music retry button (a style sheet),
    // the kit's button, a cloud-music shelf's current card (an item painter).
    void focusFrameForTheKeyboardOnly_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("frame");
        for (const QString &control : {QStringLiteral("netease tabs"), QStringLiteral("kugou tabs"), QStringLiteral("retry"), QStringLiteral("kit button"),
                                      QStringLiteral("netease shelf")}) {
            const QByteArray c = control.toLatin1();
            QTest::newRow(QByteArray(c + ", click").constData()) << control << QStringLiteral("click") << false;
            QTest::newRow(QByteArray(c + ", tab").constData()) << control << QStringLiteral("tab") << true;
            QTest::newRow(QByteArray(c + ", backtab").constData()) << control << QStringLiteral("backtab") << true;
            QTest::newRow(QByteArray(c + ", click then a key").constData()) << control << QStringLiteral("key") << true;
        }
    }
    void focusFrameForTheKeyboardOnly()
    {
        QFETCH(QString, control);
        QFETCH(QString, way);
        QFETCH(bool, frame);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *elsewhere = new QLineEdit(&window);
        column->addWidget(elsewhere);
        QWidget *target = nullptr;
        QPoint click;
        if (control == QLatin1String("netease tabs")) {
            auto *tabs = new NetEaseTabStrip({QStringLiteral("One"), QStringLiteral("Two")}, &window);
            target = tabs;
        } else if (control == QLatin1String("kugou tabs")) {
            auto *tabs = new KugouTabStrip({QStringLiteral("One"), QStringLiteral("Two")}, &window);
            target = tabs;
        } else if (control == QLatin1String("retry")) {
            auto *body = new StateView(NetEasePageKit::stateLook(10, QStringLiteral("walk")), new QWidget, StateView::Shown::spinner, &window);
            body->showError(QStringLiteral("Failed"));
            column->addWidget(body);
            target = body->findChild<QPushButton *>(QStringLiteral("walk-retry"));
        } else if (control == QLatin1String("netease shelf")) {
            auto *shelf = new NetEaseCardStrip(NetEaseCardStrip::Kind::square, &window);
            QList<NetEaseCard> cards;
            for (int i = 0; i < 4; ++i) {
                NetEaseCard card;
                card.id = QStringLiteral("list%1").arg(i);
                card.title = QStringLiteral("List %1").arg(i);
                card.resourceType = QStringLiteral("playlist");
                cards.append(card);
            }
            shelf->setCards(cards);
            shelf->setCurrentIndex(shelf->model()->index(0, 0));
            target = shelf;
        } else {
            target = new AppButton(QStringLiteral("Go"), AppButton::Kind::secondary, &window);
        }
        QVERIFY(target);
        if (target->parentWidget() == &window)
            column->addWidget(target);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        elsewhere->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(elsewhere->hasFocus());
        if (auto *tabs = qobject_cast<NetEaseTabStrip *>(target))
            click = tabs->labelRect(tabs->currentIndex()).center();
        else if (auto *tabs = qobject_cast<KugouTabStrip *>(target))
            click = tabs->labelRect(tabs->currentIndex()).center();
        else if (auto *shelf = qobject_cast<NetEaseCardStrip *>(target))
            click = shelf->visualRect(shelf->model()->index(0, 0)).center();
        else
            click = target->rect().center();
        // The pointer rests away from the control, so hover plays no part.
        QTest::mouseMove(elsewhere);
        const QImage unfocused = target->grab().toImage();

        if (way == QLatin1String("tab")) {
            target->setFocus(Qt::TabFocusReason);
        } else if (way == QLatin1String("backtab")) {
            target->setFocus(Qt::BacktabFocusReason);
        } else {
            auto *view = qobject_cast<QAbstractScrollArea *>(target);
            QTest::mouseClick(view ? view->viewport() : target, Qt::LeftButton, {}, click);
            if (way == QLatin1String("key"))
                QTest::keyClick(target, Qt::Key_F2);
        }
        QTRY_VERIFY(target->hasFocus());
        QTest::mouseMove(elsewhere);
        QCOMPARE(FocusFrame::shows(target), frame);
        const QImage now = target->grab().toImage();
        const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/desktop_input"));
        QDir().mkpath(dir);
        vhtest::saveShot(now, QDir(dir).filePath(QString(control + QLatin1Char('-') + way).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".png")));
        QCOMPARE(now != unfocused, frame);
    }
};

VH_TEST_CLASS(DesktopInputRulesTest)
#include "desktop_input_rules_test.moc"
