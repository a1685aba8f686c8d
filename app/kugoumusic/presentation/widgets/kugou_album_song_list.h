#pragma once

#include "kit/widgets/music/painted_rows.h"
#include "kit/widgets/music/track_list_model.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

class TrackRowDelegate;

// The song rows of the Kugou pages as a track list: what each row shows, by the track list's
// roles. A row's mark is read from the page (its matcher, or its marker) on refreshMarks and kept
// until the next.
class KugouSongRowsModel : public TrackListModel {
    Q_OBJECT
public:
    struct Row {
        QString title;
        QString subtitle;
        QString qualityLabel;
        QString coverUrl;
        QString coverLabel;
        // An album of a list: the small disc half hidden behind its cover, label and no disc on it.
        bool coverStack = false;
        // A search result: its cover's first colour, and a singer's round cover.
        quint32 coverStart = 0;
        bool round = false;
    };

    explicit KugouSongRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRows(const QList<Row> &rows);
    const QList<Row> &rows() const { return m_rows; }
    // Asked for each row on every playback change: whether it plays, or (a marker) its mark.
    void setCurrentMatcher(std::function<bool(int index)> matcher) { m_matcher = std::move(matcher); }
    void setMarker(std::function<TrackMark(int index)> marker) { m_marker = std::move(marker); }
    // Asks the page again; answers whether any row's mark changed (those rows were announced).
    bool refreshMarks();
    TrackMark markAt(int row) const { return m_marks.value(row, TrackMark::none); }
    QSet<int> playingRows() const;
    // The rows with a mark, in order.
    QList<int> markedRows() const;

private:
    QList<Row> m_rows;
    std::function<bool(int)> m_matcher;
    std::function<TrackMark(int)> m_marker;
    QHash<int, TrackMark> m_marks;
};
Q_DECLARE_METATYPE(KugouSongRowsModel::Row)

// The song rows of the Kugou album and playlist pages, painted by the track rows' delegate in
// the service's look (never a widget per row): album rows (62 high) lead with the two-digit
// number, or the gold bars for the playing song; playlist rows lead with a 48 px generated cover,
// with the playing mark laid over it; search results (64 high, 2 apart) show the bars or the
// preparing ring over their covers. The list is as tall as its rows, for the page to scroll. A
// row lights on hover and focus and shows its more button then; a click plays it, the more
// button or a right-click opens its sheet, Enter plays the focused row and Delete asks to remove
// it. Only rows whose playing state changes are repainted.
class KugouSongRowsView : public PaintedRows {
    Q_OBJECT
public:
    enum class Style { album, playlist, result };
    using Row = KugouSongRowsModel::Row;
    static constexpr int kSpacing = 10;

    explicit KugouSongRowsView(Style style, QWidget *parent = nullptr);
    static int rowHeight(Style style) { return style == Style::album ? 62 : style == Style::result ? 64 : 60; }
    static int spacing(Style style) { return style == Style::result ? 2 : kSpacing; }

    KugouSongRowsModel *model() const { return m_model; }
    void setRows(const QList<Row> &rows);
    int rowCount() const { return m_model->rowCount(); }
    QRect rowRect(int index) const override;
    // Asked for each row on every playback change.
    void setCurrentMatcher(std::function<bool(int index)> matcher) { m_model->setCurrentMatcher(std::move(matcher)); }
    void setMarker(std::function<TrackMark(int index)> marker) { m_model->setMarker(std::move(marker)); }
    void refreshPlaying();
    // Rows that only open something: no more button, a right-click does nothing.
    void setShowsMore(bool shows);
    QSet<int> playingRows() const { return m_model->playingRows(); }
    void setFocusedRow(int index) { moveFocus(index); }
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(int index);
    void moreRequested(int index);
    void deleteRequested(int index);

protected:
    void tapRow(int row) override { Q_EMIT tapped(row); }
    void askMenu(int row) override { Q_EMIT moreRequested(row); }
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int rowAt(const QPoint &pos) const override;
    QRect moreRect(int index) const override;
    void placeMark();
    void placeResultMarks();
    Style m_style;
    KugouSongRowsModel *m_model;
    TrackRowDelegate *m_delegate;
    QWidget *m_mark = nullptr;
    // A result list's marks over the covers of the marked rows.
    QList<QWidget *> m_resultMarks;
};
