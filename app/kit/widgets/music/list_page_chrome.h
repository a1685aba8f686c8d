#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QStackedLayout;
class ThemedLabel;

// The back arrow of a list page's bar: a round 40 px button lit under the pointer (and, where
// asked, while it holds the focus), its arrow turned for right-to-left.
class ListBackButton : public QAbstractButton {
public:
    // The arrow's colour: black on the white theme and white on the others, or the primary text.
    enum class Ink { blackOrWhite, primaryText };

    ListBackButton(const QString &objectName, QWidget *parent, Ink ink = Ink::blackOrWhite, bool litOnFocus = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ink m_ink;
    bool m_litOnFocus;
};

// A list page's bar: the back arrow at the leading side, the title centred over the rest and a
// space as wide as the arrow at the trailing side. The arrow closes the page unless onBack says
// otherwise.
struct ListPageBar {
    QWidget *bar = nullptr;
    ListBackButton *back = nullptr;
    ThemedLabel *title = nullptr;

    static ListPageBar build(QWidget *parent, ListBackButton *back, const QString &title, std::function<void()> onBack = {});
};

// The views a list page switches between: loading (a spinner, with a line below it when given),
// the error (built afresh for each failure, with its retry), the empty view and the list.
class ListStateStack : public QWidget {
public:
    enum class View { loading, error, empty, list };
    // The error view's texts and its retry (none: the view offers no retry).
    struct Error {
        QString title;
        QString message;
        std::function<void()> retry;
    };

    explicit ListStateStack(QWidget *parent, const QString &loadingText = QString());

    // Takes a view into the stack (views added come after the loading and error views).
    void addView(QWidget *view);
    // The views shown for a list and for an empty one (none: an empty list shows the list).
    void setViews(QWidget *list, QWidget *empty = nullptr);
    // Shows the view of a state; the error view is built from error() each time it is shown.
    void showState(View view, const std::function<Error()> &error = {});

private:
    void showError(Error error);

    QStackedLayout *m_stack;
    QWidget *m_loadingView;
    QWidget *m_errorHost;
    QWidget *m_list = nullptr;
    QWidget *m_empty = nullptr;
};
