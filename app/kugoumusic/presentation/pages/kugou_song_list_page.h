#pragma once

#include "kit/widgets/common/service_failure_route.h"
#include "kit/widgets/music/streaming_detail_page.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class KugouListPageFrame;
class KugouSongRowsView;
class MusicProvider;

// A Kugou page of one full song list (a singer's songs, a category's hot songs): the list frame
// with its title bar, the rows, pull to refresh and the next pages as the list nears its end, and
// the mini player over its bottom.
class KugouSongListPage : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    KugouListPageFrame *frame() const { return m_frame; }
    KugouSongRowsView *rows() const { return m_rows; }
    bool isLoading() const { return m_paging.loading(); }
    bool isLoadingMore() const { return m_paging.loadingMore(); }
    bool hasMore() const { return m_paging.hasMore(); }
    int nextPage() const { return m_paging.nextPage(); }
    std::optional<QString> failureText() const { return m_paging.failure(); }

    // A failed load: its text in the status view, with the retry.
    void showLoadFailure(const ServiceFailure &failure) override;

protected:
    // logTag names the page in its log lines ("[KugouSingerSongs]").
    KugouSongListPage(bool withSort, const QString &logTag, QWidget *parent);
    // The first page (refresh) or the next one.
    virtual QCoro::Task<> loadPage(bool refresh) = 0;
    // Whether any songs are loaded.
    virtual bool hasSongs() const = 0;
    // The frame shows the paging's state over the songs loaded.
    void refreshView();
    MusicProvider *music() const;
    void showHint(const QString &text);
    void closePage();

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    KugouListPageFrame *m_frame;
    KugouSongRowsView *m_rows;
    TrackListPaging m_paging;

private:
    FloatingMiniPlayerPlace m_miniPlayer{this};
};
