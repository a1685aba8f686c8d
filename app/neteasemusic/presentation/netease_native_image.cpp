#include "neteasemusic/presentation/netease_native_image.h"

#include "neteasemusic/data/netease_image_resolver.h"
#include "presentation/widgets/common/app_assets.h"
#include "presentation/widgets/common/cover_image_cache.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

NetEaseNativeImage::NetEaseNativeImage(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void NetEaseNativeImage::setStyle(const Style &style)
{
    m_style = style;
    update();
}

void NetEaseNativeImage::setUrl(const QString &url)
{
    if (url == m_url && m_state != State::failed)
        return;
    m_url = url;
    load();
}

void NetEaseNativeImage::setState(State state)
{
    m_state = state;
    update();
    Q_EMIT stateChanged();
}

void NetEaseNativeImage::load()
{
    const int generation = ++m_generation;
    m_image = QImage();
    const std::optional<NetEaseDisplayImage> source = NetEaseImageResolver::buildDisplayImageProvider(m_url);
    if (!source) {
        setState(m_url.trimmed().isEmpty() ? State::empty : State::failed);
        return;
    }
    if (source->kind == NetEaseDisplayImage::Kind::asset) {
        const QPixmap asset = AppAssets::pixmap(source->location, size().expandedTo(QSize(1, 1)), devicePixelRatioF());
        m_image = asset.toImage();
        setState(m_image.isNull() ? State::failed : State::loaded);
        return;
    }
    const QSize decode(std::max(1, int(std::lround(width() * devicePixelRatioF()))),
                       std::max(1, int(std::lround(height() * devicePixelRatioF()))));
    QPointer<NetEaseNativeImage> self(this);
    setState(State::loading);
    CoverImageCache::instance().request(
        CoverImageCache::Source::network, source->location, decode, this,
        [self, generation](const QImage &image) {
            if (!self || self->m_generation != generation)
                return;
            self->m_image = image;
            self->setState(image.isNull() ? State::failed : State::loaded);
        },
        {}, source->headers);
}

void NetEaseNativeImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decoded at the box's size: a new size asks again (a cached size answers at once).
    if (m_state == State::loaded || m_state == State::loading)
        load();
}

void NetEaseNativeImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    if (m_style.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_style.radius, m_style.radius);
        p.setClipPath(clip);
    }
    const auto drawFilled = [&](const QImage &image) {
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), m_style.fit);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        p.drawImage(target, image);
    };
    if (m_state == State::loaded && !m_image.isNull()) {
        drawFilled(m_image);
        return;
    }
    const QImage &given = m_state == State::failed && !m_style.error.isNull() ? m_style.error : m_style.placeholder;
    if (!given.isNull()) {
        drawFilled(given);
        return;
    }
    p.fillRect(box, m_style.background);
    const double icon = m_style.iconSize;
    AppAssets::paintMusicNote(p, QRectF(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon), m_style.iconColor);
}
