#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_grid_model.h"

#include <QtWidgets/QListView>

// The two-column grid laid out inside a page's scrolling list: it is as high as its rows and
// leaves the wheel to the list. Enter or a click opens the current card.
class AppleMusicGridView : public QListView {
    Q_OBJECT
public:
    AppleMusicGridView(AppleMusicGridLook look, QWidget *parent = nullptr);

    AppleMusicGridModel *gridModel() const { return m_model; }
    AppleMusicGridCells *gridCells() const { return m_cells; }
    void setItems(const QList<AppleMusicItem> &items);
    void appendItems(const QList<AppleMusicItem> &items);
    int rowsShown() const;
    // Where a card's square lies, in the view's coordinates.
    QRect cardRect(int row) const;
    QSize sizeHint() const override;
    QModelIndex indexAt(const QPoint &point) const override;
    QSize minimumSizeHint() const override { return QSize(0, 0); }
    void doItemsLayout() override;

Q_SIGNALS:
    void itemActivated(const AppleMusicItem &item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fitHeight();
    AppleMusicGridModel *m_model;
    AppleMusicGridCells *m_cells;
    // The first row of the pages added since the last layout, or -1 when the layout must paint
    // everything (a reset, a new width).
    int m_appendedFrom = -1;
};
