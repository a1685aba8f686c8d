/*
 * Exercises the shared widgets one by one: song and picker sheets, state views, toasts, dialogs,
 * switches, labels and lists. Tests that need routes build a Window, whose navigator starts with
 * one home page, so a route count of 1 means that no sheet or dialog is open. Loading flows run as
 * coroutines under VH_RUN_CORO, and PendingRead holds a read open until the test emits its signal,
 * which lets the states in between be checked. Animated results are polled with a time limit,
 * while facts that must hold at once are checked directly. Texts are compared in English, which
 * initTestCase() activates first.
 */
#include "core/localization/active_locale.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/page_route.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/list_more_footer.h"
#include "kit/widgets/common/marquee_label.h"
#include "kit/widgets/common/overlay_layer.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/reading_side.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/music/smooth_list_view.h"
#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/song_action_option.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "kit/widgets/music/loading_picker_sheet.h"
#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/visible_ticker.h"
#include "providers/theme_provider.h"
#include "kit/navigation/root_popup_route_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtCore/QStringListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>
#include <optional>

namespace {
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Navigator *root = nullptr;
    Window()
    {
        window->resize(402, 800);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(new PageRoute([] { return new QLabel(QStringLiteral("home")); }));
        window->show();
    }
    // Looked up at each call: with a sheet open this is the sheet's page and no longer the home
    // label.
    QWidget *context() const { return root->currentRoute()->page(); }
};

// A read that answers what `next` holds once it is opened.
class PendingRead : public QObject {
    Q_OBJECT
public:
    // Must be set before opened is emitted, because the read that wakes takes its answer from
    // here.
    std::optional<ServiceResult<QList<QString>>> next;
    // Counts reads at their start, so a retry shows up before it is answered.
    int reads = 0;
Q_SIGNALS:
    void opened();
};

// The coroutine holds its own share of the PendingRead, so the object outlives a picker that is
// deleted while the read is waiting. The count goes up before the wait, and the answer is copied,
// so next stays usable for a later read.
QCoro::Task<ServiceResult<QList<QString>>> pendingRead(std::shared_ptr<PendingRead> read)
{
    ++read->reads;
    co_await qCoro(read.get(), &PendingRead::opened);
    co_return *read->next;
}

// A picker of plain names that reads them itself, its states in text boxes of their own.
class NamePicker : public LoadingPickerSheet<QString> {
public:
    // startLoading() is called from the body, once the base class has its source; constructing a
    // picker therefore starts the first read.
    explicit NamePicker(std::shared_ptr<PendingRead> read)
        : LoadingPickerSheet(QStringLiteral("Pick"), look(), source(std::move(read)), nullptr)
    {
        startLoading();
    }

private:
    static SongPickerLook look()
    {
        SongPickerLook look;
        look.emptyTitle = QStringLiteral("Nothing yet");
        // Makes a maker: the text is copied into the inner lambda, which outlives this function
        // inside the look.
        const auto label = [](const QString &text) { return [text](QWidget *box) { return new QLabel(text, box); }; };
        look.states.loading.text = label(QStringLiteral("Loading"));
        look.states.error.text = label(QString());
        look.states.error.retry = [](QWidget *box) { return new QPushButton(QStringLiteral("Again"), box); };
        look.states.empty.text = label(QString());
        return look;
    }
    static Source source(std::shared_ptr<PendingRead> read)
    {
        Source source;
        // Each load, retry or reload starts a fresh coroutine on the same PendingRead.
        source.read = [read] { return pendingRead(read); };
        source.row = [](const QString &name) { return SongPickerRow{name, QString(), {}}; };
        source.failureText = [](const ServiceFailure &failure) { return QStringLiteral("Load failed: ") + failure.message; };
        source.tag = QStringLiteral("[NamePicker] load");
        return source;
    }
};

// A song sheet in the plainest look.
SongActionSheetLook plainSheetLook()
{
    SongActionSheetLook look;
    look.rowName = QStringLiteral("row-%1");
    look.hint = QSize(402, 100);
    look.label = [](const QString &text, bool, QWidget *parent) { return new QLabel(text, parent); };
    look.icon = [](const QString &, int, qreal) { return QPixmap(); };
    return look;
}
} // namespace

