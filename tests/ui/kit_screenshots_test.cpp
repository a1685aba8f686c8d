/*
 * Renders the shared widgets in a phone-sized window into PNG files and checks that each picture
 * has the right size and is not blank. A test builds a Screen, which publishes the providers,
 * pushes the page on a navigator and waits for transitions, then hands a grab of the window to
 * checkAndSave(). Dialogs and sheets are opened over that page, with settle() before a grab or the
 * next route change. The active language is global state, so tests choose it before they build
 * widgets, and those that leave English put it back at their end.
 */
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/page_route.h"
#include "kit/theme/theme_palette.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/common_app_bar.h"
#include "kit/widgets/common/common_state_widgets.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/marquee_label.h"
#include "kit/widgets/common/painted_list_delegate.h"
#include "kit/widgets/common/segmented_tab_bar.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/mdns_device_provider.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// Logical pixels; a grab has this size times the device pixel ratio.
const QSize kScreen(402, 720);

QString themeName(AppTheme theme)
{
    return ThemeProvider::themeName(theme).toLower();
}

// mkpath() creates missing parents and accepts a folder that exists, so a caller can ask for the
// path before every save.
QString shotDir()
{
    const QString dir = QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/ui"));
    QDir().mkpath(dir);
    return dir;
}

// A phone-sized screen with a theme and a root navigator; the widget under test is its page.
struct Screen {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ThemeProvider theme;
    MdnsDeviceProvider mdns;
    // A child of window, which deletes it; the pointer is for the tests to drive.
    Navigator *root = nullptr;

    // The providers are published on the window before the page route is pushed, so widgets built
    // by the page callback can find them through their ancestors. The constructor returns only
    // after settle(), so a test can grab the window at once.
    Screen(AppTheme t, Qt::LayoutDirection direction, const std::function<QWidget *()> &page)
    {
        theme.setTheme(t);
        AppScope::publish(window.get(), &theme);
        AppScope::publish(window.get(), &mdns);
        window->setLayoutDirection(direction);
        window->setFixedSize(kScreen);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, theme.pageBackgroundColor());
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new Navigator(window.get());
        layout->addWidget(root);
        root->push(new PageRoute(page));
        window->show();
        settle();
    }

    // Waits for a running transition and a gesture to end, then 30 ms more for pending layout and
    // paints; a grab taken earlier could catch a half-moved route.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!root->isTransitionRunning() && !root->userGestureInProgress(), ::vhtest::waitBudget(3000));
        QTest::qWait(30);
    }
};

// Stacks the children centred under each other. The layout gives them to the new page, which has
// no parent yet and belongs to whoever takes the result.
QWidget *column(const QList<QWidget *> &children, int spacing = 20)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so the children keep to the top.
    layout->addStretch(1);
    return page;
}

// A screenshot fails when it is the wrong size or a single colour (nothing was drawn).
void checkAndSave(const QImage &image, const QString &name)
{
    // At a ratio of 2 the image must be 804 by 1440.
    QCOMPARE(image.size(), kScreen * image.devicePixelRatio());
    QSet<QRgb> colours;
    // Every seventh pixel each way is enough to tell a drawn page and keeps the check quick: 58 by
    // 103 samples at a ratio of 1.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    // Three colours are needed, so a plain ground with one flat shape of a second colour fails as
    // well.
    QVERIFY2(colours.size() > 2, qPrintable(name + QStringLiteral(" rendered empty")));
    QVERIFY(vhtest::saveShot(image, QDir(shotDir()).filePath(name + QStringLiteral(".png"))));
}

// Fills four rows in Latin, Chinese and Arabic script, so that one list picture shows text of both
// directions.
class DemoModel : public QStandardItemModel {
public:
    explicit DemoModel(QObject *parent)
        : QStandardItemModel(parent)
    {
        const QStringList titles{QStringLiteral("Blue in Green"), QStringLiteral("月光奏鸣曲"), QStringLiteral("أغنية الصباح"),
                                 QStringLiteral("So What (Remastered 2009)")};
        for (const QString &t : titles) {
            auto *item = new QStandardItem(t);
            item->setData(QStringLiteral("Artist · Album"), Qt::ToolTipRole);
            appendRow(item);
        }
    }
};

} // namespace

