#pragma once

#include <QtWidgets/QWidget>

class QTimer;
class QVariantAnimation;

// One line of text that scrolls sideways in an endless loop when it is wider than the label, and
// stands still (cut with an ellipsis) otherwise. Each pass waits, then moves the strip of
// text + gap + text by one text width plus the gap at 1 px per 30 ms and jumps back, so the
// second copy lands where the first began. The width is measured again only when the text changes.
// Plain text only (song and device names come from outside).
class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 50;
    static constexpr int kMsPerPixel = 30;
    static constexpr int kDefaultPauseMs = 2000;

    explicit MarqueeLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    // The pause before each pass (the now-playing title waits 2 s, the remote's 1 s).
    void setPauseMs(int ms) { m_pauseMs = ms; }
    int pauseMs() const { return m_pauseMs; }
    // Where a title that fits stands (leading edge unless told otherwise). Left and right mean
    // the leading and trailing ends, mirrored right to left, unless Qt::AlignAbsolute is given.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return m_alignment; }

    // The title is wider than its place and the label is shown.
    bool isScrolling() const;
    // A pass is moving the strip.
    bool isPassRunning() const;
    bool isWaitingForPass() const;
    double offset() const { return m_offset; }
    int passDurationMs() const;
    int measuredTextWidth() const { return m_textWidth; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _calculateWidthAndStartScrolling();
    void _startScrolling();
    // The strip is on screen: jumps and passes run only then.
    bool attached() const { return isVisible(); }

    QString m_text;
    QColor m_color;
    Qt::Alignment m_alignment;
    int m_pauseMs = kDefaultPauseMs;
    int m_textWidth = 0;
    bool m_isScrolling = false;
    bool m_measured = false;
    double m_offset = 0;
    QTimer *m_timer;
    QVariantAnimation *m_animation;
};
