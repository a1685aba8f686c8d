#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class KugouPlayingCoverOverlay;
class KugouPlayingEqIndicator;

// The song rows of the Kugou album and playlist pages, painted by one widget (never a widget per
// row): album rows (62 high) lead with the two-digit number, or the gold bars for the playing
// song; playlist rows lead with a 48 px generated cover, with the playing mark laid over it. A
// row lights on hover and focus and shows its more button then; a click plays it, the more
// button or a right-click opens its sheet, Enter plays the focused row and Delete asks to remove
// it. Only rows whose playing state changes are repainted.
class KugouSongRowsView : public QWidget {
    Q_OBJECT
public:
    enum class Style { album, playlist };
    struct Row {
        QString title;
        QString subtitle;
        QString qualityLabel;
        QString coverUrl;
        QString coverLabel;
        // An album of a list: the small disc half hidden behind its cover, label and no disc on it.
        bool coverStack = false;
    };
    static constexpr int kSpacing = 10;

    explicit KugouSongRowsView(Style style, QWidget *parent = nullptr);
    static int rowHeight(Style style) { return style == Style::album ? 62 : 60; }
    // "01", "02", …, "10", …, "100".
    static QString positionText(int index);

    void setRows(const QList<Row> &rows);
    int rowCount() const { return int(m_rows.size()); }
    QRect rowRect(int index) const;
    // Asked for each row on every playback change.
    void setCurrentMatcher(std::function<bool(int index)> matcher) { m_matcher = std::move(matcher); }
    void refreshPlaying();
    // Rows that only open something: no more button, a right-click does nothing.
    void setShowsMore(bool shows)
    {
        m_showsMore = shows;
        update();
    }
    QSet<int> playingRows() const { return m_playing; }
    int focusedRow() const { return m_focus; }
    void setFocusedRow(int index);
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped(int index);
    void moreRequested(int index);
    void deleteRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    QRect moreRect(int index) const;
    void placeMark();
    Style m_style;
    QList<Row> m_rows;
    std::function<bool(int)> m_matcher;
    QSet<int> m_playing;
    int m_hover = -1;
    int m_focus = -1;
    bool m_showsMore = true;
    QWidget *m_mark = nullptr;
};
