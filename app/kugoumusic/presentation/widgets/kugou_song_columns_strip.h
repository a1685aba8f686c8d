#pragma once

#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_card_row.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

// The hot songs of a singer or a category: columns of three rows side by side, each column a
// little narrower than the strip so that the next one shows at the edge. Rows carry no playing
// mark. A row's index is its position in the whole list.
class KugouSongColumnsStrip : public KugouCardRow {
    Q_OBJECT
public:
    static constexpr int kHeight = 226;
    explicit KugouSongColumnsStrip(QWidget *parent = nullptr);
    // The sizes of the columns for n songs: threes, the last one holding the rest.
    static QList<int> groupSizes(int songCount);
    void setSongs(const QList<KugouSongRowsView::Row> &rows);
    int columnCount() const { return int(m_columns.size()); }
    KugouSongRowsView *column(int index) const { return m_columns.value(index); }

Q_SIGNALS:
    void tapped(int index);
    void moreRequested(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutColumns();
    QWidget *m_inner;
    QList<KugouSongRowsView *> m_columns;
};
