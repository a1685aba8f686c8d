/*
 * Shows a search headline with a cancel button beside it and an empty state below, and offers
 * open() to push this page as a named route. The cancel button asks the enclosing navigator to pop
 * it again.
 */
#include "presentation/screens/library/search_history_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/app_button.h"
#include "presentation/widgets/common/common_state_widgets.h"
#include "presentation/widgets/common/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

SearchHistoryScreen::SearchHistoryScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchHistoryScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    auto *bar = new QHBoxLayout;
    auto *back = new AppButton(s.cancel(), AppButton::Kind::text, this);
    back->setObjectName(QStringLiteral("searchHistoryBack"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, not in the constructor, because open() creates the screen
        // without a parent. Without a navigator the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    bar->addWidget(new ThemedLabel(s.search(), ThemedLabel::Role::headline, this), 1);
    bar->addWidget(back);
    column->addLayout(bar);
    // The stretch of 1 gives the empty state all the height the bar leaves over.
    column->addWidget(CommonStateWidgets::buildEmptyState(this, s.search(), QString()), 1);
}

void SearchHistoryScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new SearchHistoryScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/search_history"), {}}));
}

// A QWidget subclass draws no background of its own here, so the page fills itself. Reading the
// palette on each paint lets a repaint pick up a changed theme.
void SearchHistoryScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemePalette::of(this).pageBackground);
}
