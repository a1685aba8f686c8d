#pragma once

#include "data/repositories/paged_loader.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class PullToRefresh;
class QScrollArea;
class QVBoxLayout;

// Where the paging of a detail page's track list stands, kept by the list's paged loader: the
// first load (or a refresh), then the next pages as the list nears its end; the service counts
// its pages from 1. A refresh outdates the loads still running: their replies are stale.
class TrackListPaging {
public:
    using Request = PagedLoader::Request;

    // Starts a load: its request, or none when no next page is due (a load still runs, or the
    // end was reached).
    std::optional<Request> begin(bool refresh);
    // The service's number of the request's page.
    static int pageOf(const Request &request) { return request.page + 1; }
    bool isStale(const Request &request) const { return m_load.isStale(request); }
    // A load that cannot even be asked for: its text, and no more pages.
    void refuse(const QString &text);
    // A load that failed: its text; the pages loaded stay.
    void fail(const QString &text);
    // A page of `count` rows landed for the request.
    void land(const Request &request, qsizetype count, bool more);
    // The same, for a source read by offset: the next read starts `advance` further on.
    void landAt(const Request &request, qsizetype count, int advance, bool more);

    bool loading() const { return m_load.isLoading(); }
    bool loadingMore() const { return m_load.isLoadingMore(); }
    bool hasMore() const { return m_load.hasMore(); }
    // The page after the last that landed with rows; the one to ask for while more follow.
    int nextPage() const { return (m_load.hasMore() ? m_load.nextPage() : m_load.pagesRead()) + 1; }
    int nextOffset() const { return m_load.nextOffset(); }
    const std::optional<QString> &failure() const { return m_load.error(); }

private:
    void landed(const Request &request);

    PagedLoader m_load;
    std::optional<Request> m_running;
};

// The floating mini player's place on a page: made on the page's first show (none without a
// registered maker), then laid over the page's bottom and raised above its other layers.
class FloatingMiniPlayerPlace {
public:
    explicit FloatingMiniPlayerPlace(QWidget *page)
        : m_page(page)
    {
    }
    // Makes and shows the bar the first time; later calls only place it.
    void show();
    // Makes the bar now, for a page that follows it while it is built; it shows with the page.
    QWidget *make();
    void place();
    QWidget *bar() const { return m_bar; }

private:
    QWidget *m_page;
    QWidget *m_bar = nullptr;
};

// The frame of a streaming service's detail page (an album, a playlist, a singer, a category):
// a scroll area over the whole page holding an optional full-width band on top (the header with
// its cover colours) and the centred content column below it (the actions, the track list), pull
// to refresh, the bar pinned over the top once the watched title has scrolled up under it, and the
// floating mini player over the bottom. A page fills the band and the column and answers the hooks.
class StreamingDetailPage : public QWidget {
    Q_OBJECT
public:
    // How close to the end of the scroll the next page of tracks is asked for, unless the look
    // says otherwise.
    static constexpr int kNearEndPx = 220;

    struct Look {
        QColor background;
        int columnMaxWidth = 0;
        QString scrollStyleSheet;
        // Names the page in the log lines of its detached work.
        QString logTag;
        int nearEndPx = kNearEndPx;
        // The pinned bar spans the whole page rather than the content column.
        bool barSpansPage = false;
        // The scroll area starts this far below the page's top: a bar that stands above the
        // content rather than over it.
        int scrollTop = 0;
    };

    explicit StreamingDetailPage(const Look &look, QWidget *parent = nullptr);
    ~StreamingDetailPage() override;

    QScrollArea *scrollArea() const { return m_scroll; }
    PullToRefresh *pullToRefresh() const { return m_pull; }
    bool pinnedHeaderVisible() const { return m_pinned; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }

    // Whether a title whose top stands at titleTop on the page has gone under the pinned bar.
    static bool pinnedForTitleTop(double titleTop, double topInset) { return titleTop <= topInset + 8; }

protected:
    // What the scroll area shows: the band, then the column.
    QWidget *content() const { return m_content; }
    // The column centred in the content below the band, as wide as the look allows.
    QWidget *contentColumn() const { return m_column; }
    // Puts band at the top of the content, over the full width, and returns the column centred in it.
    QWidget *setBand(QWidget *band);
    // Puts the filled content into the scroll area and starts pull to refresh; called once the
    // band and the column are filled, so the content is first laid out whole.
    void placeContent();
    // The bar laid over the top of the page, as wide as the content column.
    void setPinnedBar(QWidget *bar);
    // The title whose top decides whether the pinned bar shows.
    void setPinnedTitle(QWidget *title);
    void updatePinnedHeaderVisibility();
    // Calls scrolledNearEnd when the scroll stands within the look's distance of its end.
    void checkNearEnd();

    // Hooks. The pinned bar is to show or hide.
    virtual void pinnedChanged(bool pinned) { Q_UNUSED(pinned); }
    // The scroll came within the look's distance of its end.
    virtual void scrolledNearEnd() {}
    // A pull asked for fresh content: by default refreshContent runs and the indicator spins
    // until its task ends. A page that stops the indicator itself answers here instead.
    virtual void pulled();
    virtual QCoro::Task<> refreshContent() { co_return; }
    // The page was first shown and still stands one turn of the event loop later.
    virtual void firstExposed() {}
    // The frame laid out its layers; a page lays its own ones above them.
    virtual void layoutOverlays() {}
    // Esc or a back button: the page leaves its navigator.
    virtual void closePage();

    void layoutColumns();
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Look m_look;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_outer;
    QWidget *m_column;
    PullToRefresh *m_pull = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_title = nullptr;
    FloatingMiniPlayerPlace m_miniPlayer{this};
    bool m_pinned = false;
    bool m_exposed = false;
};
