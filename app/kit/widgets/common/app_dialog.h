#pragma once

#include "kit/navigation/popup_route.h"
#include "kit/navigation/route.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

// A dialog on a navigator: a centred card over a scrim, at most 560 px wide.
class DialogRoute : public PopupRoute {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *()>;
    DialogRoute(Builder builder, bool barrierDismissible = true, RouteSettings settings = {});
    void setBuilder(Builder builder) { m_builder = std::move(builder); }

    int transitionDurationMs() const override { return 180; }
    int reverseTransitionDurationMs() const override { return 150; }
    QColor barrierColor() const override;
    bool barrierDismissible() const override { return m_dismissible; }
    bool willPop() override { return m_dismissible; }
    void layoutPage(const QRect &frameRect, double value, bool gestureInProgress) override;
    void paintTransition(QPainter &painter, const QPixmap &snapshot, const QRect &frameRect, double value,
                         bool runningForward, bool gestureInProgress) const override;

protected:
    QWidget *buildPage() override;

private:
    Builder m_builder;
    bool m_dismissible;
};

// One button of an app dialog; the dialog completes with its value.
struct AppDialogAction {
    enum class Kind { primary, secondary, destructive };
    QString label;
    QVariant value;
    Kind kind = Kind::secondary;
};

struct AppDialogSpec {
    QString title;
    QString message;
    QList<AppDialogAction> actions;
    bool barrierDismissible = true;
    RouteSettings settings;
    // Dialogs go above the shell unless asked otherwise.
    bool rootNavigator = true;
};

// The app's dialog card: title, message, buttons side by side (stacked when they do not fit).
// Completes with the chosen action's value, or null when dismissed.
RouteFuture showAppDialog(QWidget *context, const AppDialogSpec &spec);
// A dialog around any content, in the app's card.
RouteFuture showAppDialogWith(QWidget *context, std::function<QWidget *()> content, bool barrierDismissible = true,
                              RouteSettings settings = {}, bool rootNavigator = true);

// The card that holds a dialog's content.
class AppDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit AppDialogCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