// Each test keeps its Screen in a block or loop body, so one window is gone before the next is
// built.
class KitScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kitInEveryTheme_data()
    {
        QTest::addColumn<int>("theme");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(themeName(t))) << int(t);
    }
    void kitInEveryTheme()
    {
        QFETCH(int, theme);
        const AppTheme t = AppTheme(theme);
        S::activate(QStringLiteral("en"));
        const QString suffix = QLatin1Char('_') + themeName(t);

        {
            Screen screen(t, Qt::LeftToRight, [] {
                auto *bar = new SegmentedTabBar({QStringLiteral("Songs"), QStringLiteral("Albums"), QStringLiteral("Artists")});
                bar->setFixedWidth(340);
                auto *marquee = new MarqueeLabel(QStringLiteral("A very long title that scrolls sideways when it does not fit"));
                marquee->setFixedWidth(300);
                auto *covers = new QWidget;
                auto *row = new QHBoxLayout(covers);
                row->addWidget(new SharedMusicCoverWidget(MusicModel(QStringLiteral("One")), 60));
                row->addWidget(new SharedMusicCoverWidget(MusicModel(QStringLiteral("Two")), 60));
                row->addWidget(new SharedMusicCoverWidget(MusicModel(QStringLiteral("Three")), 60, 30));
                auto *switches = new QWidget;
                auto *srow = new QHBoxLayout(switches);
                srow->addWidget(new SettingsItemSwitch(true, {}, QStringLiteral("on")));
                srow->addWidget(new SettingsItemSwitch(false, {}, QStringLiteral("off")));
                srow->addWidget(new _CorviSwitch(true, {}));
                srow->addWidget(new _CorviSwitch(false, {}));
                auto *buttons = new QWidget;
                auto *brow = new QHBoxLayout(buttons);
                brow->addWidget(new AppButton(QStringLiteral("Confirm")));
                brow->addWidget(new AppButton(QStringLiteral("Cancel"), AppButton::Kind::secondary));
                auto *list = new QListView;
                // 258 px, room for the four rows of DemoModel.
                list->setFixedSize(370, 4 * 64 + 2);
                list->setFrameShape(QFrame::NoFrame);
                // Both the view and its viewport are kept from filling their ground, so the
                // theme's page colour shows between the rows.
                list->setAttribute(Qt::WA_TranslucentBackground);
                list->viewport()->setAutoFillBackground(false);
                // The list does not own a model or delegate it is given; as its children they are
                // deleted with it.
                list->setModel(new DemoModel(list));
                list->setItemDelegate(new PaintedListDelegate(list));
                auto *appBar = new CommonAppBar();
                appBar->setFixedWidth(402);
                return column({appBar, bar, covers, switches, buttons, marquee, list,
                               new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800)},
                              16);
            });
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("kit") + suffix);
            ToastUtils::show(screen.window.get(), QStringLiteral("Saved to favourites"));
            SnackBar::show(screen.window.get(), QStringLiteral("Removed from the queue"), QStringLiteral("Undo"));
            // Gives the messages time to come in; settle() would not do, as it watches the
            // navigator's routes.
            QTest::qWait(350);
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("toast_snackbar") + suffix);
        }
        {
            Screen screen(t, Qt::LeftToRight, [] { return CommonStateWidgets::buildMusicEmptyState(nullptr); });
            // Each action pairs a label with the value the dialog answers; the answer is not used
            // here.
            showAppDialog(screen.root, {.title = QStringLiteral("Gradual Volume Control"),
                                        .message = QStringLiteral("Turning this off may make the volume jump suddenly."),
                                        .actions = {{QStringLiteral("Cancel"), 0}, {QStringLiteral("Turn off"), 1, AppDialogAction::Kind::primary}},
                                        .barrierDismissible = true,
                                        .settings = {},
                                        .rootNavigator = true});
            screen.settle();
            // The page under a dialog stays painted beneath the scrim.
            QVERIFY(screen.root->routes().first()->frame()->isVisible());
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("dialog") + suffix);
            // The dialog must have left before the sheet opens, or the next picture would hold
            // both.
            screen.root->pop();
            screen.settle();
            showAppBottomSheet(screen.root, [] {
                auto *content = column({new ThemedLabel(QStringLiteral("Add to playlist"), ThemedLabel::Role::title),
                                        new ThemedLabel(QStringLiteral("Choose a playlist for 12 songs"), ThemedLabel::Role::secondary),
                                        new AppButton(QStringLiteral("New playlist"))});
                content->setMinimumHeight(260);
                return content;
            });
            screen.settle();
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("bottom_sheet") + suffix);
        }
    }

    // Long German and Russian texts on the shared views: every label that does not wrap, and
    // every button, is as wide as its text needs.
    void longTextsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << QStringLiteral("de");
        QTest::newRow("ru") << QStringLiteral("ru");
    }
    void longTextsFit()
    {
        QFETCH(QString, language);
        QVERIFY(S::activate(language));
        const S &s = S::of();
        // Walks the whole window, so widgets in a dialog above the page are measured too. Hidden
        // and empty ones are passed over, since they have no text to clip; a wrapping label can be
        // narrower than its hint. The macro leaves the lambda at the first clipped text and names
        // it.
        auto checkFits = [](QWidget *window) {
            const auto labels = window->findChildren<QLabel *>();
            for (QLabel *label : labels) {
                if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                    continue;
                // One pixel is allowed for rounding: a hint of 121 fits a width of 120, one of 122
                // fails.
                QVERIFY2(label->sizeHint().width() <= label->width() + 1, qPrintable(QStringLiteral("clipped: ") + label->text()));
            }
            const auto buttons = window->findChildren<QAbstractButton *>();
            for (QAbstractButton *button : buttons) {
                if (!button->isVisible() || button->text().isEmpty())
                    continue;
                QVERIFY2(button->sizeHint().width() <= button->width() + 1, qPrintable(QStringLiteral("clipped: ") + button->text()));
            }
        };
        {
            const QString title = s.connectionFailed();
            const QString message = s.selectNetworkForDevice();
            // The page callback takes title and message by reference, so they are declared first
            // and outlive the Screen.
            Screen screen(AppTheme::white, Qt::LeftToRight,
                          [&] { return CommonStateWidgets::buildErrorState(nullptr, title, message, [] {}); });
            checkFits(screen.window.get());
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("long_error_") + language);
        }
        {
            Screen screen(AppTheme::white, Qt::LeftToRight, [] { return CommonStateWidgets::buildMusicEmptyState(nullptr); });
            showAppDialog(screen.root, {.title = s.restoreFactoryTitle(),
                                        .message = s.restoreFactoryConfirmMessage(),
                                        .actions = {{s.cancel(), 0}, {s.restoreFactoryButton(), 1, AppDialogAction::Kind::destructive}},
                                        .barrierDismissible = true,
                                        .settings = {},
                                        .rootNavigator = true});
            screen.settle();
            checkFits(screen.window.get());
            checkAndSave(screen.window->grab().toImage(), QStringLiteral("long_dialog_") + language);
            screen.root->pop();
            screen.settle();
        }
        // The language is shared by the whole process; without this the next test would start in
        // German or Russian.
        S::activate(QStringLiteral("en"));
    }

    void statesInThreeLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("theme");
        // Three languages by three themes make nine rows, each with its own name and thus its own
        // files.
        for (const char *lang : {"en", "zh", "ar"})
            for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
                QTest::newRow(qPrintable(QString::fromLatin1(lang) + QLatin1Char('_') + themeName(t)))
                        << QString::fromLatin1(lang) << int(t);
    }
    void statesInThreeLanguages()
    {
        QFETCH(QString, language);
        QFETCH(int, theme);
        QVERIFY(S::activate(language));
        // Arabic is the one language of the three read from the right, so its pages are mirrored.
        const Qt::LayoutDirection direction = language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;
        const QString suffix = QLatin1Char('_') + language + QLatin1Char('_') + themeName(AppTheme(theme));
        using Build = std::function<QWidget *()>;
        // The texts passed in stay Chinese for all languages; each entry is a builder and not a
        // widget, because a widget could live in one Screen only.
        const QList<std::pair<QString, Build>> states{
                {QStringLiteral("loading"), [] { return CommonStateWidgets::buildLoadingState(nullptr, QStringLiteral("正在加载...")); }},
                {QStringLiteral("empty"), [] { return CommonStateWidgets::buildArtistEmptyState(nullptr); }},
                {QStringLiteral("error"), [] {
                     return CommonStateWidgets::buildErrorState(nullptr, QStringLiteral("加载失败"),
                                                                QStringLiteral("网络连接失败"), [] {});
                 }},
        };
        for (const auto &[name, build] : states) {
            Screen screen(AppTheme(theme), direction, build);
            checkAndSave(screen.window->grab().toImage(), name + suffix);
        }
        S::activate(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(KitScreenshotsTest)
#include "kit_screenshots_test.moc"
