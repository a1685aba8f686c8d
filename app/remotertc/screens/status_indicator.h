#pragma once

#include "remotertc/models/remote_screen_quality.h"
#include "remotertc/screens/remote_palette.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>

namespace remotescreen {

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

} // namespace remotescreen
