#pragma once

#include "kit/navigation/route.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

class Navigator;
class QWidget;

// The modal loading overlay a lyric or encyclopedia request shows on the root navigator: the
// teal loading animation over the dimmed window. Neither a click beside it nor Esc closes it;
// its owner does, and it closes exactly its own route, whatever came on top meanwhile.
class LyricLoadingOverlay : public QObject {
    Q_OBJECT
public:
    explicit LyricLoadingOverlay(QWidget *owner);
    ~LyricLoadingOverlay() override;

    void show();
    void hide();
    bool isShown() const { return m_shown; }
    Route *route() const { return m_route; }

    static constexpr const char *kRouteName = "/lyrics_loading";

private:
    void tryClose();

    QPointer<QWidget> m_owner;
    QPointer<Navigator> m_navigator;
    QPointer<Route> m_route;
    bool m_shown = false;
    bool m_closeRequested = false;
};

// Closes exactly the route whose page holds the widget; false when none does.
bool closeRouteOf(QWidget *widget, const QVariant &result = QVariant());
