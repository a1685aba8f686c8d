#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The application lifecycle as the root reacts to it, in the platform's order.
enum class AppLifecycleState { detached = 0, resumed = 1, inactive = 2, hidden = 3, paused = 4 };

inline QString appLifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::detached:
        return QStringLiteral("AppLifecycleState.detached");
    case AppLifecycleState::resumed:
        return QStringLiteral("AppLifecycleState.resumed");
    case AppLifecycleState::inactive:
        return QStringLiteral("AppLifecycleState.inactive");
    case AppLifecycleState::hidden:
        return QStringLiteral("AppLifecycleState.hidden");
    case AppLifecycleState::paused:
        return QStringLiteral("AppLifecycleState.paused");
    }
    return QStringLiteral("AppLifecycleState.unknown");
}

// Where lifecycle changes come from. The desktop turns window events into states (minimised or
// hidden is "hidden", shown or restored is "resumed", quitting is "detached"; focus changes
// nothing). Tests use this class as it is and report states themselves.
class LifecycleSource : public QObject {
    Q_OBJECT
public:
    explicit LifecycleSource(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    AppLifecycleState state() const { return m_state; }

    // Reports a state; a repeat of the current one is not passed on.
    void report(AppLifecycleState state)
    {
        if (state == m_state)
            return;
        m_state = state;
        Q_EMIT stateChanged(state);
    }

Q_SIGNALS:
    void stateChanged(AppLifecycleState state);

private:
    AppLifecycleState m_state = AppLifecycleState::resumed;
};
