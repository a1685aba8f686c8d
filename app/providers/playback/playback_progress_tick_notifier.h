#pragma once

#include <QtCore/QObject>

// A counter raised on every progress tick. The progress bar listens to it instead of to the
// whole playback state, so ten redraws a second rebuild nothing else.
class PlaybackProgressTickNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int value() const { return m_value; }
    void increment()
    {
        ++m_value;
        Q_EMIT valueChanged(m_value);
    }

Q_SIGNALS:
    void valueChanged(int value);

private:
    int m_value = 0;
};
