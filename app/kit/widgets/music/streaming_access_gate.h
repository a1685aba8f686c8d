#pragma once

#include "kit/widgets/common/state_view.h"

#include <QtWidgets/QWidget>

#include <functional>

// A streaming service's page that first asks the player whether the service is signed in there:
// a loading view while it asks, then either a view that asks the user to authorise on the player
// (saying to check the player when the sign-in timed out there), or the signed-in view, built the
// first time it shows. The page runs the check itself and reports its answer here.
class StreamingAccessGate : public StateView {
    Q_OBJECT
public:
    enum class View { loading, needLogin, signedIn };

    struct Look {
        // Names the views "<name>-loading" and "<name>-need-login", and the text "<name>-need-login-text".
        QString name;
        // The bar over the loading view, and over the sign-in view with its refresh.
        std::function<QWidget *(QWidget *parent, bool withRefresh)> bar;
        std::function<QWidget *(QWidget *parent)> spinner;
        Qt::Alignment spinnerAlignment;
        // The sign-in view's picture, over its text.
        std::function<QWidget *(QWidget *parent)> picture;
        QColor textColor;
        QSizePolicy::Policy textHeight = QSizePolicy::Preferred;
        std::function<QWidget *(QWidget *parent)> signedIn;
        // Leaving the signed-in view drops it: the next sign-in builds a fresh one.
        bool dropsSignedIn = false;
    };

    explicit StreamingAccessGate(Look look, QWidget *parent = nullptr);

    View view() const;
    bool isChecking() const { return m_checking; }
    bool loginTimedOut() const { return m_timedOut; }
    // How many sign-in checks were started.
    int checksStarted() const { return m_checksStarted; }
    QString needLoginText() const;
    QWidget *signedIn() const { return m_signedIn; }

    // A check starts (the loading view shows) unless one runs already; false when one does.
    bool beginCheck();
    // The check's answer, or its end without one (not granted, not timed out).
    void settle(bool granted, bool timedOut);

protected:
    void changeEvent(QEvent *event) override;

private:
    StreamingAccessGate(Look look, QWidget *signedInPlace, QWidget *parent);
    static StateViewLook stateLook(const Look &look);
    void showView();

    Look m_look;
    QWidget *m_signedInPlace;
    QWidget *m_signedIn = nullptr;
    bool m_checking = true;
    bool m_hasAccess = false;
    bool m_timedOut = false;
    int m_checksStarted = 0;
};
