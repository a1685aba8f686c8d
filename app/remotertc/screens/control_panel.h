#pragma once

#include "remotertc/screens/compact_control_button.h"
#include "remotertc/screens/status_indicator.h"

#include <QtWidgets/QWidget>

#include <optional>

class RemoteControlScreen;

namespace remotescreen {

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
    std::optional<bool> m_paintedWhite;
};

} // namespace remotescreen
