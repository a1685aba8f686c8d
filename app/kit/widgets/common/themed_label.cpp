/*
 * Gives a plain-text label its colour and font from its role. Construction, palette and parent
 * changes and each show all end in applyTheme(), which reads the theme for this widget and writes
 * only the values that differ from the current ones.
 */
#include "kit/widgets/common/themed_label.h"

#include "kit/theme/theme_palette.h"

#include <QtCore/QEvent>

ThemedLabel::ThemedLabel(const QString &text, Role role, QWidget *parent)
    : QLabel(parent)
    , m_role(role)
{
    // The format is fixed before the text goes in, so markup in the text is shown as typed and
    // never interpreted.
    setTextFormat(Qt::PlainText);
    setText(text);
    applyTheme();
}

void ThemedLabel::changeEvent(QEvent *event)
{
    // The base class handles the change first, so applyTheme() works on the label's updated
    // palette.
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyTheme();
}

void ThemedLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    applyTheme();
}

void ThemedLabel::applyTheme()
{
    const ThemePalette p = ThemePalette::of(this);
    QColor color;
    QFont font;
    switch (m_role) {
    case Role::primary:
        color = p.primaryText;
        font = p.bodyFont();
        break;
    case Role::secondary:
        color = p.secondaryText;
        font = p.bodyFont();
        break;
    case Role::title:
        color = p.primaryText;
        font = p.titleFont();
        break;
    case Role::headline:
        color = p.primaryText;
        font = p.headlineFont();
        break;
    case Role::caption:
        color = p.secondaryText;
        font = p.captionFont();
        break;
    }
    // Only a real change is applied: setting the palette sends another palette change.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::Text, color);
        setPalette(pal);
    }
    // The local variable hides the member function, hence this->.
    if (this->font() != font)
        setFont(font);
}
