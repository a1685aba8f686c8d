#pragma once

#include "core/platform/connectivity_plugin.h"
#include "core/utils/error_text.h"

#include <QtCore/QString>

// Log lines are put together outside coroutine bodies: GCC 12 has miscompiled string
// concatenation inside them.
namespace rootlog {
QString join(const QString &a, const QString &b);
QString join(const QString &a, const QString &b, const QString &c);
QString join(const QString &a, const QString &b, const QString &c, const QString &d);
} // namespace rootlog

class QTimer;
// Stops a timer and lets it go; the pointer is null after.
void dropTimer(QTimer *&timer);

// The connectivity plug-in takes one listener; the connection manager and the root both follow it.
class ConnectivityFanOut : public ConnectivityPlugin {
public:
    explicit ConnectivityFanOut(ConnectivityPlugin *inner)
        : m_inner(inner)
    {
        m_inner->setListener([this](const QList<ConnectivityKind> &kinds) {
            const Listener first = m_first;
            const Listener second = m_second;
            if (first)
                first(kinds);
            if (second)
                second(kinds);
        });
    }
    ~ConnectivityFanOut() override { m_inner->setListener({}); }
    bool isAvailable() const override { return m_inner->isAvailable(); }
    QList<ConnectivityKind> current() const override { return m_inner->current(); }
    // The connection manager's listener.
    void setListener(Listener listener) override { m_first = std::move(listener); }
    // The root's listener.
    void setRootListener(Listener listener) { m_second = std::move(listener); }

private:
    ConnectivityPlugin *m_inner;
    Listener m_first;
    Listener m_second;
};

