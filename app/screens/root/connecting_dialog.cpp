#include "connecting_dialog.h"

#include "core/localization/hardcoded_ui_text.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

ConnectingDialog::ConnectingDialog(MessageResolver message, QColor background, QWidget *parent)
    : QWidget(parent)
    , m_resolver(std::move(message))
    , m_background(background)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("ConnectingDialog"));
    setFixedWidth(220);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 20);
    column->setSpacing(16);
    column->addWidget(new GifLoadingWidget(36), 0, Qt::AlignHCenter);
    m_label->setObjectName(QStringLiteral("ConnectingDialogMessage"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    setTextColour(m_label, Qt::white);
    column->addWidget(m_label);
    refresh();
}

QWidget *ConnectingDialog::centred(MessageResolver message, QColor background)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConnectingDialog(std::move(message), background, holder), 0, Qt::AlignCenter);
    return holder;
}

void ConnectingDialog::watch(QObject *stateObject)
{
    if (!stateObject)
        return;
    const int index = stateObject->metaObject()->indexOfSignal("changed()");
    if (index < 0)
        return;
    const QMetaMethod signal = stateObject->metaObject()->method(index);
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfMethod("refresh()"));
    if (slot.isValid())
        connect(stateObject, signal, this, slot);
}

QString ConnectingDialog::message() const
{
    return m_label->text();
}

void ConnectingDialog::refresh()
{
    // The connection states report their texts in Chinese; they show in the active language.
    QString text = m_resolver ? localizeHardcodedUiText(m_resolver()) : QString();
    if (text.trimmed().isEmpty())
        text = S::of(this).connectingInProgress();
    // At most two lines, the rest cut with an ellipsis.
    const QFontMetrics metrics(m_label->font());
    const int lineWidth = qMax(40, width() - 40);
    m_label->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    m_label->setText(metrics.elidedText(text, Qt::ElideRight, lineWidth * 2 - metrics.averageCharWidth() * 4));
}

void ConnectingDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(rect(), 12, 12);
}

void ConnectingDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
