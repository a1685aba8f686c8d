/*
 * Ties a text setter to a widget through a child object that filters the widget's events and runs
 * the setter again on each language change.
 */
#include "kit/widgets/common/live_text.h"

#include "generated/l10n/app_localizations.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

namespace {

class LiveTextBinding : public QObject {
public:
    LiveTextBinding(QWidget *widget, std::function<void(const S &)> apply)
        : QObject(widget)
        , m_widget(widget)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        m_apply(S::of(widget));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::LanguageChange)
            m_apply(S::of(m_widget));
        // The change is passed on, so the widget and its other filters still handle it.
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void(const S &)> m_apply;
};

} // namespace

void bindLiveText(QWidget *widget, std::function<void(const S &)> apply)
{
    // Owned by the widget as its QObject parent.
    if (widget && apply)
        new LiveTextBinding(widget, std::move(apply));
}
