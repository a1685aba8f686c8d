#pragma once

#include "data/models/lyric_model.h"
#include "kit/theme/player_palette.h"
#include "kit/widgets/common/painted_list_delegate.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QImage>
#include <QtWidgets/QListView>

#include <functional>

class QVariantAnimation;

// The lyric lines with a spacer row before the first and after the last, so that a scroll offset
// of i line heights puts line i at the centre of the view.
class LyricsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SpacerRole = Qt::UserRole + 1, LineIndexRole };
    using QAbstractListModel::QAbstractListModel;
    void setLines(const QList<LyricLine> &lines);
    int lineCount() const { return int(m_lines.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<LyricLine> m_lines;
};

class LyricsListView;

// Paints one lyric row: the text centred in at most two lines, its size and colour between the
// normal and the highlighted style by the row's highlight progress.
class LyricsLineDelegate : public PaintedListDelegate {
    Q_OBJECT
public:
    explicit LyricsLineDelegate(LyricsListView *view);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void paintRow(QPainter &painter, const RowPaintContext &context, const QModelIndex &index) const override;

private:
    LyricsListView *m_view;
};

// The lyric list: fixed line height, clamped drags and wheel steps that the page turns into a
// preview, a soft band behind the centre line and a fade at both edges.
class LyricsListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kStyleAnimationMs = 220;

    explicit LyricsListView(QWidget *parent = nullptr);
    LyricsListModel *lyricsModel() const { return m_model; }

    void setMetrics(double scale, double bandWidth);
    double lineHeight() const { return 50 * m_scale; }
    double scale() const { return m_scale; }
    double spacerHeight() const;
    void setPalette(const PlayerPalette &palette);
    const PlayerPalette &playerPalette() const { return m_palette; }
    // The line drawn in the highlighted style (-1 for none); the change animates.
    void setHighlightedLine(int line);
    double highlightProgress(int line) const;

    int offset() const;
    void setOffset(double offset);
    int maxOffset() const;
    int paintCount() const { return m_paints; }

    // The user's input, reported to the page.
    std::function<void()> onDragStart;
    std::function<void()> onDragUpdate;
    std::function<void()> onRelease;  // a release or cancel of a press on the list
    std::function<void()> onTap;      // a press that never moved past the drag distance
    std::function<void()> onWheelStep;
    std::function<bool()> allowsPreview;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LyricsListModel *m_model;
    PlayerPalette m_palette;
    double m_scale = 1;
    double m_bandWidth = 300;
    int m_highlight = -1;
    int m_previousHighlight = -1;
    QVariantAnimation *m_styleAnimation;
    double m_styleProgress = 1;
    bool m_pressed = false;
    bool m_dragging = false;
    double m_pressY = 0;
    double m_pressOffset = 0;
    int m_paints = 0;
    QImage m_layer;
};
