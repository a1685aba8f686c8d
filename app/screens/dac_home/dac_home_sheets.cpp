#include "screens/dac_home/dac_home_sheets.h"

#include "core/localization/hardcoded_ui_text.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace {
constexpr int kTitleHeight = 44;
constexpr int kTileSpacing = 16;
} // namespace

void paintDacSvgIcon(QPainter &painter, const QRectF &rect, const QString &asset, const QColor &tint)
{
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = AppAssets::pixmap(asset, rect.size().toSize(), dpr, tint);
    if (!pixmap.isNull())
        painter.drawPixmap(rect.topLeft(), pixmap);
}

DacSheetOptionTile::DacSheetOptionTile(QWidget *parent)
    : QAbstractButton(parent)
    , m_spin(new QTimer(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(64);
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 24) % 360;
        update();
    });
}

void DacSheetOptionTile::setLook(const Look &look)
{
    m_look = look;
    setText(localizeHardcodedUiText(look.label));
    setAccessibleName(text());
    if (look.busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void DacSheetOptionTile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void DacSheetOptionTile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void DacSheetOptionTile::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = p.surfaceAlt;
    if (m_look.selected) {
        fill = m_look.accent;
        fill.setAlphaF(0.14);
    } else if (underMouse() || FocusFrame::shows(this)) {
        fill = p.rowHover;
    }
    painter.setPen(m_look.selected ? QPen(m_look.accent, 1.5) : (FocusFrame::shows(this) ? QPen(p.divider, 1.5) : Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 14, 14);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width();
    const QRectF icon(rtl ? w - 16 - 32 : 16, (height() - 32) / 2.0, 32, 32);
    const QColor ink = m_look.selected ? m_look.accent : p.primaryText;
    paintDacSvgIcon(painter, icon, m_look.selected ? m_look.selectedIcon : m_look.icon, m_look.selected ? m_look.accent : p.iconSecondary);
    const QRectF end(rtl ? 16 : w - 16 - 24, (height() - 24) / 2.0, 24, 24);
    if (m_look.busy) {
        painter.setPen(QPen(m_look.accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(end.adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    } else if (m_look.selected) {
        paintDacSvgIcon(painter, end, m_look.checkIcon, m_look.accent);
    }
    QFont f = pixelFont(font(), 16, m_look.selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(f);
    painter.setPen(ink);
    const QRectF textRect(rtl ? 16 + 24 + 12 : 16 + 32 + 14, 0, w - (16 + 32 + 14) - (16 + 24 + 12), height());
    const QString shown = QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
}

DacOptionSheet::DacOptionSheet(const QString &title, Reader reader, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_reader(std::move(reader))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, kTitleHeight + 8, 16, 24);
    column->setSpacing(kTileSpacing);
    const QList<DacSheetOptionTile::Look> looks = m_reader();
    for (qsizetype i = 0; i < looks.size(); ++i) {
        auto *tile = new DacSheetOptionTile(this);
        tile->setObjectName(QStringLiteral("dac-sheet-entry-%1").arg(i));
        tile->setLook(looks[i]);
        connect(tile, &QAbstractButton::clicked, this, [this, tile, i] {
            if (!tile->look().busy)
                Q_EMIT chosen(int(i));
        });
        column->addWidget(tile);
        m_tiles.append(tile);
        // The entries' own arrow handling would leave the sheet's order.
        tile->installEventFilter(this);
    }
}

void DacOptionSheet::refresh()
{
    const QList<DacSheetOptionTile::Look> looks = m_reader();
    for (qsizetype i = 0; i < m_tiles.size() && i < looks.size(); ++i)
        m_tiles[i]->setLook(looks[i]);
}

void DacOptionSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The current entry takes the keyboard, so Up, Down and Enter work at once.
    for (DacSheetOptionTile *tile : std::as_const(m_tiles))
        if (tile->look().selected) {
            tile->setFocus();
            return;
        }
    if (!m_tiles.isEmpty())
        m_tiles.front()->setFocus();
}

bool DacOptionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            keyPressEvent(key);
            return key->isAccepted();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DacOptionSheet::keyPressEvent(QKeyEvent *event)
{
    const qsizetype at = m_tiles.indexOf(qobject_cast<DacSheetOptionTile *>(focusWidget()));
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_tiles.isEmpty())
            break;
        const qsizetype step = event->key() == Qt::Key_Up ? -1 : 1;
        const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, m_tiles.size() - 1);
        m_tiles[next]->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at >= 0) {
            m_tiles[at]->click();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DacOptionSheet::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    QFont f = p.titleFont();
    painter.setFont(f);
    painter.setPen(p.primaryText);
    painter.drawText(QRect(16, 0, width() - 32, kTitleHeight), Qt::AlignCenter, localizeHardcodedUiText(m_title));
}
