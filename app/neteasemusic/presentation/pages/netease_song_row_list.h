#pragma once

#include "neteasemusic/presentation/pages/netease_painted_rows.h"
#include "neteasemusic/presentation/pages/netease_song_row_model.h"

#include <QtGui/QColor>
#include <QtWidgets/QLabel>

class NetEaseCoverLoader;
struct TrackRowLook;

// The measures and colours of a song row.
struct NetEaseSongRowLook {
    int height = 48;
    int cover = 48;
    double coverRadius = 8;
    int titlePixels = 16;
    QColor idleTitle = QColor::fromRgba(0xFFF4F6F8);
    QColor activeTitle = QColor::fromRgba(0xFFE5484D);
    int moreSize = 22;
};

// Song rows painted in one widget, none a widget of its own: the list takes the focus (Tab, the
// arrows and Tab again move between its rows, Enter or Space plays the keyboard's row, the menu
// key opens its sheet). A row's cover starts loading when the row is first painted, as the row
// widgets' covers did. The list is as tall as its rows with their gaps.
class NetEaseSongRowList : public NetEasePaintedRows {
    Q_OBJECT
public:
    using Song = NetEaseSongRowModel::Song;
    NetEaseSongRowList(const NetEaseSongRowLook &look, int spacing, QWidget *parent = nullptr);

    NetEaseSongRowModel *model() const { return m_model; }
    void setSongs(const QList<Song> &songs);
    int count() const { return m_model->rowCount(); }
    QRect rowRect(int row) const override;
    QRect moreRect(int row) const override;
    int rowAt(const QPoint &pos) const override;
    void setFocusedRow(int row);
    // The row's cover loader, made when the row's cover was first painted (none before).
    const NetEaseCoverLoader *coverLoader(int row) const;
    QRect coverRect(int row) const;
    // The rows' look for the kit's row painter.
    TrackRowLook rowLook() const;
    void refreshMarks() override;

protected:
    bool hasMovingMarks() const override;
    void repaintMarks(bool barsMoved) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    QString cutTitle(int row) const override;

private:
    void startCover(int row);

    NetEaseSongRowLook m_look;
    int m_spacing;
    NetEaseSongRowModel *m_model;
    QList<NetEaseCoverLoader *> m_covers;
    // The "VIP" badge as its label draws it, made when a row first shows one.
    QLabel *m_vip = nullptr;
};