// QtTest calls the private slots here that return void and take no arguments; the coroutine bodies
// return a Task and so run only through their void partners.
class KitWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A chosen row runs its action once, after the sheet has gone; a second tap while the sheet
    // closes leaves the page below in place; a disabled row takes no tap and says why; Escape
    // closes without running anything.
    void songSheetRowsRunAfterClosing()
    {
        Window w;
        QStringList ran;
        bool sheetGoneWhenRun = false;
        // Opens a new sheet and waits for the route to come in, so taps land on a sheet at rest.
        // The builder writes the local pointer, so a null sheet afterwards means that it never
        // ran.
        const auto open = [&] {
            QList<SongActionOption> options{
                {QStringLiteral("Queue"), QString(), [&] {
                     // One route left means that the sheet was removed before the action began.
                     sheetGoneWhenRun = w.root->routes().size() == 1;
                     ran << QStringLiteral("queue");
                 }},
                {QStringLiteral("Album"), QString(), [&] { ran << QStringLiteral("album"); }, false, QStringLiteral("No album")},
            };
            SongActionSheet *sheet = nullptr;
            RouteFuture future = showSongActionSheet(w.context(), options, QStringLiteral("/test_song_actions"), [&, options] {
                return sheet = new SongActionSheet({QStringLiteral("Song"), QString(), {}}, options, plainSheetLook());
            });
            (void)QTest::qWaitFor([&] { return !w.root->isTransitionRunning(); }, ::vhtest::waitBudget(2000));
            return std::make_pair(sheet, future);
        };

        auto [sheet, future] = open();
        QVERIFY(sheet);
        QVERIFY(!sheet->hasSubtitleLine());
        QCOMPARE(sheet->rowLabels(), (QStringList{QStringLiteral("Queue"), QStringLiteral("Album")}));
        QAbstractButton *album = sheet->rows().at(1);
        QVERIFY(!album->isEnabled());
        QCOMPARE(album->toolTip(), QStringLiteral("No album"));
        // A click on a disabled button does nothing, so the sheet stays: home plus sheet make two
        // routes.
        album->click();
        QCOMPARE(w.root->routes().size(), qsizetype(2));
        // The second click follows straight on, while the first is still closing the sheet. It
        // must neither add a second entry to ran nor pop the home route.
        sheet->rows().at(0)->click();
        sheet->rows().at(0)->click();
        // The future completing and the route's way out ending are separate moments, so both are
        // waited for before the counts are read.
        QTRY_VERIFY_WITH_TIMEOUT(future.isCompleted(), ::vhtest::waitBudget(2000));
        QTRY_VERIFY_WITH_TIMEOUT(!w.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        QCOMPARE(ran, QStringList{QStringLiteral("queue")});
        QVERIFY(sheetGoneWhenRun);
        QCOMPARE(w.root->routes().size(), qsizetype(1));

        // The list of runs carries over, so Escape passes only if it adds nothing to the single
        // queue entry.
        auto [again, closed] = open();
        QTest::keyClick(again, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(closed.isCompleted(), ::vhtest::waitBudget(2000));
        QCOMPARE(ran, QStringList{QStringLiteral("queue")});
        QCOMPARE(w.root->routes().size(), qsizetype(1));
    }
    // The default rows come in the order the service asks for, without the favourite unless the
    // arguments ask for it and without a row the service left blank; a page's own rows replace
    // them; the additional rows follow either.
    void songSheetRowsFollowTheServiceOrder()
    {
        const auto labels = [](const QList<SongActionOption> &rows) {
            QStringList out;
            for (const SongActionOption &row : rows)
                out << row.label;
            return out;
        };
        // Five default rows; the fourth has an empty label and must not appear in any expected
        // list.
        const auto defaults = [] {
            return SongSheetDefaultRows{{QStringLiteral("queue")}, {QStringLiteral("favourite")}, {QStringLiteral("playlist")}, {}, {QStringLiteral("album")}};
        };
        struct Case {
            bool favourite;
            SongSheetOrder order;
            bool own;
            QStringList expected;
        };
        // In the second case keepFirst moves the queue row behind the playlist: queue, favourite,
        // playlist, blank, album becomes favourite, playlist, queue, album, and the additional row
        // closes the list. The last case shows that own rows drop all the defaults, the favourite
        // included.
        const QList<Case> cases{
            {true, SongSheetOrder::queueFirst, false, {"queue", "favourite", "playlist", "album", "more"}},
            {true, SongSheetOrder::keepFirst, false, {"favourite", "playlist", "queue", "album", "more"}},
            {false, SongSheetOrder::keepFirst, false, {"playlist", "queue", "album", "more"}},
            {true, SongSheetOrder::keepFirst, true, {"own", "more"}},
        };
        for (const Case &c : cases) {
            SongActionSheetArgs args;
            args.showFavoriteAction = c.favourite;
            if (c.own)
                args.options = QList<SongActionOption>{{QStringLiteral("own")}};
            args.additionalOptions = {{QStringLiteral("more")}};
            QCOMPARE(labels(songSheetRows(args, defaults, c.order)), c.expected);
        }
    }
    // A picker's row closes it with its index, reached with the arrows and Enter; a blank second
    // line is left out; Escape closes with no index. Without rows, while loading and after a
    // failure the list's place shows the kit's state views, the error's retry running.
    void pickerChoosesAndShowsStates()
    {
        Window w;
        SongPickerLook look;
        // Rows are named from zero, so pick-1 is the second row.
        look.rowName = QStringLiteral("pick-%1");
        look.hint = QSize(402, 300);
        // The second row's detail is a single space, which counts as blank and gets no label.
        const QList<SongPickerRow> rows{{QStringLiteral("Road"), QStringLiteral("3 songs"), {}}, {QStringLiteral("Wave"), QStringLiteral(" "), {}}};
        const auto open = [&] {
            SongPickerSheet *sheet = nullptr;
            RouteFuture future = showSongPickerSheet(w.context(), QStringLiteral("/test_picker"),
                                                     [&] { return sheet = new SongPickerSheet(QStringLiteral("Pick"), rows, look); });
            (void)QTest::qWaitFor([&] { return !w.root->isTransitionRunning(); }, ::vhtest::waitBudget(2000));
            return std::make_pair(sheet, future);
        };

        auto [sheet, future] = open();
        QVERIFY(sheet);
        QCOMPARE(sheet->rows().size(), qsizetype(2));
        QCOMPARE(sheet->rows().at(0)->findChildren<QLabel *>().size(), qsizetype(2));
        QCOMPARE(sheet->rows().at(1)->findChildren<QLabel *>().size(), qsizetype(1));
        QVERIFY(!sheet->stateView());
        // No row has focus at first: one Down reaches the first row, the next reaches the second.
        QTest::keyClick(sheet, Qt::Key_Down);
        QTest::keyClick(sheet, Qt::Key_Down);
        QVERIFY(sheet->findChild<QAbstractButton *>(QStringLiteral("pick-1"))->hasFocus());
        QTest::keyClick(sheet->rows().at(1), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(future.isCompleted(), ::vhtest::waitBudget(2000));
        QCOMPARE(future.result().toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(w.root->routes().size(), qsizetype(1), ::vhtest::waitBudget(2000));

        auto [again, closed] = open();
        again->setRows({});
        QVERIFY(again->rows().isEmpty() && again->stateView());
        again->showLoading();
        QVERIFY(again->stateView());
        bool retried = false;
        again->showError(QStringLiteral("Offline"), [&] { retried = true; });
        // The state view is fetched again after each change, because the earlier pointer may
        // belong to a view that has been replaced.
        QWidget *error = again->stateView();
        QVERIFY(error);
        const QList<QAbstractButton *> buttons = error->findChildren<QAbstractButton *>();
        QVERIFY(!buttons.isEmpty());
        buttons.first()->click();
        QVERIFY(retried);
        QTest::keyClick(again, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(closed.isCompleted(), ::vhtest::waitBudget(2000));
        // An invalid value tells a dismissed picker from the first row, whose index 0 is a valid
        // answer.
        QVERIFY(!closed.result().isValid());
    }

    // A picker reading its own list shows the look's loading box, then the failure's text with a
    // retry that reads again, then a row per item, or the empty box saying the look's text. A read
    // ending after the sheet has gone changes nothing.
    void loadingPickerShowsItsStates() { VH_RUN_CORO(loadingPickerShowsItsStatesBody()); }
    QCoro::Task<> loadingPickerShowsItsStatesBody()
    {
        // Null when rows are shown or when the view is of another kind, so most checks test it
        // before using it.
        const auto stateOf = [](const SongPickerSheet &sheet) { return qobject_cast<StateView *>(sheet.stateView()); };
        // Stores the answer, wakes the waiting read, then gives the event loop one turn so that
        // the picker has taken in the result before the next check.
        const auto answer = [](PendingRead &read, ServiceResult<QList<QString>> result) -> QCoro::Task<> {
            read.next = std::move(result);
            Q_EMIT read.opened();
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
        auto read = std::make_shared<PendingRead>();
        auto picker = std::make_unique<NamePicker>(read);
        VH_CO_VERIFY(picker->isLoading() && stateOf(*picker));
        VH_CO_COMPARE(stateOf(*picker)->shown(), StateView::Shown::spinner);

        co_await answer(*read, ServiceFailure{ServiceFailureKind::unknown, std::nullopt, QStringLiteral("offline")});
        VH_CO_VERIFY(!picker->isLoading());
        VH_CO_COMPARE(picker->errorText(), QStringLiteral("Load failed: offline"));
        VH_CO_VERIFY(stateOf(*picker) && stateOf(*picker)->shown() == StateView::Shown::error);
        VH_CO_COMPARE(stateOf(*picker)->shownText(), QStringLiteral("Load failed: offline"));
        stateOf(*picker)->retryButton()->click();
        // The click starts the read at once, so the count is already 2 and the loading state is
        // back before anything is answered.
        VH_CO_COMPARE(read->reads, 2);
        VH_CO_VERIFY(picker->isLoading() && picker->errorText().isEmpty());

        co_await answer(*read, QList<QString>{QStringLiteral("Road"), QStringLiteral("Wave")});
        VH_CO_COMPARE(picker->items(), (QList<QString>{QStringLiteral("Road"), QStringLiteral("Wave")}));
        VH_CO_COMPARE(picker->rows().size(), qsizetype(2));
        VH_CO_VERIFY(!picker->stateView());

        // Not awaited: the reload ends only when answer() emits the signal below, so waiting for
        // it here would block the test for good.
        runDetached(picker->reload(), QStringLiteral("[NamePicker] load"));
        co_await answer(*read, QList<QString>{});
        VH_CO_VERIFY(picker->rows().isEmpty() && stateOf(*picker));
        VH_CO_COMPARE(stateOf(*picker)->shownText(), QStringLiteral("Nothing yet"));

        runDetached(picker->reload(), QStringLiteral("[NamePicker] load"));
        // The fourth read is still waiting when the picker is deleted. Its coroutine holds the
        // PendingRead, so the late answer can be delivered, and it must not reach the picker that
        // has gone.
        picker.reset();
        co_await answer(*read, QList<QString>{QStringLiteral("Late")});
        // The four are the first load, the retry and two reloads; the late answer started no
        // further one.
        VH_CO_COMPARE(read->reads, 4);
    }

    // The pick-then-add flow says one outcome through the service's messages, and nothing once
    // the page has gone, for a cancelled call or when the picker was dismissed.
    void pickedPlaylistAddSaysOneOutcome() { VH_RUN_CORO(pickedPlaylistAddSaysOneOutcomeBody()); }
    QCoro::Task<> pickedPlaylistAddSaysOneOutcomeBody()
    {
        using Names = QList<QString>;
        const ServiceFailure failure{ServiceFailureKind::unknown, std::nullopt, QStringLiteral("full")};
        const ServiceFailure cancelled{ServiceFailureKind::cancelled, std::nullopt, QString()};
        // An offered that holds an empty list differs from none: the picker did open, but was
        // given no names, as when it reads its own.
        struct Case {
            const char *name;
            std::optional<ServiceResult<Names>> load; // none: the picker reads its own list
            bool picks = true;
            bool pageLeavesOnPick = false;
            ServiceResult<void> added;
            QStringList said;
            std::optional<Names> offered; // none: the picker never opened
            bool adds = false;
        };
        // With Road loaded and picked, a failed add says "no: full" and a good one "yes: Road". An
        // empty load says "no: none" and never opens the picker, while a page that leaves during
        // the pick ends the flow before the add.
        const QList<Case> cases{
            {"load fails", ServiceResult<Names>(failure), true, false, {}, {QStringLiteral("no: full")}, {}, false},
            {"load cancelled", ServiceResult<Names>(cancelled), true, false, {}, {}, {}, false},
            {"none to pick", ServiceResult<Names>(Names{}), true, false, {}, {QStringLiteral("no: none")}, {}, false},
            {"dismissed", ServiceResult<Names>(Names{QStringLiteral("Road")}), false, false, {}, {}, Names{QStringLiteral("Road")}, false},
            {"add fails", ServiceResult<Names>(Names{QStringLiteral("Road")}), true, false, failure, {QStringLiteral("no: full")}, Names{QStringLiteral("Road")}, true},
            {"add cancelled", ServiceResult<Names>(Names{QStringLiteral("Road")}), true, false, cancelled, {}, Names{QStringLiteral("Road")}, true},
            {"added", ServiceResult<Names>(Names{QStringLiteral("Road")}), true, false, {}, {QStringLiteral("yes: Road")}, Names{QStringLiteral("Road")}, true},
            {"page gone", ServiceResult<Names>(Names{QStringLiteral("Road")}), true, true, {}, {}, Names{QStringLiteral("Road")}, false},
            {"picker reads", std::nullopt, true, false, {}, {QStringLiteral("yes: Mine")}, Names{}, true},
        };
        for (const Case &c : cases) {
            bool shown = true;
            QStringList said;
            std::optional<Names> offered;
            bool added = false;
            PickedPlaylistAdd<QString> flow;
            flow.pageShown = [&shown] { return shown; };
            flow.messages = SheetMessages([&said](bool ok, const QString &text) { said << (ok ? QStringLiteral("yes: ") : QStringLiteral("no: ")) + text; });
            // Leaving load unset is what tells the flow that the picker reads for itself.
            if (c.load)
                flow.load = [&c]() -> QCoro::Task<ServiceResult<Names>> { co_return *c.load; };
            flow.noPlaylists = [] { return QStringLiteral("none"); };
            flow.pick = [&](Names names) -> QCoro::Task<std::optional<QString>> {
                offered = names;
                // The page goes away while the picker is open, so pageShown() answers false by the
                // time the flow asks again.
                shown = !c.pageLeavesOnPick;
                // Picks the first name offered, or Mine when the list is empty: {Road} gives Road,
                // {} gives Mine.
                co_return c.picks ? std::optional<QString>(names.value(0, QStringLiteral("Mine"))) : std::nullopt;
            };
            flow.add = [&](const QString &) -> QCoro::Task<ServiceResult<void>> {
                added = true;
                co_return c.added;
            };
            flow.failedText = [](const ServiceFailure &f) { return f.message; };
            flow.addedText = [](const QString &chosen) { return chosen; };
            co_await addToPickedPlaylist(std::move(flow));
            VH_CO_VERIFY2(said == c.said, c.name);
            VH_CO_VERIFY2(added == c.adds, c.name);
            VH_CO_VERIFY2(offered == c.offered, c.name);
        }
    }

    void initTestCase() { S::activate(QStringLiteral("en")); }

    void loadingBarHeights_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("height");
        // The wave is a bell over a ring of four bars: a base of 20 plus 50 at the peak, the 50
        // shrinking by exp(-0.8 * d * d) at d bars away. Bar 3 and bar 0 are neighbours, so at t=0
        // bar 3 has 70, bar 0 has about 42.5 and bar 1, two steps away, about 22.0.
        const double h = 100.0;
        QTest::newRow("t=0 rightmost is tallest") << 0.0 << 3 << 0.7 * h;
        QTest::newRow("t=0 leftmost on the ring") << 0.0 << 0 << 0.2 * h + 0.5 * h * std::exp(-0.8);
        // The peak moves left by one bar each quarter: bar 3 at 0, bar 2 at 0.25, bar 0 at 0.75.
        QTest::newRow("quarter period: bar 2 tallest") << 0.25 << 2 << 0.7 * h;
        QTest::newRow("three quarters: leftmost tallest") << 0.75 << 0 << 0.7 * h;
        QTest::newRow("two bars away is lowest") << 0.0 << 1 << 0.2 * h + 0.5 * h * std::exp(-3.2);
    }
    void loadingBarHeights()
    {
        QFETCH(double, t);
        QFETCH(int, bar);
        QFETCH(double, height);
        QVERIFY(std::abs(_AudioWaveLoadingPainter::barHeight(bar, t, 100.0) - height) < 1e-9);
    }

    void loadingEndBarsMeetAtSevenEighths()
    {
        // At 7/8 of the period the peak has moved 3.5 bars left of bar 3, which on the ring is
        // halfway between bar 3 and bar 0, so both are half a bar away.
        const double left = _AudioWaveLoadingPainter::barHeight(0, 0.875, 45);
        const double right = _AudioWaveLoadingPainter::barHeight(3, 0.875, 45);
        QVERIFY(std::abs(left - right) < 1e-9);
        _AudioWaveLoadingPainter a(0.1, Qt::red);
        QVERIFY(!a.shouldRepaint(_AudioWaveLoadingPainter(0.1, Qt::red)));
        QVERIFY(a.shouldRepaint(_AudioWaveLoadingPainter(0.2, Qt::red)));
        QVERIFY(a.shouldRepaint(_AudioWaveLoadingPainter(0.1, Qt::blue)));
    }

    void loadingIndicatorAnimatesOnlyWhileShown()
    {
        QWidget host;
        auto *indicator = new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, &host);
        // Built under a hidden host, the indicator must not spend timer ticks nobody sees.
        QVERIFY(!indicator->isAnimating());
        host.show();
        QVERIFY(indicator->isAnimating());
        QTRY_VERIFY(indicator->value() > 0.0);
        host.hide();
        QVERIFY(!indicator->isAnimating());
        QCOMPARE(indicator->size(), QSize(45, 45));
    }

    // A spinner's tick runs while it is wanted and shown: hiding an ancestor or the spinner
    // itself stops it, showing again resumes it, and an unwanted tick never starts.
    void visibleTickerRunsOnlyWhileShownAndActive()
    {
        QWidget host;
        auto *spinner = new QWidget(&host);
        int ticks = 0;
        auto *ticker = new VisibleTicker(spinner, 5, [&ticks] { ++ticks; });
        ticker->setActive(true);
        // Wanted but not shown: the host is still hidden, so the tick must wait.
        QVERIFY(!ticker->isTicking());
        host.show();
        QVERIFY(ticker->isTicking());
        QTRY_VERIFY(ticks > 0);
        host.hide();
        QVERIFY(!ticker->isTicking());
        // 30 ms is six intervals of 5 ms, enough for a tick that was not stopped to raise the
        // count.
        const int stopped = ticks;
        QTest::qWait(30);
        QCOMPARE(ticks, stopped);
        host.show();
        QVERIFY(ticker->isTicking());
        spinner->hide();
        QVERIFY(!ticker->isTicking());
        spinner->show();
        QVERIFY(ticker->isTicking());
        ticker->setActive(false);
        QVERIFY(!ticker->isTicking());
        host.hide();
        host.show();
        QVERIFY(!ticker->isTicking());
    }

    void stateViews()
    {
        QWidget host;
        // The views are declared after host and so deleted before it; a Qt child deleted on its
        // own leaves its parent's list and is not deleted twice.
        std::unique_ptr<QWidget> error(CommonStateWidgets::buildErrorState(&host, QStringLiteral("加载失败"),
                                                                           QStringLiteral("   "), [] {}));
        // Three spaces count as no message, so the label is left out.
        QVERIFY(!error->findChild<QLabel *>(QStringLiteral("stateMessage")));
        QVERIFY(error->findChild<QLabel *>(QStringLiteral("stateTitle")));
        // The Chinese title is shown in the active language.
        QVERIFY(!error->findChild<QLabel *>(QStringLiteral("stateTitle"))->text().contains(QChar(0x52A0)));
        int retried = 0;
        std::unique_ptr<QWidget> withMessage(CommonStateWidgets::buildErrorState(
                &host, QStringLiteral("Oops"), QStringLiteral("Network down"), [&] { ++retried; }));
        QCOMPARE(withMessage->findChild<QLabel *>(QStringLiteral("stateMessage"))->text(), QStringLiteral("Network down"));
        auto *retry = withMessage->findChild<QAbstractButton *>(QStringLiteral("stateRetry"));
        QCOMPARE(retry->text(), S::of().retry());
        retry->click();
        QCOMPARE(retried, 1);

        std::unique_ptr<QWidget> loading(CommonStateWidgets::buildLoadingState(&host));
        QVERIFY(loading->findChild<GifLoadingWidget *>());
        QVERIFY(!loading->findChild<QLabel *>(QStringLiteral("stateMessage")));
        std::unique_ptr<QWidget> loadingText(CommonStateWidgets::buildLoadingState(&host, QStringLiteral("Loading")));
        QVERIFY(loadingText->findChild<QLabel *>(QStringLiteral("stateMessage")));

        std::unique_ptr<QWidget> empty(CommonStateWidgets::buildAlbumEmptyState(&host));
        QCOMPARE(empty->findChild<QLabel *>(QStringLiteral("stateTitle"))->text(), QStringLiteral("No albums"));
        QCOMPARE(empty->findChild<QLabel *>(QStringLiteral("stateSubtitle"))->text(), QStringLiteral("No albums found"));
    }

    // One state shows at a time, in a stack or with only the shown box taking room; a failed
    // load shows in the page's words, and the retry reaches both its signal and its callback.
    void stateViewSwitchesStates()
    {
        for (const bool stacked : {true, false}) {
            StateViewLook look;
            look.stacked = stacked;
            look.loading.picture = [](QWidget *parent) { return new QWidget(parent); };
            look.error.text = [](QWidget *parent) { return new QLabel(parent); };
            look.error.retry = [](QWidget *parent) { return new QPushButton(QStringLiteral("Retry"), parent); };
            look.empty.text = [](QWidget *parent) { return new QLabel(parent); };
            QWidget host;
            auto *content = new QWidget;
            auto *view = new StateView(look, content, StateView::Shown::spinner, &host);
            // The host is never shown, so isVisible() would be false throughout; isVisibleTo()
            // asks whether the widget would show if view did.
            QVERIFY(!content->isVisibleTo(view));
            // The failure text must be set before showLoadFailure(), which turns the failure into
            // words through it: "down" becomes "Failed: down".
            view->setFailureText([](const ServiceFailure &failure) { return QStringLiteral("Failed: ") + failure.message; });
            ServiceFailure failure;
            failure.message = QStringLiteral("down");
            view->showLoadFailure(failure);
            QCOMPARE(view->shown(), StateView::Shown::error);
            QCOMPARE(view->shownText(), QStringLiteral("Failed: down"));
            QVERIFY(view->errorLabel()->isVisibleTo(view));
            QVERIFY(!view->emptyLabel()->isVisibleTo(view));
            int signalled = 0, called = 0;
            QObject::connect(view, &StateView::retryTapped, [&] { ++signalled; });
            // The signal and the callback are two ways to hear of the same tap; one of each makes
            // the sum 2.
            view->setOnRetry([&] { ++called; });
            view->retryButton()->click();
            QCOMPARE(signalled + called, 2);
            view->showEmpty(QStringLiteral("Nothing"));
            QVERIFY(view->emptyLabel()->isVisibleTo(view));
            QVERIFY(!view->errorLabel()->isVisibleTo(view));
            QCOMPARE(view->message(), QStringLiteral("Nothing"));
            view->showContent();
            QVERIFY(content->isVisibleTo(view));
            QVERIFY(!view->emptyLabel()->isVisibleTo(view));
            QVERIFY(view->shownText().isEmpty());
        }
    }

    // The row under a paged list shows one page's state: the failure keeps its retry only until
    // the next page loads, and the end of the list shows no spinner or retry.
    void moreFooterShowsOnePageState()
    {
        QWidget host;
        auto *footer = new ListMoreFooter(QStringLiteral("footerText"), &host);
        QAbstractButton *retry = footer->addRetry(QStringLiteral("footerRetry"));
        auto *spinner = footer->findChild<GifLoadingWidget *>();
        QVERIFY(spinner);
        QVERIFY(!spinner->isVisibleTo(footer) && !retry->isVisibleTo(footer));
        // The second argument brings the retry in; the call for the end of the list leaves it out.
        footer->showText(QStringLiteral("Load failed"), true);
        QVERIFY(retry->isVisibleTo(footer) && !spinner->isVisibleTo(footer));
        footer->showLoading();
        QVERIFY(spinner->isVisibleTo(footer) && !retry->isVisibleTo(footer));
        QCOMPARE(footer->text(), S::of(footer).statusLoading());
        footer->showText(QStringLiteral("All loaded"));
        QVERIFY(!spinner->isVisibleTo(footer) && !retry->isVisibleTo(footer));
        QCOMPARE(footer->findChild<QLabel *>(QStringLiteral("footerText"))->text(), QStringLiteral("All loaded"));
    }

    void toastsTranslateStackAndExpire()
    {
        Window w;
        // The two lifetimes, 150 and 400 ms, are far enough apart for the count to be seen going
        // from 2 to 1 and then to 0.
        ToastUtils::show(w.context(), QStringLiteral("加载失败"), 150);
        ToastUtils::show(w.context(), S::of().noMusic(), 400);
        OverlayLayer *overlay = OverlayLayer::of(w.context());
        QList<_ToastWidget *> toasts = w.window->findChildren<_ToastWidget *>();
        QCOMPARE(toasts.size(), 2);
        // The toast is given a Chinese text and must not show its first character, 加, in English.
        QVERIFY(!toasts.at(0)->message().contains(QChar(0x52A0)));
        QCOMPARE(toasts.at(1)->message(), QStringLiteral("No music"));
        // Centred, the latest on top.
        QVERIFY(qAbs(toasts.at(1)->geometry().center().y() - w.window->rect().center().y()) <= 1);
        QTRY_COMPARE_WITH_TIMEOUT(overlay->entries().size(), 1, ::vhtest::waitBudget(2000));
        QTRY_COMPARE_WITH_TIMEOUT(overlay->entries().size(), 0, ::vhtest::waitBudget(2000));
    }

    void settingsSwitchWaitsForItsOwner()
    {
        QList<bool> asked;
        SettingsItemSwitch toggle(false, [&](bool v) { asked << v; }, QStringLiteral("Gradual Volume Control"));
        toggle.resize(toggle.sizeHint());
        toggle.show();
        // The click asks the owner for the opposite value and changes nothing itself: from false
        // it asks for true and stays false until setValue() is called.
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(asked, QList<bool>{true});
        QVERIFY(!toggle.value());
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.accessibleName(), QStringLiteral("Gradual Volume Control"));
        toggle.setValue(true);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QCOMPARE(asked.last(), false);
        QVERIFY(toggle.value());
    }

    void corviSwitchAnimates()
    {
        _CorviSwitch toggle(false, {});
        toggle.setValue(true);
        // The position trails the value: just after setValue() it is still short of 1.0 and gets
        // there by animation.
        QVERIFY(toggle.position() < 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(toggle.position(), 1.0, ::vhtest::waitBudget(1000));
    }

    void dialogsAndSheetsCountAsPopups()
    {
        Window w;
        RootPopupRouteProvider popups;
        // The observer has to be on the navigator before the dialog opens, or the depth would miss
        // that push.
        w.root->addObserver(popups.observer());
        RouteFuture answer = showAppDialog(w.context(), {.title = QStringLiteral("Delete?"),
                                                         .message = QStringLiteral("This cannot be undone."),
                                                         .actions = {{QStringLiteral("Cancel"), 0},
                                                                     {QStringLiteral("Delete"), 1,
                                                                      AppDialogAction::Kind::destructive}},
                                                         .barrierDismissible = true,
                                                         .settings = {},
                                                         .rootNavigator = true});
        QCOMPARE(popups.popupDepth(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        auto *card = w.window->findChild<QWidget *>(QStringLiteral("appDialog"));
        QVERIFY(card);
        QVERIFY(card->width() <= 560);
        const QList<QAbstractButton *> buttons = card->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 2);
        buttons.at(1)->click();
        // Delete carries the value 1. The answer and the depth are right as soon as the click
        // returns, with no wait for the closing animation.
        QCOMPARE(answer.result().toInt(), 1);
        QCOMPARE(popups.popupDepth(), 0);

        // Escape closes a dismissible dialog with no value.
        RouteFuture escaped = showAppDialog(w.context(), {.title = QStringLiteral("Info"), .message = {}, .actions = {},
                                                          .barrierDismissible = true, .settings = {}, .rootNavigator = true});
        // Sent while the dialog is still coming in; it must complete at once, with an invalid
        // value as nothing was chosen.
        QTest::keyClick(w.root, Qt::Key_Escape);
        QVERIFY(escaped.isCompleted());
        QVERIFY(!escaped.result().isValid());
        QTRY_VERIFY_WITH_TIMEOUT(!w.root->isTransitionRunning(), ::vhtest::waitBudget(2000));

        RouteFuture sheet = showAppBottomSheet(w.context(), [] {
            auto *content = new QLabel(QStringLiteral("sheet"));
            content->setMinimumHeight(240);
            return content;
        });
        QCOMPARE(popups.popupDepth(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w.root->isTransitionRunning(), ::vhtest::waitBudget(2000));
        auto *route = qobject_cast<ModalBottomSheetRoute *>(w.root->currentRoute());
        QVERIFY(route);
        QWidget *panel = route->page();
        QCOMPARE(panel->geometry().bottom(), w.root->rect().bottom());
        // A short drag settles back; a long one closes.
        route->beginDrag();
        // A tenth of the panel's height, 24 px of a 240 px one, is too little to close it when the
        // drag ends.
        route->updateDrag(panel->height() * 0.1);
        route->endDrag(0);
        QVERIFY(!sheet.isCompleted());
        QTRY_VERIFY_WITH_TIMEOUT(!route->isDragging(), ::vhtest::waitBudget(2000));
        route->beginDrag();
        // Four tenths, 96 px of 240, is past the point of closing, so the future completes on
        // release.
        route->updateDrag(panel->height() * 0.4);
        route->endDrag(0);
        QVERIFY(sheet.isCompleted());
        QCOMPARE(popups.popupDepth(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w.root->userGestureInProgress(), ::vhtest::waitBudget(2000));
    }

    void snackBarReplacesAndRunsAction()
    {
        Window w;
        int acted = 0;
        SnackBar::show(w.context(), QStringLiteral("first"));
        SnackBar *bar = SnackBar::show(w.context(), QStringLiteral("Removed"), QStringLiteral("Undo"), [&] { ++acted; });
        QVERIFY(bar);
        QCOMPARE(bar->geometry().bottom(), w.window->rect().bottom() - 16);
        // Ten pixels in from the right edge at half height is where the action lies.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 10, bar->height() / 2));
        QCOMPARE(acted, 1);
        // None may be left: the replaced bar goes too, not just the one whose action ran.
        QTRY_COMPARE_WITH_TIMEOUT(w.window->findChildren<SnackBar *>().size(), 0, ::vhtest::waitBudget(2000));
    }

    // Changing page slides the new one into the view; without motion it is there at once and the
    // page beside it is not painted.
    void pagerSlidesToItsPage()
    {
        QWidget host;
        host.resize(400, 300);
        auto *pager = new SwipePageView(&host);
        pager->setGeometry(0, 40, 400, 260);
        pager->addPage(new QLabel(QStringLiteral("a")));
        pager->addPage(new QLabel(QStringLiteral("b")));
        host.show();
        // Index and position part ways: currentIndex() is new at once, while the page's x reaches
        // 0 when the slide ends.
        pager->setCurrentIndex(1);
        QCOMPARE(pager->currentIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(pager->page(1)->x(), 0, ::vhtest::waitBudget(2000));
        pager->setCurrentIndex(0, false);
        QCOMPARE(pager->page(0)->x(), 0);
        QVERIFY(!pager->page(1)->isVisible());
    }

    void pullToRefreshTriggersPastThreshold()
    {
        QListView list;
        PullToRefresh pull(&list);
        QSignalSpy spy(&pull, &PullToRefresh::refreshRequested);
        // 40 px is short of the threshold, so letting go asks for nothing.
        pull.setPullDistance(40);
        pull.release();
        QCOMPARE(spy.count(), 0);
        pull.setPullDistance(PullToRefresh::kThresholdPx + 5);
        pull.release();
        QCOMPARE(spy.count(), 1);
        QVERIFY(pull.isRefreshing());
        // A long pull during a refresh is ignored, so the count stays at 1 while isRefreshing()
        // holds.
        pull.setPullDistance(100);
        pull.release();
        QCOMPARE(spy.count(), 1);
        pull.setRefreshing(false);
        QVERIFY(!pull.isRefreshing());
    }

    void labelsFollowThemeChanges()
    {
        QWidget host;
        ThemeProvider theme;
        AppScope::publish(&host, &theme);
        auto *label = new ThemedLabel(QStringLiteral("Title"), ThemedLabel::Role::secondary, &host);
        host.show();
        // Read as alpha, red, green, blue: white at 0xB3, 179 of 255 or about 70 percent, under
        // the theme the provider starts with.
        QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0xB3FFFFFFu);
        theme.setTheme(AppTheme::white);
        // The root answers a theme change with a new palette, which reaches every widget.
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, theme.pageBackgroundColor());
        host.setPalette(pal);
        // Black at 0x9E, 158 of 255 or about 62 percent, on the white theme.
        QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0x9E000000u);
    }

    // A Latin name in a right-to-left page sits at the right (a plain label would follow the
    // name's own direction to the left), keeps its vertical alignment, and follows a page that
    // turns direction after the label was made.
    void readingSideFollowsThePage()
    {
        QWidget page;
        page.setLayoutDirection(Qt::RightToLeft);
        auto *name = new QLabel(QStringLiteral("Echo Morning"));
        name->setAlignment(Qt::AlignTop);
        keepOnReadingSide(name);
        // Without a parent the label takes the left-to-right default. AlignAbsolute keeps Qt from
        // mirroring left and right by itself, so the side named here is the side used.
        QCOMPARE(name->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
        // Joining the page passes its direction on to the label, which must move its text to the
        // right and keep AlignTop.
        name->setParent(&page);
        QCOMPARE(name->alignment(), Qt::AlignTop | Qt::AlignRight | Qt::AlignAbsolute);
        page.setLayoutDirection(Qt::LeftToRight);
        QCOMPARE(name->alignment(), Qt::AlignTop | Qt::AlignLeft | Qt::AlignAbsolute);
    }

    void marqueeScrollsOnlyWhenTooWide()
    {
        MarqueeLabel label(QStringLiteral("Short"));
        label.resize(300, 20);
        label.show();
        QVERIFY(!label.isScrolling());
        label.setText(QStringLiteral("A very long song title that cannot possibly fit in the label at all"));
        QVERIFY(label.isScrolling());
        label.hide();
        QVERIFY(!label.isScrolling());
    }

    // A title that fits stands at its alignment, left and right meaning the leading and trailing
    // ends: without one, at the left, or at the right in a right-to-left layout.
    void marqueeTitleThatFitsStandsAtItsAlignment_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("side");
        // 0 means that no alignment is set. Plain AlignLeft is the leading end, hence the right in
        // a right-to-left layout, while AlignAbsolute keeps it at the true left.
        QTest::newRow("left to right") << Qt::LeftToRight << 0 << "left";
        QTest::newRow("right to left") << Qt::RightToLeft << 0 << "right";
        QTest::newRow("right to left, leading") << Qt::RightToLeft << int(Qt::AlignLeft) << "right";
        QTest::newRow("right to left, absolute left") << Qt::RightToLeft << int(Qt::AlignLeft | Qt::AlignAbsolute) << "left";
        QTest::newRow("right to left, centred") << Qt::RightToLeft << int(Qt::AlignHCenter) << "centre";
    }
    void marqueeTitleThatFitsStandsAtItsAlignment()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, alignment);
        QFETCH(QString, side);
        MarqueeLabel label(QStringLiteral("Short"));
        label.setLayoutDirection(direction);
        if (alignment)
            label.setAlignment(Qt::Alignment(alignment));
        label.setColor(Qt::white);
        label.resize(300, 24);
        QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
        // On a transparent image, with DrawChildren leaving out the window background, a pixel
        // with any alpha belongs to the text.
        image.fill(Qt::transparent);
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Columns are scanned from the left: first keeps the leftmost one with ink and last the
        // rightmost. The break leaves a column at its first hit, as one pixel settles it.
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        // The text must be there and fill less than half of the 300 px, or its side could not be
        // told.
        QVERIFY(first >= 0 && last - first < 150);
        // Six pixels of play at an edge: left needs a first column of 0 to 5, right a last one of
        // 294 to 299. Centred, ink from 130 to 169 has its middle at 149, one off 150.
        if (side == QLatin1String("left"))
            QVERIFY2(first < 6, qPrintable(QString::number(first)));
        else if (side == QLatin1String("right"))
            QVERIFY2(last > 293, qPrintable(QString::number(last)));
        else
            QVERIFY2(std::abs((first + last) / 2 - 150) < 6, qPrintable(QString::number((first + last) / 2)));
    }
    // The bottom inset (the mini player's room) changes the bottom margin only: the side and top
    // margins a page set stay, in the list and in the grid, and setting the margins again keeps
    // the inset they carry.
    void smoothListBottomInsetKeepsSideMargins()
    {
        SmoothListView list;
        QStringListModel rows;
        QStringList texts;
        // 80 rows are far more than 600 px can hold, so there is room to scroll and changes to it
        // can be measured.
        for (int i = 0; i < 80; ++i)
            texts << QStringLiteral("Row %1").arg(i);
        rows.setStringList(texts);
        list.setModel(&rows);
        list.resize(400, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The rows' area inside the view, as left, top, right and bottom margins.
        auto margins = [&list] {
            // QRect's right() and bottom() are the last pixel inside, hence the -1: a viewport
            // from 16 and 368 wide ends at 383, and 400 - 383 - 1 gives 16.
            const QRect r = list.viewport()->geometry();
            return QMargins(r.left(), r.top(), list.width() - r.right() - 1, list.height() - r.bottom() - 1);
        };
        auto scrollRoom = [&list] { return list.verticalScrollBar()->maximum(); };
        list.setListLayout();
        list.setListMargins(16, 8, 16, 0);
        // Forces the layout now, so plain is read from finished rows and serves as the base for
        // the later sums.
        list.doItemsLayout();
        const int plain = scrollRoom();
        QVERIFY(plain > 0);
        // The bottom inset is scroll room past the last row: the rows run on under the bottom
        // chrome, and the side margins stay as set.
        list.setBottomInset(120);
        QCOMPARE(margins(), QMargins(16, 8, 16, 0));
        QTRY_COMPARE(scrollRoom(), plain + 120);
        // A new inset replaces the old: 40 more than plain, not 160.
        list.setBottomInset(40);
        QTRY_COMPARE(scrollRoom(), plain + 40);

        // The grid sets its own margins, 8 at the top and 12 at the sides; the inset leaves all of
        // them alone and the bottom margin stays 0.
        list.setGridLayout(2, 1.0, 8, 8, 12);
        list.setBottomInset(90);
        QCOMPARE(margins(), QMargins(12, 8, 12, 0));

        // Going back to the list clears the margins the grid had set.
        list.setListLayout();
        QCOMPARE(margins(), QMargins(0, 0, 0, 0));
        // The bottom value, 70, is taken as the inset in place of 90 and not as a margin, so the
        // viewport still reaches the bottom edge. Scroll room comes to plain + 66.
        list.setListMargins(20, 4, 50, 70);
        QCOMPARE(margins(), QMargins(20, 4, 50, 0));
        // The top margin shrank by 4, so the viewport is 4 taller.
        QTRY_COMPARE(scrollRoom(), plain + 70 - 4);
    }
};

// The generated .moc is included at the end because classes with Q_OBJECT are defined in this file
// itself.
VH_TEST_CLASS(KitWidgetsTest)
#include "kit_widgets_test.moc"
