/*
 * Builds the scrolling lists, section headers and first-load spinners of the tabs, and runs their
 * reloads. A list begins with verticalScroll, is filled by its caller and ends with endList, which
 * hands the content to the area. A reload enters through refreshHome or directly through
 * reloadWithRing, which turns the spinner on and leaves the waiting to a detached task. The tabs'
 * refresh key is also handled here.
 */
#include "neteasemusic/presentation/pages/netease_tab_support.h"

#include "core/utils/task_utils.h"
#include "neteasemusic/presentation/pages/netease_page_kit.h"
#include "neteasemusic/presentation/pages/netease_refreshable_tab.h"
#include "neteasemusic/presentation/state/netease_music_home_provider.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace NetEaseTabSupport {

void styleScrollArea(QScrollArea *area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    // The area and its viewport each fill their own background, so both are switched off; either
    // one left on would cover the page.
    area->viewport()->setAutoFillBackground(false);
    area->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

QScrollArea *verticalScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleScrollArea(scroll);
    return scroll;
}

void endList(QScrollArea *scroll, QWidget *content, QVBoxLayout *column)
{
    column->addStretch(1);
    // The area takes ownership of the content here and turns its background filling on, so turning
    // it off has to come afterwards. The column must already be the content's layout, or the
    // content may not show.
    scroll->setWidget(content);
    // The area fills what it is given in its own colour; the list shows the page's.
    content->setAutoFillBackground(false);
}

QWidget *sectionHeader(const QString &text, QWidget *parent, bool moreArrow)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("netease-section-header"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    QLabel *title = StreamingServicePage::label(localizedUiText(parent, text), 20, QFont::Medium, NetEaseStyle::current().primaryText, row);
    title->setObjectName(QStringLiteral("netease-section-title"));
    // The title may shrink but not grow past its text, which keeps the arrow right beside it; the
    // stretch at the end takes the spare width.
    title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    line->addWidget(title);
    if (moreArrow) {
        auto *arrow = new QLabel(row);
        const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
        QPixmap picture = AppAssets::pixmap(QStringLiteral("assets/images/svg/icon_neatese.more.svg"), QSize(16, 16), ratio,
                                            NetEaseStyle::current().grey);
        // The arrow points along the reading direction, so it is mirrored for right-to-left texts.
        if (row->isRightToLeft())
            picture = picture.transformed(QTransform().scale(-1, 1));
        arrow->setPixmap(picture);
        line->addWidget(arrow);
        row->setCursor(Qt::PointingHandCursor);
    }
    line->addStretch(1);
    return row;
}

void refreshHome(PullToRefresh *pull, NetEaseMusicHomeProvider *home, std::function<QCoro::Task<>()> reloader, const QString &label)
{
    // Without a provider nothing is reloaded, even when a reloader is given.
    if (!home)
        return;
    if (!reloader)
        reloader = [home] { return home->loadHomeData(); };
    reloadWithRing(pull, std::move(reloader), label);
}

void reloadWithRing(PullToRefresh *pull, std::function<QCoro::Task<>()> reload, const QString &label)
{
    pull->setRefreshing(true);
    // The lambda captures nothing: its parameters are copied into the coroutine and live until it
    // ends, while captures would die with the temporary lambda at the first suspension. Keeping
    // reload there also keeps alive what it captured.
    runDetached(
        [](QPointer<PullToRefresh> pull, std::function<QCoro::Task<>()> reload) -> QCoro::Task<> {
            auto load = reload();
            co_await std::move(load);
            if (pull)
                pull->setRefreshing(false);
        }(QPointer<PullToRefresh>(pull), std::move(reload)),
        label);
}

bool isRefreshKey(const QKeyEvent *event)
{
    // Other modifiers don't matter: Ctrl+Shift+R refreshes as well, and so does Shift+F5, but R
    // alone does not.
    return event->key() == Qt::Key_F5 || (event->key() == Qt::Key_R && event->modifiers() & Qt::ControlModifier);
}

StateView *spinnerOrList(QWidget *tab, QWidget *list)
{
    StateViewLook look;
    look.stacked = true;
    look.loading.picture = [](QWidget *parent) { return NetEasePageKit::spinner(36, parent); };
    look.loading.pictureAlignment = Qt::AlignCenter;
    auto *view = new StateView(std::move(look), list, StateView::Shown::spinner, tab);
    // The tab must not have a layout yet, since a widget accepts only one.
    auto *fill = new QVBoxLayout(tab);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(view);
    return view;
}

} // namespace NetEaseTabSupport

void NetEaseRefreshableTab::keyPressEvent(QKeyEvent *event)
{
    if (NetEaseTabSupport::isRefreshKey(event)) {
        refresh();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}
