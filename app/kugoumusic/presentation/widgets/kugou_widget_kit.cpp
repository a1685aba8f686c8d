#include "kugoumusic/presentation/widgets/kugou_widget_kit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

QLabel *kugouPlainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QLabel *kugouDetailLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = kugouPlainLabel(text, px, weight, color, parent);
    // Inside a button a label would take the button's text role.
    label->setForegroundRole(QPalette::WindowText);
    // Text starts on the reading side of the page, whatever the script of its content.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

KugouTapTarget::KugouTapTarget(QWidget *parent)
    : QWidget(parent)
{
}

void KugouTapTarget::mouseReleaseEvent(QMouseEvent *event)
{
    if (takesTaps() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void KugouTapTarget::keyPressEvent(QKeyEvent *event)
{
    if (takesTaps() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KugouTapTarget::enterEvent(QEnterEvent *event)
{
    m_hover = takesTaps();
    update();
    QWidget::enterEvent(event);
}

void KugouTapTarget::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void KugouEnterButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
