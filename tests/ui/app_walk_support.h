#pragma once

// What the app walks check on every page they pass: the kit's controls, no raw value or
// developer text, right to left from the leading edge, the catalogue's texts after a change of
// language, the contrast of texts against their ground, and no font of size zero or less.

#include "root_test_support.h"

#include "kit/navigation/app_navigator.h"
#include "kit/navigation/navigator.h"
#include "screens/settings/settings_widgets.h"
#include "screens/shell/home_volume_control.h"
#include "screens/shell/main_tab_view.h"
#include "screens/shell/mini_player_card.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/kit_style.h"
#include "kit/widgets/common/settings_item_switch.h"
#include "providers/theme_provider.h"
#include "support/still_window.h"
#include "support/test_support.h"
#include "support/shot_png.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

#include <cmath>

namespace appwalk {

struct Look {
    AppTheme theme;
    QString language;
    QSize size;
};

inline QString themeName(AppTheme theme) { return ThemeProvider::themeName(theme).toLower(); }

inline QString lookSuffix(const Look &look)
{
    return QStringLiteral("_%1_%2_%3x%4").arg(themeName(look.theme), look.language).arg(look.size.width()).arg(look.size.height());
}

inline QString shotDir()
{
    // A run outside the build tree can keep its pictures elsewhere.
    const QString dir = qEnvironmentVariable("VH_APP_SHOTS", QDir(vhtest::binaryDir()).filePath(QStringLiteral("screenshots/app")));
    QDir().mkpath(dir);
    return dir;
}

// The looks a walk runs in: three by default, or every theme, language and size when
// VH_APP_WALK is "all".
inline void addLookRows()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    if (qEnvironmentVariable("VH_APP_WALK") == QLatin1String("all")) {
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            for (const char *l : {"en", "zh", "ar"})
                for (QSize s : {QSize(1280, 720), QSize(1920, 1080)})
                    QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(themeName(t), QLatin1String(l)).arg(s.width())))
                        << int(t) << QString::fromLatin1(l) << s;
        return;
    }
    QTest::newRow("blue-en-1280") << int(AppTheme::blue) << QStringLiteral("en") << QSize(1280, 720);
    QTest::newRow("white-zh-1920") << int(AppTheme::white) << QStringLiteral("zh") << QSize(1920, 1080);
    QTest::newRow("dark-ar-1280") << int(AppTheme::dark) << QStringLiteral("ar") << QSize(1280, 720);
}

// The desktop looks of a page: every theme and language at one window size.
inline void addDesktopLookRows(QSize size)
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size");
    for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
        for (const char *l : {"en", "zh", "ar"})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2-%3").arg(themeName(t), QLatin1String(l)).arg(size.width())))
                << int(t) << QString::fromLatin1(l) << size;
}

// The page a person sees: the root navigator's top page, or the top page of the shell's
// current tab while the shell is on top. Null while a transition runs.
inline QWidget *topPage(MyApp *app)
{
    Navigator *root = app->rootNavigator();
    Route *top = root->currentRoute();
    if (!top || !top->page() || root->isTransitionRunning())
        return nullptr;
    MainTabView *shell = qobject_cast<MainTabView *>(top->page());
    if (!shell)
        shell = top->isPopup() ? nullptr : top->page()->findChild<MainTabView *>();
    if (!shell)
        return top->page();
    Navigator *tab = shell->tabNavigator(shell->currentIndex());
    if (!tab || tab->isTransitionRunning() || !tab->currentRoute())
        return nullptr;
    return tab->currentRoute()->page();
}

// What still moves or changes on the window (see vhtest::movingParts).
using vhtest::movingParts;

// The same for the app's window, and a transition of the root's or the current tab's navigator.
inline QStringList stillMoving(MyApp *app, QWidget *window)
{
    QStringList found = movingParts(window);
    Navigator *root = app->rootNavigator();
    if (root->isTransitionRunning() || AppNavigator::isTransitionLocked(root))
        found << QStringLiteral("root transition");
    if (MainTabView *shell = roottest::shellUnderDialogs(app)) {
        Navigator *tab = shell->tabNavigator(shell->currentIndex());
        if (tab && (tab->isTransitionRunning() || AppNavigator::isTransitionLocked(tab)))
            found << QStringLiteral("tab transition");
    }
    return found;
}

// Waits until nothing on the window moves (see stillMoving). The limit only bounds a page that
// never comes to rest, which is named in the log; the walk's checks then judge the picture.
inline QCoro::Task<> untilStill(MyApp *app, QWidget *window)
{
    // Whatever the last step posted (a layout, a change of language) is handled first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    const bool still = co_await roottest::waitFor([&] { return stillMoving(app, window).isEmpty(); }, std::chrono::milliseconds(4000));
    if (!still)
        qWarning("not still: %s", qPrintable(stillMoving(app, window).join(QStringLiteral(", "))));
}

