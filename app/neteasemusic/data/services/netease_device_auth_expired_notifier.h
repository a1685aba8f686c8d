#pragma once

#include <QtCore/QObject>

// True while the cloud-music sign-in on the device is needed again. Process-wide; the music page
// follows it.
class NetEaseDeviceAuthExpiredNotifier : public QObject {
    Q_OBJECT
public:
    bool value() const { return m_value; }
    void setValue(bool value)
    {
        if (m_value == value)
            return;
        m_value = value;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    bool m_value = false;
};
