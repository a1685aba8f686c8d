/*
 * Draws a grey-tinted icon centred in a fixed square and, when tappable, turns a mouse release
 * inside that square into the tapped signal.
 */
#include "neteasemusic/presentation/widgets/netease_more_icon.h"

#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/widgets/netease_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

NetEaseMoreIcon::NetEaseMoreIcon(int size, const QString &assetPath, bool tappable, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_asset(assetPath)
    , m_tappable(tappable)
{
    // The extra 12 gives 6 on each side: a tappable icon of 24 is drawn at (6, 6) in a square of
    // 36.
    const int side = tappable ? size + 12 : size;
    setFixedSize(side, side);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NetEaseMoreIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap picture = neteaseCachedAsset(m_asset, QSize(m_size, m_size), devicePixelRatioF(), NetEaseStyle::current().grey);
    const QRect box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    painter.drawPixmap(box, picture);
}

void NetEaseMoreIcon::mouseReleaseEvent(QMouseEvent *event)
{
    // A release dragged out of the square gives no tap.
    if (m_tappable && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}