// The standard controls on screen that do not draw in the kit's look.
inline QStringList foreignControls(QWidget *window)
{
    QStringList found;
    const QList<QWidget *> all = window->findChildren<QWidget *>();
    for (QWidget *w : all) {
        if (!w->isVisible())
            continue;
        const bool control = qobject_cast<QAbstractSlider *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
            || qobject_cast<QCheckBox *>(w) || qobject_cast<QPushButton *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
        if (!control)
            continue;
        if (!KitStyle::drawsWidget(w))
            found << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
        else if (qobject_cast<QScrollBar *>(w) && w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) > KitStyle::scrollBarExtent)
            found << QStringLiteral("wide scroll bar #") + w->objectName();
    }
    return found;
}

// Right to left, everything starts at the right: the mini player's cover, the Home volume
// toggle at the trailing (left) end, a switch row's switch at its left end clear of the icon
// and title, a page's back button in the right half, and no text pinned to the left. Answers
// what starts at the wrong edge.
inline QStringList wrongEdges(QWidget *window, QWidget *page)
{
    QStringList found;
    for (MiniPlayerCard *card : window->findChildren<MiniPlayerCard *>()) {
        if (card->isVisible() && card->width() > 0
            && !(card->coverRect().center().x() > card->width() / 2 && card->playPauseRect().center().x() < card->width() / 2))
            found << QStringLiteral("mini player");
    }
    for (HomeVolumeControl *volume : window->findChildren<HomeVolumeControl *>()) {
        if (volume->isVisible() && volume->toggleButton()->geometry().center().x() > volume->width() / 2)
            found << QStringLiteral("volume toggle");
    }
    for (SettingsSwitchRow *row : window->findChildren<SettingsSwitchRow *>()) {
        if (row->isVisible() && row->switchButton()->geometry().right() >= row->width() / 2)
            found << QStringLiteral("switch row ") + row->objectName();
    }
    if (!page)
        return found;
    if (page->layoutDirection() != Qt::RightToLeft)
        found << QStringLiteral("page is left to right");
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        // A back button by its name ("…Back", "…-back", "BackButton"), not feedback or background.
        static const QRegularExpression back(QStringLiteral("(^|[-_ ])back($|[-_ ]|button)|[a-z]Back$|BackButton"));
        const QString name = button->objectName() + QLatin1Char(' ') + QString::fromLatin1(button->metaObject()->className());
        // The remote's Back key is a key of the device, laid out with the other keys, not the
        // page's way back.
        if (!button->isVisible() || !back.match(name).hasMatch() || button->objectName() == QLatin1String("remote-back"))
            continue;
        const int x = button->mapTo(page, button->rect().center()).x();
        if (x < page->width() / 2)
            found << QStringLiteral("back button ") + button->objectName();
    }
    for (QLabel *label : page->findChildren<QLabel *>()) {
        const Qt::Alignment a = label->alignment();
        if (label->isVisible() && !label->text().isEmpty() && (a & Qt::AlignAbsolute) && (a & Qt::AlignLeft))
            found << QStringLiteral("label pinned left ") + label->objectName();
    }
    return found;
}

// The contrast ratio of two colours as the web's accessibility guidelines define it.
inline double relativeLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Texts of the page that read at less than 4.5:1 against their ground, measured in the
// picture: the ground is the commonest colour of a label's box, the ink the colour that stands
// out most from it.
inline QStringList faintTexts(const QImage &shot, QWidget *window, QWidget *page, double minimum = 4.5)
{
    QStringList found;
    if (!page)
        return found;
    const QRect bounds = shot.rect();
    const qreal dpr = shot.devicePixelRatio();
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty() || label->height() < 8)
            continue;
        if (label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('<')))
            continue;
        // Only the part of the box that is on screen, the text's own part of it.
        QRect box = QRect(label->mapTo(window, QPoint(0, 0)), label->size());
        box = label->contentsRect().translated(box.topLeft()) & window->rect();
        for (QWidget *up = label->parentWidget(); up && up != window; up = up->parentWidget())
            box &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        box = QRect((box.topLeft() * dpr), box.size() * dpr) & bounds;
        if (box.width() < 6 || box.height() < 6)
            continue;
        QHash<QRgb, int> counts;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                ++counts[shot.pixel(x, y) | 0xff000000u];
        QRgb ground = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most)
                most = it.value(), ground = it.key();
        // Ground only: no ink in the box (a text scrolled out, or elided away).
        if (most * 10 > box.width() * box.height() * 9 + 1 && counts.size() < 3)
            continue;
        double best = 1.0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, contrastRatio(ground, it.key()));
        if (best < minimum)
            found << QStringLiteral("%1 \"%2\" %3:1").arg(label->objectName(), label->text().left(30)).arg(best, 0, 'f', 2);
    }
    return found;
}

