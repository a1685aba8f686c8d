#pragma once

#include "kit/widgets/music/streaming_detail_page.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class NetEasePageTitleBar;
class PullToRefresh;
class QVBoxLayout;

// A black full page: a column of at most 720 px, centred, that the page fills; the floating
// mini player over its bottom; Escape as the back button.
class NetEaseFullPage : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseFullPage(QWidget *parent = nullptr);
    QWidget *column() const { return m_column; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }
    // Closes the page when its navigator allows it.
    void closePage();

protected:
    // A list page's column: a scroll area over it holding the title bar (its back chevron steps
    // back) and the given gap; the page adds its body to the layout, then ends the column.
    struct ScrolledList {
        QScrollArea *scroll;
        QWidget *inner;
        QVBoxLayout *layout;
        NetEasePageTitleBar *bar;
    };
    ScrolledList addScrolledList(int gap);
    // The room below the body, and the bottom that keeps the last row clear of the mini player.
    static void endScrolledList(const ScrolledList &list);
    // Pull to refresh over the list: the ring shows while the load runs.
    PullToRefresh *addPullToReload(QScrollArea *scroll, std::function<QCoro::Task<>()> load, const QString &logName);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Escape and the back chevron; the page closes unless a subclass steps back first.
    virtual void handleBack() { closePage(); }

private:
    QWidget *m_column;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};
