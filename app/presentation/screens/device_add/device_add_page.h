#pragma once

#include "presentation/navigation/app_navigator.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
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

    static bool isBackKey(const QKeyEvent *event);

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

// The app bar of the add-device pages: an optional back arrow, the centred title (with room for
// a small indicator after it) and an optional widget at the trailing end.
class DeviceAddAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    DeviceAddAppBar(const QString &title, bool showBack, QWidget *parent = nullptr);
    void setShowBack(bool show);
    bool showsBack() const;
    QAbstractButton *backButton() const { return m_back; }
    QLabel *titleLabel() const { return m_title; }
    // Placed right after the title (a spinner while scanning).
    void setTitleAccessory(QWidget *widget);
    void setTrailing(QWidget *widget);

Q_SIGNALS:
    void backRequested();

private:
    QAbstractButton *m_back;
    QLabel *m_title;
    QHBoxLayout *m_titleRow;
    QHBoxLayout *m_row;
    QWidget *m_trailingSlot;
};

// A round icon button: the back chevron (mirrored right to left) or an asset picture tinted with
// the theme's text colour.
class DeviceAddIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // An empty asset name draws the back chevron.
    DeviceAddIconButton(const QString &asset, const QString &accessibleName, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
};

// A picture from the app's assets at a fixed logical size, drawn for the screen's pixel ratio;
// the fallback is drawn when the picture cannot be made.
class DeviceAddPicture : public QWidget {
    Q_OBJECT
public:
    DeviceAddPicture(const QString &asset, const QSize &size, const QString &fallback = QString(), QWidget *parent = nullptr);
    void setAsset(const QString &asset);
    QString asset() const { return m_asset; }
    // Tints a one-colour icon with the theme's primary text colour.
    void setTintedByTheme(bool tinted);
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QString m_fallback;
    QSize m_size;
    bool m_tinted = false;
};

// A scroll area for the content of a sheet or dialog: it asks for its content's full height, so
// the sheet fits its content, and scrolls when the window is shorter.
class DeviceAddScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit DeviceAddScrollArea(QWidget *content, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};
