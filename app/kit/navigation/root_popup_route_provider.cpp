/*
 * Turns stack notifications from the root navigator into a count of open popups. The observer logs
 * each change, asks _countsAsPopup about the route and moves the provider's depth up or down,
 * which emits changed. A route's kind and settings stay fixed, so it is judged the same way when
 * it leaves as when it came.
 */
#include "kit/navigation/root_popup_route_provider.h"

#include "kit/navigation/navigator_observer.h"
#include "kit/navigation/popup_route_chrome.h"
#include "kit/navigation/route.h"

#include <QtCore/QDebug>

namespace {

class _RootPopupRouteObserver : public NavigatorObserver {
public:
    explicit _RootPopupRouteObserver(RootPopupRouteProvider *provider)
        : m_provider(provider)
    {
    }

    void didPush(Route *route, Route *previous) override
    {
        log(QStringLiteral("didPush"), route, previous);
        if (RootPopupRouteProvider::_countsAsPopup(route))
            m_provider->_pushPopup();
    }
    void didPop(Route *route, Route *previous) override
    {
        log(QStringLiteral("didPop"), route, previous);
        if (RootPopupRouteProvider::_countsAsPopup(route))
            m_provider->_popPopup();
    }
    void didRemove(Route *route, Route *previous) override
    {
        log(QStringLiteral("didRemove"), route, previous);
        if (RootPopupRouteProvider::_countsAsPopup(route))
            m_provider->_popPopup();
    }
    void didReplace(Route *newRoute, Route *oldRoute) override
    {
        qDebug().noquote() << QStringLiteral("[RootNavigator] didReplace old=") + RootPopupRouteProvider::_describeRoute(oldRoute)
                + QStringLiteral(" new=") + RootPopupRouteProvider::_describeRoute(newRoute);
        // The old route leaves the count before the new one enters. Replacing the only popup with
        // another takes the depth 1, 0, 1 and emits changed twice, so listeners briefly see no
        // popup.
        if (RootPopupRouteProvider::_countsAsPopup(oldRoute))
            m_provider->_popPopup();
        if (RootPopupRouteProvider::_countsAsPopup(newRoute))
            m_provider->_pushPopup();
    }

private:
    static void log(const QString &event, const Route *route, const Route *adjacent)
    {
        qDebug().noquote() << QStringLiteral("[RootNavigator] ") + event + QStringLiteral(" route=")
                + RootPopupRouteProvider::_describeRoute(route) + QStringLiteral(" adjacent=")
                + RootPopupRouteProvider::_describeRoute(adjacent);
    }

    // Not owned: the provider owns this observer, so the pointer holds for the observer's life.
    RootPopupRouteProvider *m_provider;
};

} // namespace

RootPopupRouteProvider::RootPopupRouteProvider(QObject *parent)
    : QObject(parent)
{
}

// Defined here, where NavigatorObserver is a complete type, because the unique_ptr member has to
// delete it.
RootPopupRouteProvider::~RootPopupRouteProvider() = default;

NavigatorObserver *RootPopupRouteProvider::observer()
{
    if (!m_observer)
        m_observer = std::make_unique<_RootPopupRouteObserver>(this);
    return m_observer.get();
}

void RootPopupRouteProvider::_pushPopup()
{
    ++m_popupDepth;
    Q_EMIT changed();
}

void RootPopupRouteProvider::_popPopup()
{
    // A popup pushed before the observer was installed can close without a matching push; the
    // depth then stays at 0 and nothing is emitted.
    if (m_popupDepth <= 0)
        return;
    --m_popupDepth;
    Q_EMIT changed();
}

bool RootPopupRouteProvider::_countsAsPopup(const Route *route)
{
    return route && route->isPopup() && !popupRouteKeepsBottomChrome(route);
}

QString RootPopupRouteProvider::_describeRoute(const Route *route)
{
    if (!route)
        return QStringLiteral("null");
    // Gives text such as "<unnamed>/PopupRoute#1234"; the address, in decimal, tells apart two
    // live routes of the same name and class.
    const QString name = route->settings().name.isEmpty() ? QStringLiteral("<unnamed>") : route->settings().name;
    return name + QLatin1Char('/') + QString::fromLatin1(route->metaObject()->className()) + QLatin1Char('#')
            + QString::number(reinterpret_cast<quintptr>(route));
}
