#pragma once

#include "kit/widgets/common/state_view.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>

class QKeySequence;
class QLabel;
class QToolButton;
class SwipePageView;

// The parts every streaming service's main page is made of: the column the page centres, its
// sign-in gate, the tab host of its signed-in view and the strip of its tab names. A service gives
// the looks and what happens on a tab; what the parts do is the same for all of them.
namespace StreamingServicePage {

// Centres column on page at the content column's width, with the page's background beside it.
QWidget *centreColumn(QWidget *page, QWidget *column, const QString &objectName);

// A plain-text label in one font and colour.
QLabel *label(const QString &text, int pixels, QFont::Weight weight, const QColor &color, QWidget *parent);

// A round 48 px button of a service's top bar with a tinted picture; hoverRule names the states
// that light it up with the hover colour.
QToolButton *barButton(QWidget *parent, const QString &asset, int iconSize, const QString &objectName, const QColor &tint,
                       const QColor &hover, const QString &hoverRule = QStringLiteral("QToolButton:hover"));

// Leaves the page that holds from: its navigator pops it.
void leave(QWidget *from);

// A shortcut of the page and everything in it.
void addShortcut(QWidget *page, const QKeySequence &keys, std::function<void()> action);

// Fills column, the layout of the tabs' host, with the bar, barGap below it the strip, and the
// tab pages under the strip; returns the pages, to be filled.
SwipePageView *stackTabs(class QVBoxLayout *column, QWidget *bar, int barGap, QWidget *strip);

} // namespace StreamingServicePage

// A service's top bar, 54 high: back at the start, the mark centred, and the action at the end, or
// a blank as wide as a button, which keeps the mark centred.
class StreamingTopBar : public QWidget {
    Q_OBJECT
protected:
    StreamingTopBar(const QString &objectName, QWidget *parent);
    // Lays out the parts, made on the bar; the mark's parts stand markGap apart.
    void arrange(QWidget *back, const QList<QWidget *> &mark, int markGap, QWidget *action);
};

// The strip of a service's tab names, one of them selected. A click on a name, or Left and Right
// while the strip has the focus (the other way round right to left), selects another. The service
// lays the names out and paints them.
class StreamingTabStrip : public QWidget {
    Q_OBJECT
public:
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    QStringList labels() const { return m_labels; }
    virtual QRect labelRect(int index) const = 0;

Q_SIGNALS:
    void currentChanged(int index);

protected:
    // With pointerOverLabels the pointing hand shows only over a name; otherwise over the whole strip.
    StreamingTabStrip(const QStringList &labels, const QString &objectName, int height, bool pointerOverLabels, QWidget *parent);
    // The selection has just moved to index; the strip repaints next.
    virtual void selectionMoved(int index) { Q_UNUSED(index); }
    // The slot of label index among labels of the given widths standing side by side, gap apart and
    // centred in the strip (mirrored right to left), at the given top and height.
    QRect centredSlot(const QList<int> &widths, int gap, int index, int top, int height) const;

    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    QStringList m_labels;
    int m_current = 0;

private:
    int labelAt(const QPoint &point) const;

    bool m_pointerOverLabels;
};

// A service's signed-in view: its top bar, the strip of its tab names and the tab pages under it,
// and the app's floating mini player over its bottom.
class StreamingTabHost : public QWidget {
    Q_OBJECT
public:
    SwipePageView *pages() const { return m_pages; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }

protected:
    explicit StreamingTabHost(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    // Stacks the bar, barGap below it the strip, and the pages (made here) under the strip.
    void placeTabs(QWidget *bar, int barGap, QWidget *strip);
    FloatingMiniPlayerPlace &miniPlayerPlace() { return m_miniPlayer; }
    void resizeEvent(QResizeEvent *event) override;

    SwipePageView *m_pages = nullptr;

private:
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

