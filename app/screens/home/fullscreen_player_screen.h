#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class DeviceProvider;
class DeviceSettingsProvider;
class HorizontalVolumeControl;
class MarqueeLabel;
class MdnsDeviceProvider;
class MusicProvider;
class QLabel;
class VolumeSliderSettingsProvider;

// The remote's round direction pad: a disc with four direction zones around a centre square and
// an OK button in the middle. A direction is sent once, on release, for the zone where the
// pointer is lifted; a press that starts in the centre never sends one. A press ends without a
// key when it is cancelled, when the window loses focus or another widget takes the pointer.
class _DirectionalControlPad : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSide = 255;
    static constexpr double kCenterSquare = 146;
    static constexpr double kOkSize = 110;

    explicit _DirectionalControlPad(QWidget *parent = nullptr);

    std::function<void(const QString &direction)> onDirection;
    std::function<void()> onOk;

    // Zones of a point in pad coordinates (a 255 square): "up", "down", "left", "right" or empty.
    static QString _directionFromOffset(const QPointF &point);
    static bool _isInsideOuterCircle(const QPointF &point);
    static bool _isInsideCenter(const QPointF &point);
    static double _startAngleForDirection(const QString &direction);

    const QString &pressedDirection() const { return _pressedDirection; }
    bool hasActivePointer() const { return _activePointer; }

    void _handlePointerDown(const QPointF &point);
    void _handlePointerMove(const QPointF &point);
    void _handlePointerUp(const QPointF &point);
    void _handlePointerCancel();

    QSize sizeHint() const override { return QSize(int(kSide), int(kSide)); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _resetPointerState();
    void _setPressedDirection(const QString &direction);
    bool insideOk(const QPointF &point) const;

    QString _pressedDirection;
    bool _activePointer = false;
    bool _pointerStartedInCenter = false;
    bool m_okPressed = false;
    QPointer<QWidget> m_watchedWindow;
};

// Paints the pad's disc: the radial gradient, the pressed wedge and the rim.
struct _DirectionPadPainter {
    QString pressedDirection;
    void paint(QPainter &painter, const QSizeF &size) const;
};

// "Simple Remote Mode": the whole page is the device's remote control. Connection dot and power
// button, the volume slider, the title and artist, the direction pad with OK, Home and Back,
// previous / play-pause / next and Exit. Every control is one command of the connection manager;
// the page keeps no playback state of its own.
// Keys: the arrows send a direction on release, Enter is OK, Backspace is Back, Home is Home,
// Space plays or pauses, Esc closes the page.
class FullscreenPlayerScreen : public QWidget {
    Q_OBJECT
public:
    struct Providers {
        MusicProvider *music = nullptr;
        MdnsDeviceProvider *connection = nullptr;
        DeviceSettingsProvider *settings = nullptr;
        VolumeSliderSettingsProvider *slider = nullptr;
        DeviceProvider *legacy = nullptr;
    };

    explicit FullscreenPlayerScreen(QWidget *parent = nullptr);
    explicit FullscreenPlayerScreen(Providers providers, QWidget *parent = nullptr);

    static void registerWithPlayerNavigator();

    // ---- For tests.
    _DirectionalControlPad *pad() const { return m_pad; }
    HorizontalVolumeControl *volumeSlider() const { return m_volume; }
    MarqueeLabel *titleLabel() const { return m_title; }
    QString artistText() const;
    bool transportEnabled() const;
    bool statusConnected() const;
    QWidget *button(const QString &key) const;
    const QString &lastMessage() const { return m_lastMessage; }
    QColor lastMessageColor() const { return m_lastMessageColor; }
    QRect columnRect() const;

    void _handleDirectionPress(const QString &direction);
    void _handleLeftSideButtonPress();
    void _handleRightSideButtonPress();
    void _handlePlayPausePress();
    void _handlePowerButtonPress();
    bool _canAdjustVolumeWithToast();
    void _showErrorMessage(const QString &text);
    // Reconnect of the disconnected sheet: a fresh shell on the Device tab replaces the stack.
    void _reconnect();
    // The standby sheet's confirmation.
    QCoro::Task<> _confirmShutdown();

Q_SIGNALS:
    // A command of the page finished (tests wait for it).
    void commandFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void _startUp();
    void relayout();
    void _buildVolumeSlider();
    void _buildSongInfo();
    void _updateStatus();
    void _showPowerDialog();
    void _showDisconnectedDialog();
    void _closePage();
    void showMessage(const QString &text, const QColor &background);
    QCoro::Task<> sendKey(QString direction, int kind);
    QCoro::Task<> skip(bool next);
    QCoro::Task<> playPause();
    QCoro::Task<> _refreshCurrentPlayingViaHttp();
    bool linkUsable() const;
    bool whiteTheme() const;

    Providers m_p;
    bool m_started = false;
    bool _volumeToastShown = false;
    QWidget *m_column;
    QWidget *m_back;
    QWidget *m_dot;
    QLabel *m_status;
    QWidget *m_power;
    HorizontalVolumeControl *m_volume;
    MarqueeLabel *m_title;
    QLabel *m_artist;
    _DirectionalControlPad *m_pad;
    QWidget *m_home;
    QWidget *m_backKey;
    QWidget *m_previous;
    QWidget *m_playPause;
    QWidget *m_next;
    QWidget *m_exit;
    QString m_lastMessage;
    QColor m_lastMessageColor;
};
