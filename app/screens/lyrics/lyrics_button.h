#pragma once

#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <functional>

// A painted button of the lyrics view and its sheets: hover and pressed states behind whatever
// the painter draws, and its own clicks (they never reach the page behind it).
class LyricsButton : public QAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter &, LyricsButton *)>;
    explicit LyricsButton(Painter painter, QWidget *parent = nullptr);
    // Round hover shape for icon buttons; rows use a rounded rectangle.
    void setRound(bool round) { m_round = round; }
    void setContentOpacity(double opacity);
    double contentOpacity() const { return m_opacity; }
    QSize sizeHint() const override { return minimumSize().expandedTo(QSize(24, 24)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Painter m_painter;
    bool m_round = true;
    double m_opacity = 1;
};

// A small spinning arc that turns only while shown: the loading and busy marks of the lyrics view.
// The arc sits inset from the edges; its pen grows with the mark's width.
class LyricsSpinner : public QWidget {
public:
    LyricsSpinner(QColor color, QWidget *parent, int inset = 3);
    void setColor(QColor color);

protected:
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_inset;
    QTimer m_timer;
    int m_angle = 0;
};
