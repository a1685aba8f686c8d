/*
 * Declares a row of five icon buttons together with the two values it is described by, a
 * ControlButtonState and a ControlEnablement. stateOf() is static and gets both of its sources as
 * arguments, so a state can be worked out without any row. Button presses leave as signals, and
 * both providers are watched through QPointer, not owned.
 */
#pragma once

#include "screens/music_screen/control_button_state.h"
#include "screens/music_screen/music_screen_rules.h"
#include "screens/music_screen/player_icon_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class MdnsDeviceProvider;
class MusicProvider;

// Play mode, previous, play/pause, next and queue, rebuilt only when the button state changes.
class TransportRow : public QWidget {
    Q_OBJECT
public:
    TransportRow(QWidget *parent = nullptr);
    void bind(MusicProvider *music, MdnsDeviceProvider *connection);
    void setMetrics(double s, double innerPadding);
    // A reference to the stored member, so a caller that wants to compare states over time has to
    // copy it first.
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
    // The three flags travel with the click, so a receiver can pick its reaction without asking
    // the row for its state.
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
