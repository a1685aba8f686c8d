#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <optional>

// The waves spreading from one or two sources over the speakers on the channel-mode screen.
class AudioDetectionVisual : public QWidget {
    Q_OBJECT
public:
    explicit AudioDetectionVisual(bool combined, QWidget *parent = nullptr);
    // Another mode restarts the waves from the beginning.
    void setCombined(bool combined);
    // Seconds since the waves started; under reduced motion fixed at 1.6.
    double timeSeconds() const;
    bool reducedMotion() const { return m_reduced; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_combined;
    bool m_reduced = false;
    std::optional<double> m_seek;
    QElapsedTimer m_clock;
    QTimer m_frame;
};
