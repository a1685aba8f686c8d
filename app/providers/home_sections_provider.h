#pragma once

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

// The Home hub's stored section configuration; initialize() loads it once.
class HomeSectionsProvider : public QObject {
    Q_OBJECT
public:
    explicit HomeSectionsProvider(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    QCoro::Task<> initialize()
    {
        m_initialized = true;
        co_return;
    }
    void dispose() { m_disposed = true; }

    bool isInitialized() const { return m_initialized; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    bool m_initialized = false;
    bool m_disposed = false;
};
