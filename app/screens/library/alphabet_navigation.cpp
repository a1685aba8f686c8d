/*
 * Maps pointer positions on a vertical strip to one of 27 letters and paints that strip, plus a
 * rounded bubble showing one letter. Press and drag both go through _handleTouch, which finds the
 * cell and calls the stored callback. The highlight changes only through setCurrentLetter, so the
 * callback's owner has to report the letter back. Painting and hit testing divide the height by
 * the same 27, which keeps the drawn letter under the pointer.
 */
#include "screens/library/alphabet_navigation.h"

#include "core/utils/pinyin_utils.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/music/music_item_widget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

const QStringList &AlphabetNavigation::letters()
{
    static const QStringList all = [] {
        QStringList out;
        for (char c = 'A'; c <= 'Z'; ++c)
            out.append(QString(QLatin1Char(c)));
        out.append(QStringLiteral("#"));
        return out;
    }();
    return all;
}

QString AlphabetNavigation::getFirstLetter(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("#");
    const QChar first = trimmed.at(0);
    // Upper-casing can lengthen the text: "ß" becomes "SS", so only the first character is tested
    // and returned, and the name is filed under S.
    const QString upper = QString(first).toUpper();
    if (!upper.isEmpty() && upper.at(0) >= QLatin1Char('A') && upper.at(0) <= QLatin1Char('Z'))
        return upper.left(1);
    if (first >= QLatin1Char('0') && first <= QLatin1Char('9'))
        return QStringLiteral("#");
    const QString pinyin = PinyinUtils::firstWordOf(first);
    if (pinyin.isEmpty())
        return QStringLiteral("#");
    const QChar initial = pinyin.at(0).toUpper();
    if (initial >= QLatin1Char('A') && initial <= QLatin1Char('Z'))
        return QString(initial);
    return QStringLiteral("#");
}

AlphabetNavigation::AlphabetNavigation(std::function<void(const QString &)> onLetter, QWidget *parent)
    : QWidget(parent)
    , m_onLetter(std::move(onLetter))
{
    setObjectName(QStringLiteral("alphabetNavigation"));
    setFixedWidth(20);
    setCursor(Qt::PointingHandCursor);
}

void AlphabetNavigation::setCurrentLetter(const std::optional<QString> &letter)
{
    if (letter == m_current)
        return;
    m_current = letter;
    update();
}

std::optional<int> AlphabetNavigation::cellAt(double y, double cellHeight)
{
    if (cellHeight <= 0)
        return std::nullopt;
    // With cells 10 high, y 100 gives cell 10, the letter K. A drag past either end gives a
    // negative or too large index, which is clamped to A or "#".
    return std::clamp(int(std::floor(y / cellHeight)), 0, 26);
}

void AlphabetNavigation::_handleTouch(double y)
{
    // The division must stay fractional: on a bar 400 high, y 200 is in cell 13, but whole cells
    // of 14 pixels would give 14 and drift from the painted letters.
    if (const std::optional<int> cell = cellAt(y, height() / 27.0); cell && m_onLetter)
        m_onLetter(letters().at(*cell));
}

void AlphabetNavigation::mousePressEvent(QMouseEvent *event)
{
    _handleTouch(event->position().y());
}

void AlphabetNavigation::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        _handleTouch(event->position().y());
}

void AlphabetNavigation::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double cell = height() / 27.0;
    QFont font = pixelFont(p.captionFont(), int(std::clamp(cell * 0.7, 8.0, 12.0)), QFont::Bold);
    painter.setFont(font);
    for (int i = 0; i < 27; ++i) {
        const QRectF r(0, i * cell, width(), cell);
        const bool current = m_current && *m_current == letters().at(i);
        if (current) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(musicAccentColor());
            // The smaller side sets the diameter, so the circle stays within its cell: a cell of
            // 20 x 14 gets a circle of 13.
            const double d = std::min(r.width(), r.height()) - 1;
            painter.drawEllipse(r.center(), d / 2, d / 2);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(p.secondaryText);
        }
        painter.drawText(r, Qt::AlignCenter, letters().at(i));
    }
}

LetterBubble::LetterBubble(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("letterBubble"));
    setFixedSize(80, 80);
    // Presses pass through to the widget below, so the bubble doesn't block the list while it is
    // visible.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void LetterBubble::setLetter(const QString &letter)
{
    m_letter = letter;
    update();
}

void LetterBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
    QFont font = pixelFont(ThemePalette::of(this).titleFont(), 40, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_letter);
}
