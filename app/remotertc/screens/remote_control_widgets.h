#pragma once

#include "remotertc/models/remote_screen_quality.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class RemoteControlScreen;
class QLabel;

namespace remotescreen {

// The remote screen's colours by theme: black page, white text (blue and dark) or the reverse.
struct RemotePalette {
    bool white = false;
    QColor background, text, secondary, panelSurface, panelBorder, buttonBackground, activeButton;
    static RemotePalette of(const QWidget *context);
};

QColor qualityColor(RemoteScreenQualityLevel level, const RemotePalette &palette);
int litDots(RemoteScreenQualityLevel level);
// The waiting dots: dot i is lit while |3t - i| < 0.5 for t in 0..1 over 900 ms.
bool waitingDotLit(double t, int i);
// The snapshot's tooltip, each of its parts in the user's language.
QString localizedTooltip(const RemoteScreenQualitySnapshot &snapshot);

// A round panel button: an icon tinted with the text colour, dimmed to 35 % when disabled.
class CompactControlButton : public QAbstractButton {
    Q_OBJECT
public:
    CompactControlButton(QString asset, QString label, QWidget *parent = nullptr);
    void setButtonSize(double size);
    void setLabel(const QString &label) { m_label = label; }
    void setActive(bool active);
    void setPaletteFrom(const RemotePalette &palette);
    QString label() const { return m_label; }
    double buttonSize() const { return m_size; }
    bool event(QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_asset;
    QString m_label;
    double m_size = 30;
    bool m_active = false;
    double m_opacity = 1;
    QTimer m_fade;
    RemotePalette m_palette;
};

// The quality indicator: the screen icon over three dots (or the waiting dots).
class StatusIndicator : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusIndicator(QWidget *parent = nullptr);
    void setSnapshot(const RemoteScreenQualitySnapshot &snapshot, const RemotePalette &palette);
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RemoteScreenQualitySnapshot m_snapshot;
    RemotePalette m_palette;
    QTimer m_waiting;
    QElapsedTimer m_clock;
    int m_paints = 0;
};

// The expanded panel on the right edge.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(RemoteControlScreen *screen);
    void refresh();
    void setPanelWidth(double width);

    StatusIndicator *status = nullptr;
    CompactControlButton *back = nullptr;
    CompactControlButton *volume = nullptr;
    CompactControlButton *menu = nullptr;
    CompactControlButton *stop = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RemoteControlScreen *m_screen;
    double m_width = 60;
    std::optional<bool> m_paintedWhite;
};

// The folded panel: a 56 px round button that opens the panel and can be dragged.
class MinimizedPanelButton : public QWidget {
    Q_OBJECT
public:
    explicit MinimizedPanelButton(RemoteControlScreen *screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RemoteControlScreen *m_screen;
    QPointF m_grab;
    QPointF m_pressGlobal;
    bool m_dragging = false;
};

// The volume column: plus, the 42 x 173 track, minus.
class VolumeControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 76;
    static constexpr int kHeight = 265;
    explicit VolumeControl(RemoteControlScreen *screen);
    QRectF trackHitArea() const; // 76 x 173 under the plus button
    QAbstractButton *plus = nullptr;
    QAbstractButton *minus = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    RemoteControlScreen *m_screen;
};

// The main area's non-video phases: connecting, error with Retry, waiting for the picture.
class StatusView : public QWidget {
    Q_OBJECT
public:
    explicit StatusView(RemoteControlScreen *screen);
    enum class Phase { connecting, error, waiting };
    void show(Phase phase, const QString &text, const QString &detail, const RemotePalette &palette);
    Phase phase() const { return m_phase; }
    QAbstractButton *retry = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Phase m_phase = Phase::connecting;
    QLabel *m_text = nullptr;
    QLabel *m_detail = nullptr;
    QWidget *m_spinner = nullptr;
    RemotePalette m_palette;
};

} // namespace remotescreen
