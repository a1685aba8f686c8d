/*
 * Builds a simple page of a back button and heading over a centred note, and pushes it through
 * AppNavigator. The constructor lays out the children once, open() wraps that constructor in a
 * factory for the navigator, and paintEvent() fills the background beneath them.
 */
#include "kit/widgets/common/placeholder_page.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString &objectName, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(objectName);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 16, 16);
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("placeholder-page-back"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // The palette and the note's text are looked up through the parent, since this page is still
    // under construction. open() passes no parent, so both lookups then receive null.
    const ThemePalette p = ThemePalette::of(parent);
    back->setIcon(QIcon(AppAssets::pixmap(QStringLiteral("assets/images/svg/radix_chevron_left.svg"), QSize(24, 24), devicePixelRatioF(),
                                          p.primaryText)));
    back->setIconSize(QSize(24, 24));
    // The navigator is looked up at the click, because the page may not be inside one yet when it
    // is built.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    bar->addWidget(back);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::title, this);
    bar->addWidget(heading, 1);
    column->addLayout(bar);
    // One part of the spare height goes above the note and two parts below, so the note sits above
    // the middle.
    column->addStretch(1);
    auto *note = new ThemedLabel(S::of(parent).kugouTabPending(title), ThemedLabel::Role::secondary, this);
    note->setObjectName(QStringLiteral("placeholder-page-note"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(2);
}

RouteFuture PlaceholderPage::open(QWidget *context, const QString &objectName, const QString &title, BottomBarBehavior behavior)
{
    // The factory captures copies of both strings, so it does not depend on how long the caller's
    // strings live.
    return AppNavigator::push(context, [objectName, title] { return new PlaceholderPage(objectName, title); },
                              AppPushOptions().withBottomBarBehavior(behavior));
}

void PlaceholderPage::paintEvent(QPaintEvent *)
{
    // The palette is read at each repaint, unlike the back icon, which keeps the colour it got in
    // the constructor.
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}
