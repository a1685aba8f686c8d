#pragma once

#include "presentation/screens/music_screen/music_screen_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class DeviceSettingsProvider;
class MarqueeLabel;
class MdnsDeviceProvider;
class MusicProvider;

// The rows of the now-playing page. Each listens for itself and repaints only when what it shows
// changed, so the progress notifications ten times a second repaint the progress row alone.

// A round-hit icon button of the player: the asset tinted white at an opacity, a soft circle
// under the pointer and while pressed. Disabled, it keeps its place and does nothing.
class PlayerIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PlayerIconButton(const QString &asset, QWidget *parent = nullptr);
    void setAsset(const QString &asset);
    QString asset() const { return m_asset; }
    void setIconOpacity(double opacity);
    double iconOpacity() const { return m_opacity; }
    void setIconSize(double size);
    // The play button: a filled circle behind the icon.
    void setFilledCircle(QColor fill) { m_fill = fill; update(); }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    double m_opacity = 1.0;
    double m_iconSize = 28;
    QColor m_fill;
    int m_paints = 0;
};

// The app bar's source icon: 22 high, the source's own picture or a letter mark for an app.
class MusicSourceIconView : public QWidget {
    Q_OBJECT
public:
    explicit MusicSourceIconView(QWidget *parent = nullptr);
    void setSource(MusicSourceType type, const std::optional<QString> &package);
    MusicSourceType type() const { return m_type; }
    std::optional<QString> package() const { return m_package; }
    QString asset() const { return MusicScreenRules::sourceIconAsset(m_type, m_package); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MusicSourceType m_type = MusicSourceType::local;
    std::optional<QString> m_package;
};

// Title row (marquee, favourite, more), artist line and the audio-parameter row.
class SongInfoView : public QWidget {
    Q_OBJECT
public:
    SongInfoView(QWidget *parent = nullptr);
    void bind(MusicProvider *music, DeviceSettingsProvider *settings);
    void setScale(double s);

    // What the block shows, recomputed on every notification.
    struct Content {
        bool nothing = true;
        QString title;
        QString artist;
        bool favorite = false;
        bool favoriteAllowed = false;
        bool moreShown = true;
        bool moreEnabled = false;
        std::optional<MusicScreenRules::QualityIcon> qualityIcon;
        std::optional<QString> label;
        bool labelGold = false;
        bool labelPlain = false;
        QStringList badges;
        bool cdChip = false;
        bool audition = false;
        bool operator==(const Content &) const = default;
    };
    const Content &content() const { return m_content; }
    Content compute() const;
    int paintCount() const { return m_paints; }
    MarqueeLabel *titleLabel() const { return m_title; }

Q_SIGNALS:
    void favoriteClicked();
    void moreClicked();
    void cdChipClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();
    void relayout();
    QRect cdChipRect() const;

    QPointer<MusicProvider> m_music;
    QPointer<DeviceSettingsProvider> m_settings;
    MarqueeLabel *m_title;
    PlayerIconButton *m_favorite;
    PlayerIconButton *m_more;
    Content m_content;
    double m_s = 1;
    int m_paints = 0;
};

// The progress bar and its two times. Drags move the shown position; the end of a drag seeks.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    ProgressView(QWidget *parent = nullptr);
    void bind(MusicProvider *music);
    void setMetrics(double s, double hitHeight);
    void setSeekEnabled(bool enabled);
    bool isDragging() const { return m_dragging; }
    int paintCount() const { return m_paints; }
    QRect trackRect() const;
    // The slider value (0..100) at a point.
    double valueAt(double x) const;

Q_SIGNALS:
    // The end of a drag at slider value v (0..100).
    void seekRequested(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void dragTo(double x);
    // The provider's progress ticks redraw the bar while it shows; hidden, it leaves them to rest.
    void listenToTicks(bool listen);

    QPointer<MusicProvider> m_music;
    QMetaObject::Connection m_ticks;
    double m_s = 1;
    double m_hit = 39;
    bool m_seekEnabled = false;
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_hover = false;
    double m_dragValue = 0;
    int m_paints = 0;
};

// Play mode, previous, play/pause, next and queue, rebuilt only when the button state changes.
class TransportRow : public QWidget {
    Q_OBJECT
public:
    TransportRow(QWidget *parent = nullptr);
    void bind(MusicProvider *music, MdnsDeviceProvider *connection);
    void setMetrics(double s, double innerPadding);
    const MusicScreenRules::ControlButtonState &state() const { return m_state; }
    const MusicScreenRules::ControlEnablement &enablement() const { return m_enablement; }
    static MusicScreenRules::ControlButtonState stateOf(const MusicProvider &music, const MdnsDeviceProvider *connection);
    PlayerIconButton *playModeButton() const { return m_playMode; }
    PlayerIconButton *previousButton() const { return m_previous; }
    PlayerIconButton *playPauseButton() const { return m_playPause; }
    PlayerIconButton *nextButton() const { return m_next; }
    PlayerIconButton *queueButton() const { return m_queue; }
    int paintCount() const;

Q_SIGNALS:
    void playModeClicked(bool appleMusic, bool cloudMusic, bool kugouHifi);
    void previousClicked();
    void playPauseClicked();
    void nextClicked();
    void queueClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void relayout();

    QPointer<MusicProvider> m_music;
    QPointer<MdnsDeviceProvider> m_connection;
    MusicScreenRules::ControlButtonState m_state;
    MusicScreenRules::ControlEnablement m_enablement;
    int m_shownMode = -1;
    bool m_initialised = false;
    double m_s = 1;
    double m_inner = 0;
    PlayerIconButton *m_playMode;
    PlayerIconButton *m_previous;
    PlayerIconButton *m_playPause;
    PlayerIconButton *m_next;
    PlayerIconButton *m_queue;
};

// Sound optimisation, the output route and the encyclopedia. The middle icon shows the device's
// current output (the generic volume icon for an output without a picture, nothing before the
// first report) and opens the audio input/output sheet.
class RouteIconsRow : public QWidget {
    Q_OBJECT
public:
    RouteIconsRow(QWidget *parent = nullptr);
    void setScale(double s);
    // The current output's picture (none for an output without one) and whether any is known.
    void setOutput(const std::optional<QString> &asset, bool outputKnown);
    PlayerIconButton *encyclopediaButton() const { return m_encyclopedia; }
    PlayerIconButton *soundOptimizationButton() const { return m_sound; }
    QAbstractButton *outputButton() const { return m_output; }
    // What the middle icon draws: the route picture, the generic volume icon, or an empty square.
    QString outputShown() const;

Q_SIGNALS:
    void encyclopediaClicked();
    void soundOptimizationClicked();
    void outputClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_s = 1;
    PlayerIconButton *m_sound;
    QAbstractButton *m_output;
    PlayerIconButton *m_encyclopedia;
};
