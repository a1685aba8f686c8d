#pragma once

#include "remotertc/screens/remote_palette.h"

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QLabel;
class RemoteControlScreen;

namespace remotescreen {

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
