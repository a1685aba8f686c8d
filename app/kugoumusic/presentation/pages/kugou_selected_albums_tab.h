/*
 * Declares the scrolling tab of curated albums, which works from the KugouMusicHomeProvider given
 * to its constructor. Overriding resizeEvent and scrollContentsBy gives it a hook on size changes
 * and on scroll steps, the two events that can move the grid against the pinned bar. User actions
 * that may wait are coroutines, while the const getters expose the tab's widgets and its last
 * hint.
 */
#pragma once

#include "kugoumusic/presentation/pages/kugou_album_filter_bar.h"
#include "kugoumusic/presentation/pages/kugou_selected_album_grid_item.h"
#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

class StateView;
class PullToRefresh;
class QGraphicsOpacityEffect;
class QVariantAnimation;
class QVBoxLayout;

// The curated-albums tab: the curated row of the recommendation, the filter bar (pinned once the
// grid scrolls under it) and the curated albums in two columns, 20 more each time the end comes
// within 240 px.
class KugouSelectedAlbumsTab : public QScrollArea {
    Q_OBJECT
public:
    explicit KugouSelectedAlbumsTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    enum class State { loading, error, empty, content };
    State state() const;
    KugouAlbumFilterBar *filterBar() const { return m_bar; }
    KugouAlbumFilterBar *pinnedBar() const { return m_pinned; }
    QWidget *curatedRow() const { return m_row; }
    QList<KugouSelectedAlbumGridItem *> gridItems() const { return m_items; }
    QWidget *emptyBlock() const { return m_emptyBlock; }
    StateView *statusView() const { return m_status; }
    QString lastHint() const { return m_lastHint; }

    QCoro::Task<> _showFilterSheet();
    // The item is taken by value because a coroutine can suspend after the caller's object is
    // gone; _openAlbumDetail returns no task and can take a reference.
    QCoro::Task<> _playAlbum(KugouCollectionItem item);
    void _openAlbumDetail(const KugouCollectionItem &item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuild();
    void layoutGrid();
    void updatePinned();
    void hint(const QString &text);
    KugouMusicHomeProvider *m_home;
    QWidget *m_content;
    StateView *m_status;
    QWidget *m_sections;
    // Null until a row is built, so curatedRow() can return null. The pointers declared without an
    // initialiser must be set by the constructor before anything reads them.
    QWidget *m_row = nullptr;
    QVBoxLayout *m_rowLine = nullptr;
    KugouAlbumFilterBar *m_bar;
    QWidget *m_grid;
    QWidget *m_emptyBlock;
    QWidget *m_moreSpinner;
    QList<KugouSelectedAlbumGridItem *> m_items;
    QList<QString> m_rowIds;
    KugouAlbumFilterBar *m_pinned;
    QGraphicsOpacityEffect *m_pinnedOpacity;
    QVariantAnimation *m_pinnedFade;
    bool m_pinnedShown = false;
    PullToRefresh *m_pull;
    QString m_lastHint;
};
