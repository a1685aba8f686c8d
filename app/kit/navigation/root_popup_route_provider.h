#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class NavigatorObserver;
class Route;

// Counts the dialogs, sheets and menus open on the root navigator, so the shell can take its
// bottom chrome away while one is open, and logs every change of the root stack.
class RootPopupRouteProvider : public QObject {
    Q_OBJECT
public:
    explicit RootPopupRouteProvider(QObject *parent = nullptr);
    ~RootPopupRouteProvider() override;

    int popupDepth() const { return m_popupDepth; }
    // Installed on the root navigator by the root; created on first use.
    NavigatorObserver *observer();

    void _pushPopup();
    void _popPopup();
    static QString _describeRoute(const Route *route);
    static bool _countsAsPopup(const Route *route);

Q_SIGNALS:
    void changed();

private:
    int m_popupDepth = 0;
    std::unique_ptr<NavigatorObserver> m_observer;
};
