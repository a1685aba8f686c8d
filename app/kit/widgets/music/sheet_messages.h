#pragma once

#include "data/services/service_result.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

// How a service's sheets tell the user what came of a row: `show` puts up a success's or a
// failure's text in the service's way (a toast, a hint bar, a snack bar) on the page that asked,
// and says nothing once that page has gone.
class SheetMessages {
public:
    using Show = std::function<void(bool ok, const QString &text)>;
    SheetMessages() = default;
    explicit SheetMessages(Show show)
        : m_show(std::move(show))
    {
    }
    // A toast on the page while it stands.
    static SheetMessages toasts(QPointer<QWidget> page);

    void succeeded(const QString &text) const { say(true, text); }
    void failed(const QString &text) const { say(false, text); }
    // A failed call: its text, nothing for a call that was cancelled (or for a blank text).
    bool failed(const ServiceFailure &failure, const QString &text) const;

private:
    void say(bool ok, const QString &text) const
    {
        if (m_show)
            m_show(ok, text);
    }
    Show m_show;
};
