#include "kit/navigation/app_scope.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/kit_style.h"
#include "providers/theme_provider.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A colour with transparency as it shows on its ground.
QColor over(const QColor &fg, const QColor &ground)
{
    const double a = fg.alphaF();
    return QColor::fromRgbF(fg.redF() * a + ground.redF() * (1 - a), fg.greenF() * a + ground.greenF() * (1 - a),
                            fg.blueF() * a + ground.blueF() * (1 - a));
}

double contrast(const QColor &fg, const QColor &ground)
{
    const double a = luminance(over(fg, ground)) + 0.05;
    const double b = luminance(ground) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

} // namespace

// The kit's look of the standard controls, and the theme's colours read on their grounds.
class KitStyleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { KitStyle::install(); }

    // Texts and icons of every theme on the page and on a card.
    void themeColoursReadOnTheirGround_data()
    {
        QTest::addColumn<int>("theme");
        for (AppTheme t : {AppTheme::blue, AppTheme::white, AppTheme::dark})
            QTest::newRow(qPrintable(ThemeProvider::themeName(t))) << int(t);
    }
    void themeColoursReadOnTheirGround()
    {
        QFETCH(int, theme);
        const ThemePalette p = ThemePalette::forTheme(AppTheme(theme));
        const struct {
            const char *name;
            QColor fg;
        } inks[] = {{"primary text", p.primaryText}, {"secondary text", p.secondaryText}, {"secondary icon", p.iconSecondary}, {"accent", p.accent}};
        for (const auto &ink : inks) {
            for (const auto &[groundName, ground] : {std::pair{"page", p.pageBackground}, std::pair{"card", p.card}}) {
                const double ratio = contrast(ink.fg, ground);
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on the %2: %3").arg(QLatin1String(ink.name), QLatin1String(groundName)).arg(ratio)));
            }
        }
        QVERIFY2(contrast(p.onAccent, p.accent) >= 4.5, "text on the accent");
        // A card is told apart from the page on the light theme too.
        QVERIFY(p.card != p.pageBackground);
    }

    // A field's text colours come from the theme above it and follow a change of theme.
    void controlsFollowTheTheme()
    {
        ThemeProvider theme;
        theme.setTheme(AppTheme::white);
        QWidget window;
        AppScope::publish(&window, &theme);
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *box = new QCheckBox(QStringLiteral("Sync"), &window);
        auto *combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        layout->addWidget(field);
        layout->addWidget(box);
        layout->addWidget(combo);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(box), static_cast<QWidget *>(combo)}) {
            QVERIFY(KitStyle::drawsWidget(w));
            QCOMPARE(w->palette().color(QPalette::Text), QColor(Qt::black));
        }
        QCOMPARE(box->palette().color(QPalette::WindowText), QColor(Qt::black));

        // The app sends the change down as a new page palette.
        theme.setTheme(AppTheme::dark);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, theme.pageBackgroundColor());
        window.setPalette(pal);
        for (QWidget *w : {static_cast<QWidget *>(field), static_cast<QWidget *>(box), static_cast<QWidget *>(combo)})
            QCOMPARE(w->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(field->palette().color(QPalette::PlaceholderText), ThemePalette::forTheme(AppTheme::dark).secondaryText);
    }

    // A scroll bar is a thin thumb with no arrows; a click beside the thumb pages.
    void scrollBarIsAThinThumb()
    {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.resize(KitStyle::scrollBarExtent, 400);
        QCOMPARE(bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar), KitStyle::scrollBarExtent);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 300;
        option.pageStep = 100;
        option.sliderPosition = option.sliderValue = 0;
        option.rect = bar.rect();
        QStyle *style = bar.style();
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
        const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        // A quarter of the content is in view: the thumb is a quarter of the bar, at its top.
        QCOMPARE(thumb, QRect(0, 0, KitStyle::scrollBarExtent, 100));
        option.sliderPosition = 300;
        QCOMPARE(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).bottom(), 399);
        QCOMPARE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(4, 100), &bar), QStyle::SC_ScrollBarSubPage);
    }
};

VH_TEST_CLASS(KitStyleTest)

#include "kit_style_test.moc"
