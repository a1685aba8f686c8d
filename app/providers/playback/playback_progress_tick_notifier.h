#pragma once

#include <QtCore/QMetaMethod>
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
    // Whether anything shows the ticks; without a listener the provider lets them rest.
    bool hasListeners() const { return isSignalConnected(QMetaMethod::fromSignal(&PlaybackProgressTickNotifier::valueChanged)); }

Q_SIGNALS:
    void valueChanged(int value);
    void listenerAdded();

protected:
    void connectNotify(const QMetaMethod &signal) override
    {
        if (signal == QMetaMethod::fromSignal(&PlaybackProgressTickNotifier::valueChanged))
            Q_EMIT listenerAdded();
    }

private:
    int m_value = 0;
};
