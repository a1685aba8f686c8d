#pragma once

#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include <QtCore/QList>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

class KugouMusicCategoryCard;
class PullToRefresh;
class StateView;

// The category library tab: a two-column grid of the categories of the page's home state (the
// spacing widens from a 700 px column); a card opens its category page.
class KugouCategoryLibraryTab : public QScrollArea {
    Q_OBJECT
public:
    explicit KugouCategoryLibraryTab(KugouMusicHomeProvider *home, QWidget *parent = nullptr);

    enum class State { loading, error, content, empty };
    State state() const;
    // 12 between cells, 20 from a 700 px column.
    static int spacingFor(int columnWidth) { return columnWidth >= 700 ? 20 : 12; }
    int spacing() const { return m_spacing; }
    QList<KugouMusicCategoryCard *> cards() const { return m_cards; }
    StateView *statusView() const { return m_status; }
    void _openCategory(const KugouCategoryItem &category);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layoutGrid();
    KugouMusicHomeProvider *m_home;
    QWidget *m_content;
    StateView *m_status;
    QWidget *m_grid;
    QList<KugouMusicCategoryCard *> m_cards;
    PullToRefresh *m_pull;
    int m_spacing = 12;
};
