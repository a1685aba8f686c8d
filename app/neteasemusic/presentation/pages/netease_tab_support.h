#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

#include <qcoro/qcorotask.h>

#include <functional>

class NetEaseMusicHomeProvider;
class PullToRefresh;
class QKeyEvent;
class QVBoxLayout;
class StateView;

// What the cloud-music tabs share: the vertical list inside the content column and section
// headers.
namespace NetEaseTabSupport {

// The look of a tab's list: transparent, with a thin dark scroll bar. The style sheet goes on
// the scroll bar alone: on the area it would restyle every row below it, and polishing a long
// list's rows through it costs more than building them.
void styleScrollArea(QScrollArea *area);
// A list that scrolls up and down only, its content as wide as the area, in the look above.
QScrollArea *verticalScroll(QWidget *parent);
// Ends the list's content with a stretch and shows it in the area, its background unpainted.
void endList(QScrollArea *scroll, QWidget *content, QVBoxLayout *column);
// A section header: the text through the hard-coded translation, white 20 medium, one line.
QWidget *sectionHeader(const QString &text, QWidget *parent, bool moreArrow = false);

// Shows the pull's spinner while the reload runs, and hides it once that ends, if the pull is still
// there.
void reloadWithRing(PullToRefresh *pull, std::function<QCoro::Task<>()> reload, const QString &label);
// Pull to refresh of a tab: shows the spinner, reloads the home catalogue (or runs the given
// reloader), and hides the spinner once that ends, if the tab is still there.
void refreshHome(PullToRefresh *pull, NetEaseMusicHomeProvider *home, std::function<QCoro::Task<>()> reloader, const QString &label);
// F5 or Ctrl+R.
bool isRefreshKey(const QKeyEvent *event);
// Fills a tab with its first load's spinner, centred, or its list: the spinner shows first.
StateView *spinnerOrList(QWidget *tab, QWidget *list);

} // namespace NetEaseTabSupport
