/*
 * Shows one song's local cover, cropped to a rounded rectangle or an ellipse, with two fallbacks.
 * The constructor decodes the file once, without going through the shared cache, and paintEvent()
 * draws the kept image, else the placeholder asset, else a music note.
 */
#include "presentation/widgets/common/cover_image_widget.h"

#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/cover_image_cache.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

CoverImageWidget::CoverImageWidget(const MusicModel &song, int width, int height, int radius, bool rectangular,
                                   const QString &placeholderAsset, QWidget *parent)
    : QWidget(parent)
    , m_song(song)
    , m_width(width)
    , m_height(height)
    , m_radius(radius)
    , m_rectangular(rectangular)
    , m_placeholder(placeholderAsset)
{
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    // A missing path and an empty one are treated alike: m_image stays null and the placeholder
    // shows.
    const QString local = song.localPath().value_or(QString());
    if (local.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // The file is decoded in device pixels to stay sharp: a 60 wide cover at a ratio of 1.5 asks
    // for 90.
    const QSize decode(int(std::lround(width * dpr)), int(std::lround(height * dpr)));
    // Small covers decode on the UI thread: the option sheet shows one at a time.
    m_image = CoverImageCache::decodeFile(local, decode);
    if (m_image.isNull())
        qDebug().noquote() << QStringLiteral("CoverImageWidget: 加载本地封面失败: ") + local;
}

void CoverImageWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath clip;
    if (m_rectangular)
        clip.addRoundedRect(r, m_radius, m_radius);
    else
        clip.addEllipse(r);
    p.setClipPath(clip);
    // The grey lies under whatever follows, so it shows through transparent parts of a cover or
    // placeholder.
    p.fillRect(r, QColor::fromRgba(0xFF424242));
    if (!m_image.isNull()) {
        const QSizeF src = m_image.size();
        // The larger ratio fills the box: a 200 x 100 image in 60 x 60 takes 0.6, is drawn 120 x
        // 60, and the clip cuts 30 from each side. The null check above also keeps the divisors
        // from being zero.
        const double scale = std::max(r.width() / src.width(), r.height() / src.height());
        const QSizeF drawn = src * scale;
        p.drawImage(QRectF(r.center().x() - drawn.width() / 2, r.center().y() - drawn.height() / 2, drawn.width(),
                           drawn.height()),
                    m_image);
        return;
    }
    const QPixmap placeholder = AppAssets::pixmap(m_placeholder, size(), devicePixelRatioF());
    if (!placeholder.isNull()) {
        p.drawPixmap(0, 0, placeholder);
        return;
    }
    AppAssets::paintMusicNote(p, QRectF(r.center().x() - 15, r.center().y() - 15, 30, 30), Qt::white);
}

CoverImageWidget *CoverImageHelper::buildListCover(const MusicModel &song, QWidget *parent)
{
    return new CoverImageWidget(song, 60, 60, 8, true, QStringLiteral("assets/images/icon_music_no.png"), parent);
}