// How well a drawn mark (an icon, a tile's plus) stands out in the picture: the best contrast
// of any colour in a part of the widget (its rect, in the widget's coordinates) against the
// ground around it, the commonest colour of a band just outside.
inline double markContrast(const QImage &shot, QWidget *window, QWidget *widget, QRect part)
{
    const qreal dpr = shot.devicePixelRatio();
    const QRect box = QRect(widget->mapTo(window, part.topLeft()) * dpr, part.size() * dpr) & shot.rect();
    if (box.isEmpty())
        return 0;
    QHash<QRgb, int> around;
    const QRect band = box.adjusted(-6, -6, 6, 6) & shot.rect();
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (!box.contains(x, y))
                ++around[shot.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = around.cbegin(); it != around.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    double best = 1.0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            best = std::max(best, contrastRatio(ground, shot.pixel(x, y) | 0xff000000u));
    return best;
}

// How well the text of a filled control (a button's label) reads on its fill: the best
// contrast of any colour in the widget's box against its commonest colour.
inline double inkContrast(const QImage &shot, QWidget *window, QWidget *widget)
{
    const qreal dpr = shot.devicePixelRatio();
    const QRect box = QRect(widget->mapTo(window, QPoint(0, 0)) * dpr, widget->size() * dpr) & shot.rect();
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(ground, it.key()));
    return best;
}

// Visible texts that are a device's or a service's own value rather than the user's words: a
// lone lower-case identifier ("network", "none", "fast", "usb_b") or a developer's line.
inline QStringList rawValues(QWidget *window)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z]{3,}(_[a-z0-9]+)*$"));
    static const QRegularExpression developer(QStringLiteral("^(Candidate ID|Loaded all data)"));
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        text = text.trimmed();
        if (identifier.match(text).hasMatch() || developer.match(text).hasMatch())
            found << w->objectName() + QLatin1Char('=') + text;
    }
    return found;
}

// Saves a picture of the window as name + the look's suffix and answers what is wrong on it:
// controls not of the kit, in Arabic what starts at the wrong edge, in the white theme texts
// that read faintly.
inline QStringList shootAndCheck(QWidget *window, QWidget *page, const Look &look, const QString &name)
{
    QStringList problems;
    const QImage shot = window->grab().toImage();
    if (!vhtest::saveShot(shot, QDir(shotDir()).filePath(name + lookSuffix(look) + QStringLiteral(".png"))))
        problems << QStringLiteral("picture not saved");
    for (const QString &control : foreignControls(window))
        problems << QStringLiteral("not the kit's: ") + control;
    for (const QString &raw : rawValues(window))
        problems << QStringLiteral("raw value: ") + raw;
    if (look.language == QLatin1String("ar")) {
        for (const QString &edge : wrongEdges(window, page))
            problems << QStringLiteral("wrong edge: ") + edge;
    }
    if (look.theme == AppTheme::white) {
        for (const QString &text : faintTexts(shot, window, page))
            problems << QStringLiteral("faint: ") + text;
    }
    return problems;
}
// The same for the page on top of the app's root.
inline QStringList shootAndCheck(QWidget *window, MyApp *app, const Look &look, const QString &name)
{
    return shootAndCheck(window, topPage(app), look, name);
}

// Qt's warnings about a font set to a size of zero or less, counted while a walk runs.
inline QStringList &fontWarnings()
{
    static QStringList warnings;
    return warnings;
}
inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void countFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("size <= 0")))
        fontWarnings() << message;
    if (previousHandler())
        previousHandler()(type, context, message);
}
// Counts from now until the returned guard goes.
inline auto watchFontWarnings()
{
    fontWarnings().clear();
    previousHandler() = qInstallMessageHandler(countFontWarnings);
    return qScopeGuard([] { qInstallMessageHandler(previousHandler()); });
}

// The catalogue's English texts that read otherwise in Chinese (a text still showing one of them
// after a change to Chinese missed the change).
inline QSet<QString> englishOnlyTexts()
{
    const auto read = [](const char *name) {
        QFile file(QDir(vhtest::sourceDir()).filePath(QStringLiteral("app/generated/l10n/data/%1.json").arg(QLatin1String(name))));
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    const QJsonObject en = read("en"), zh = read("zh");
    QSet<QString> texts;
    for (auto it = en.begin(); it != en.end(); ++it) {
        const QString text = it.value().toString();
        if (text.size() > 1 && !text.contains(QLatin1Char('{')) && zh.value(it.key()).toString() != text)
            texts.insert(text);
    }
    return texts;
}

// Visible labels and buttons of the window whose text is one of these.
inline QStringList staleTexts(QWidget *window, const QSet<QString> &english)
{
    QStringList found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        if (english.contains(text.trimmed()))
            found << w->objectName() + QLatin1Char('=') + text;
    }
    return found;
}

} // namespace appwalk
