#pragma once

#include <QtCore/QElapsedTimer>
#include <array>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

class QPainter;
class QTimer;

// The two marks a streaming page lays over the cover of the song the player plays or prepares:
// three equaliser bars hopping through four frames, and a ring with a fading tail that turns.
namespace PlayingMarks {

inline constexpr int barsCycleMs = 640;
inline constexpr int ringCycleMs = 900;

// The frame of the bars at a cycle position in 0..1: the whole part of value x 4, modulo 4.
int frameForValue(double value);
// The bar heights of a frame on the 12-unit grid.
std::array<int, 3> barHeights(int frame);
// The bars of a frame on a 12-unit grid centred on the shorter side; nothing for an empty size.
void paintBars(QPainter &painter, const QSizeF &size, const QColor &color, int frame);
// The ring inside the box inset by 2, from transparent at 12 o'clock to full colour once round.
void paintRing(QPainter &painter, const QSizeF &size, const QColor &color);

} // namespace PlayingMarks

// The one clock behind every mark: a single timer that runs while some mark is shown. Tests
// stop the wall clock and move it by hand.
class PlayingMarkDriver : public QObject {
    Q_OBJECT
public:
    static PlayingMarkDriver &instance();
    qint64 nowMs() const;
    void attach(QObject *mark);
    void detach(QObject *mark);
    bool isRunning() const;

    void setManualClockForTesting(bool manual);
    void advanceForTesting(qint64 ms);

Q_SIGNALS:
    void ticked(qint64 nowMs);

private:
    PlayingMarkDriver();
    void updateTimer();
    QTimer *m_timer;
    QElapsedTimer m_clock;
    QSet<QObject *> m_marks;
    bool m_manual = false;
    qint64 m_manualNow = 0;
};

// The equaliser bars: a repaint only when the frame changes.
class PlayingBarsIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PlayingBarsIndicator(const QColor &color, QWidget *parent = nullptr);
    ~PlayingBarsIndicator() override;
    void setColor(const QColor &color);
    int frame() const { return m_frame; }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onTick(qint64 nowMs);
    QColor m_color;
    int m_frame = 0;
    int m_paints = 0;
};

// The preparing ring: drawn once into a picture, then only turned (one turn per 900 ms).
class PreparingRingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PreparingRingIndicator(const QColor &color, QWidget *parent = nullptr);
    ~PreparingRingIndicator() override;
    void setColor(const QColor &color);
    // How often the ring itself was drawn (not turned).
    int ringDraws() const { return m_ringDraws; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QImage m_ring;
    double m_angle = 0;
    int m_ringDraws = 0;
};
