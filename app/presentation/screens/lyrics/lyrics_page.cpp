/*
 * Shows a cover above a centred text and calls onClose when the cover is tapped. The caller's
 * builder makes the cover, resizeEvent() places it, and the tap test reads that same geometry.
 */
#include "presentation/screens/lyrics/lyrics_page.h"

#include "generated/l10n/app_localizations.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>

LyricsPage::LyricsPage(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_hint(new QLabel(this))
{
    setObjectName(QStringLiteral("player-lyrics-page"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_inputs.coverBuilder) {
        m_cover = m_inputs.coverBuilder();
        // The builder may return null; both event handlers then skip the cover.
        if (m_cover)
            m_cover->setParent(this);
    }
    m_hint->setText(S::of(this).lyrics());
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 16px;"));
}

void LyricsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At a width of 300 the cover is 150 square; from 320 up it stays at 160, with the text at y
    // 32 + 160 + 24 = 216.
    const int side = std::min(width() / 2, 160);
    if (m_cover)
        m_cover->setGeometry((width() - side) / 2, 32, side, side);
    m_hint->setGeometry(0, 32 + side + 24, width(), 32);
}

void LyricsPage::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap on the cover returns to the player, as the full view's cover does.
    if (event->button() == Qt::LeftButton && m_cover && m_cover->geometry().contains(event->position().toPoint())
        && m_inputs.onClose)
        m_inputs.onClose();
}
