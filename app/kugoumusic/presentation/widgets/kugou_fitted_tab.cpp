/*
 * Shows a tab's label whole or cut in its middle, depending on the width the row gives it. The
 * size hints speak for the whole label however much is shown, and fit() compares them with the
 * real width after a resize or a change of label, font or style.
 */
#include "kugoumusic/presentation/widgets/kugou_fitted_tab.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>

KugouFittedTab::KugouFittedTab(QWidget *parent)
    : QPushButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KugouFittedTab::setLabel(const QString &label, bool chosen)
{
    m_label = label;
    m_chosen = chosen;
    setText(label);
    setToolTip(QString());
    refit();
}

QSize KugouFittedTab::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    // Swaps the shown text's width for the whole label's, so a cut tab still asks for full room: a
    // hint of 80 with 50 px shown and a 90 px label gives 120.
    hint.rwidth() += fontMetrics().horizontalAdvance(m_label) - fontMetrics().horizontalAdvance(text());
    return hint;
}

// The unchosen tab may shrink to nothing, so the layout takes any shortage from it.
QSize KugouFittedTab::minimumSizeHint() const { return m_chosen ? sizeHint() : QSize(0, QPushButton::minimumSizeHint().height()); }

void KugouFittedTab::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    fit();
}

void KugouFittedTab::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // The chosen tab's style sheet gives it the bold type.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

void KugouFittedTab::refit()
{
    updateGeometry();
    // Runs when control is back in the event loop; with the tab as context, the call is dropped if
    // the tab is deleted first.
    QTimer::singleShot(0, this, [this] { fit(); });
}

void KugouFittedTab::fit()
{
    // What the button adds around its text: a hint of 80 with 50 px shown leaves 30, so a tab 100
    // wide has 70 for the label.
    const int padding = QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(text());
    const QString shown = width() >= sizeHint().width() ? m_label : fontMetrics().elidedText(m_label, Qt::ElideMiddle, width() - padding);
    if (shown != text())
        setText(shown);
    setToolTip(shown == m_label ? QString() : m_label);
}
