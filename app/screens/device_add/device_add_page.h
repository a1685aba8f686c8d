#pragma once

#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/themed_label.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>

class Route;

// A page of adding a device, on the root navigator, over the theme's home background picture,
// with its content in the content column. It handles the back request itself (Escape, the back
// key, Alt+Left, the mouse's back button): willPop is asked, also when the page is the
// navigator's only route, and the page is popped when it agrees and a route lies below it.
class DeviceAddPage : public QWidget {
    Q_OBJECT
public:
    explicit DeviceAddPage(QWidget *parent = nullptr);

    // Answer false to keep the page; the route asks it too for every pop the user asks for.
    virtual bool willPop() { return true; }
    // Called for a back request that willPop refused.
    virtual void backRefused() {}

    // The back request, as the keys and the app bar's arrow send it.
    void requestBack();
    // The route whose page this is, or null.
    Route *route() const;
    // Where the page's content goes: the content column, at most 720 px wide and centred.
    QWidget *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_column;
};

// The page route of the add-device pages: a user's pop goes through the page's willPop.
class DeviceAddPageRoute : public AppPageRoute {
    Q_OBJECT
public:
    using PageBuilder = std::function<DeviceAddPage *()>;
    explicit DeviceAddPageRoute(PageBuilder builder, const QString &name);
    bool willPop() override;
};

// Pushes an add-device page on the root navigator of context, under the navigator's transition
// lock; a refused push answers a completed null future.
RouteFuture pushDeviceAddPage(QWidget *context, DeviceAddPageRoute::PageBuilder builder, const QString &name);
// Puts an add-device page in the place of page's route at once; false when page has no route.
bool replaceWithDeviceAddPage(DeviceAddPage *page, DeviceAddPageRoute::PageBuilder builder, const QString &name);
// A centred, wrapping line of text on an add-device page, named for tests.
ThemedLabel *centredLabel(const QString &text, ThemedLabel::Role role, QWidget *parent, const char *name);
// A button that takes the width its row or column gives it, named for tests.
AppButton *wideButton(const QString &text, AppButton::Kind kind, QWidget *parent, const QString &name);

