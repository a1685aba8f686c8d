#pragma once

#include <QtCore/QObject>

#include <functional>

class QScrollArea;
class QWidget;

// How much of the shell's bottom chrome lies over the bottom edge of the pages below it: the
// chrome's reserved height where it floats over them, 0 where the shell already ends the pages
// above it. The shell publishes it above its tabs.
class BottomChromeOverlap : public QObject {
    Q_OBJECT
public:
    explicit BottomChromeOverlap(QObject *parent = nullptr);

    int pageOverlap() const { return m_pageOverlap; }
    void setPageOverlap(int px);

    // Signals pageOverlapChanged whenever the overlap of any chrome changes.
    static BottomChromeOverlap &anyChange();

Q_SIGNALS:
    void pageOverlapChanged();

private:
    int m_pageOverlap = 0;
};

// The one rule for the room a scrolling page leaves below its last row, so that its content
// ends exactly at the top of the bottom chrome over it, neither under it nor short of it:
// inside the shell, the part of the shell's chrome that lies over the page; elsewhere the
// page's own floating mini player (its height and the margin below it), if it has one.
namespace ScrollEndInset {

// The room below the last row of page's content; floatingBar is the mini player floated over
// the page's bottom (FloatingMiniPlayer); when null, the one floated by the page or a page
// around it.
int of(const QWidget *page, const QWidget *floatingBar = nullptr, int floatingMargin = 12);

// Hands apply that room now, each time page is shown or moves, and whenever the chrome or the
// floating bar changes it.
void follow(QWidget *page, std::function<void(int inset)> apply, QWidget *floatingBar = nullptr, int floatingMargin = 12);

// The same for a scroll area whose content has a layout: its bottom margin is kept at the room.
// A content widget that the page sets later takes of(page) as its margin when it is built.
void followScrollArea(QWidget *page, QScrollArea *area);

} // namespace ScrollEndInset
