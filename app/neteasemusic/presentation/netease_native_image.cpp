/*
 * Turns a picture address into an image decoded for its box, and paints it. The loader settles
 * blank addresses, app assets and covers already decoded before load() returns; other network
 * addresses go through walkCandidates(), which ends in decodeBytes() or networkFallback(). Each
 * load() or reset() raises m_generation, and an answer carrying an older number is dropped, so the
 * latest request wins in whatever order answers arrive. The widget decides when to load (address
 * set, first paint, show or resize) and repaints from the loader's state and image on each
 * stateChanged.
 */
#include "neteasemusic/presentation/netease_native_image.h"

#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>

#include <cmath>

namespace {

// NaN, infinity, zero and negative sizes count as not given, so the caller can put a hint in their
// place; 300 becomes 240 and 20 becomes 48.
std::optional<double> usable(std::optional<double> value)
{
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return std::clamp(*value, 48.0, 240.0);
}

int toPixels(double logical, double ratio)
{
    if (!std::isfinite(logical) || logical <= 0)
        logical = 160;
    // The clamp comes after the ratio, so it limits real pixels: 240 at ratio 3 is 720 and becomes
    // 640, while 48 at ratio 1 becomes 96.
    return std::clamp(int(std::lround(logical * ratio)), 96, 640);
}

} // namespace

QSize NetEaseNativeImage::decodeSize(std::optional<double> width, std::optional<double> height, double pixelRatio)
{
    const std::optional<double> w = usable(width);
    const std::optional<double> h = usable(height);
    // A missing side borrows the other one, giving a square: width 100 alone at ratio 2 decodes at
    // 200 x 200. With neither side, both are 160 logical.
    const double hint = w ? *w : (h ? *h : 160.0);
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 2.0;
    return QSize(toPixels(w.value_or(hint), ratio), toPixels(h.value_or(hint), ratio));
}

NetEaseCoverLoader::NetEaseCoverLoader(QObject *parent)
    : QObject(parent)
{
}

// Emits even when the state is unchanged, because the image may still be a new one. Callers
// therefore set m_image and the fallback flag first, so that listeners read values that belong
// together.
void NetEaseCoverLoader::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged();
}

void NetEaseCoverLoader::reset()
{
    ++m_generation;
    m_image = QImage();
    setState(State::empty);
}

void NetEaseCoverLoader::load(const QString &url, const QSize &decodeSize, const QSize &assetBox, qreal assetRatio)
{
    const int generation = ++m_generation;
    m_image = QImage();
    m_usedFallback = false;
    const QString text = url.trimmed();
    m_decodeSize = decodeSize;
    if (text.isEmpty()) {
        m_candidates.clear();
        setState(State::empty);
        return;
    }
    if (!NetEaseImageResolver::looksLikeNetworkUrl(text)) {
        m_candidates.clear();
        if (!text.startsWith(QLatin1String("assets/"))) {
            setState(State::failed);
            return;
        }
        // The decode size is in device pixels, so it is brought back to logical ones: 320 at ratio
        // 2 gives 160. The lower bound of 1 keeps a zero ratio from dividing.
        const QSize logical = m_decodeSize / std::max(1.0, assetRatio);
        const QPixmap asset = AppAssets::pixmap(text, assetBox.isEmpty() ? logical : assetBox, assetRatio);
        m_image = asset.toImage();
        setState(m_image.isNull() ? State::failed : State::loaded);
        return;
    }
    m_candidates = NetEaseImageResolver::buildNetworkCandidates(text);
    if (m_candidates.isEmpty()) {
        setState(State::failed);
        return;
    }
    // A cover already decoded for this size (a page visited again) shows at once and asks for nothing.
    const CoverImageCache &decoded = CoverImageCache::instance();
    // The bytes entry is looked up before the network one, in the order in which a real load would
    // try them.
    if (const QImage seen = decoded.cached(CoverImageCache::Source::bytes, bytesKey(), m_decodeSize); !seen.isNull()) {
        m_image = seen;
        setState(State::loaded);
        return;
    }
    if (const QImage seen = decoded.cached(CoverImageCache::Source::network, m_candidates.first(), m_decodeSize); !seen.isNull()) {
        m_usedFallback = true;
        m_image = seen;
        setState(State::loaded);
        return;
    }
    // Must come before the walk starts: an answer delivered during the call would otherwise have
    // its final state overwritten by loading.
    setState(State::loading);
    walkCandidates(generation);
}

QString NetEaseCoverLoader::bytesKey() const { return m_candidates.value(0) + QStringLiteral("#bytes"); }

void NetEaseCoverLoader::walkCandidates(int generation)
{
    // The answer may come after the loader is gone, so the pointer is tested before the generation
    // is read through it.
    QPointer<NetEaseCoverLoader> self(this);
    NetEaseNativeImageCache::loadFirst(m_candidates, this, [self, generation](int, const std::optional<QByteArray> &bytes) {
        if (!self || self->m_generation != generation)
            return;
        // An empty answer counts as a failure and goes on to the plain request.
        if (bytes && !bytes->isEmpty())
            self->decodeBytes(generation, *bytes);
        else
            self->networkFallback(generation);
    });
}

void NetEaseCoverLoader::decodeBytes(int generation, const QByteArray &bytes)
{
    // Decoded at the computed size by the image reader, off the UI thread; the previous frame
    // stays until then.
    CoverImageCache::instance().request(
        CoverImageCache::Source::bytes, bytesKey(), m_decodeSize, this,
        [this, generation](const QImage &image) {
            // Bytes that arrive but cannot be decoded end in failed; they do not lead on to
            // networkFallback().
            if (m_generation != generation)
                return;
            m_image = image;
            setState(image.isNull() ? State::failed : State::loaded);
        },
        bytes);
}

// first() needs a non-empty list. load() returns early when there are no candidates, and the
// generation test in walkCandidates() ensures the list still belongs to this load.
void NetEaseCoverLoader::networkFallback(int generation)
{
    CoverImageCache::instance().request(
        CoverImageCache::Source::network, m_candidates.first(), m_decodeSize, this,
        [this, generation](const QImage &image) {
            if (m_generation != generation)
                return;
            m_usedFallback = true;
            m_image = image;
            setState(image.isNull() ? State::failed : State::loaded);
        },
        {}, NetEaseImageResolver::requestHeaders());
}

NetEaseNativeImage::NetEaseNativeImage(QWidget *parent)
    : QWidget(parent)
    , m_loader(new NetEaseCoverLoader(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_loader, &NetEaseCoverLoader::stateChanged, this, [this] {
        update();
        Q_EMIT stateChanged();
    });
}

void NetEaseNativeImage::setStyle(const Style &style)
{
    m_style = style;
    update();
}

// Stores the size without loading anything: a picture already asked for keeps its decode size
// until the next load(). Once either side is given, resizeEvent() stops decoding again.
void NetEaseNativeImage::setLogicalSize(std::optional<double> width, std::optional<double> height)
{
    m_logicalWidth = width;
    m_logicalHeight = height;
}

void NetEaseNativeImage::setUrl(const QString &url)
{
    // Setting the same address again does nothing once its load has started, unless that load
    // failed; then it serves as a retry.
    if (url == m_url && m_started && state() != State::failed)
        return;
    m_url = url;
    if (m_loadWhenPainted) {
        // The next paint asks for it; until then the placeholder shows.
        m_started = false;
        m_loader->reset();
        return;
    }
    load();
}

QSize NetEaseNativeImage::currentDecodeSize() const
{
    std::optional<double> w = m_logicalWidth;
    std::optional<double> h = m_logicalHeight;
    // The box counts only when neither logical side was given. A single given side is left for
    // decodeSize() to make square.
    if (!w && !h && width() > 0 && height() > 0) {
        w = width();
        h = height();
    }
    double ratio = 0;
    if (const QScreen *s = screen())
        ratio = s->devicePixelRatio();
    // Written as a negation so that NaN is caught along with zero.
    if (!(ratio > 0))
        ratio = devicePixelRatioF();
    return decodeSize(w, h, ratio);
}

void NetEaseNativeImage::load()
{
    // Set before the loader runs, since load() can emit stateChanged before it returns.
    m_started = true;
    m_loader->load(m_url, currentDecodeSize(), size(), devicePixelRatioF());
}

void NetEaseNativeImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches an address set while loading was deferred to painting, if that mode was switched off
    // before the box was shown.
    if (!m_started && !m_url.isEmpty() && !m_loadWhenPainted)
        load();
}

void NetEaseNativeImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decoded for the box's size when no logical size was given: a new size decodes again.
    if (m_logicalWidth || m_logicalHeight)
        return;
    // The clamped sizes are compared, so growing a square box from 240 to 300 loads nothing. Empty
    // and failed pictures are not asked for again by a resize.
    if ((state() == State::loaded || state() == State::loading) && currentDecodeSize() != lastDecodeSize())
        load();
}

void NetEaseNativeImage::paintEvent(QPaintEvent *)
{
    if (!m_started && !m_url.isEmpty() && m_loadWhenPainted) {
        // After this paint: loading changes the state, which asks for another one.
        m_started = true;
        // Queued, so the state does not change in the middle of painting. m_started is already
        // set, which keeps a second paint from queuing another load.
        QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
    }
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
        // With the expanding fit, a 200 x 100 picture in a 100 x 100 box stays 200 wide and starts
        // at x = -50; the overhang is cut off on both sides.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), m_style.fit);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        p.drawImage(target, image);
    };
    const State shown = state();
    if (shown == State::loaded && !m_loader->image().isNull()) {
        drawFilled(m_loader->image());
        return;
    }
    // The empty state has no picture of its own and uses the placeholder, as do failed and loading
    // when theirs is null.
    const QImage *given = &m_style.placeholder;
    if (shown == State::failed && !m_style.error.isNull())
        given = &m_style.error;
    else if (shown == State::loading && !m_style.loading.isNull())
        given = &m_style.loading;
    if (!given->isNull()) {
        drawFilled(*given);
        return;
    }
    p.fillRect(box, m_style.background);
    const double icon = m_style.iconSize;
    const QRectF iconBox(box.center().x() - icon / 2, box.center().y() - icon / 2, icon, icon);
    if (m_style.icon == Icon::album) {
        // The ring's pen is a twelfth of the icon but at least 1 wide: 22 gives about 1.8. The
        // ring is drawn 1 inside the icon box to leave room for the stroke.
        p.setPen(QPen(m_style.iconColor, std::max(1.0, icon / 12)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(iconBox.adjusted(1, 1, -1, -1));
        p.setBrush(m_style.iconColor);
        p.drawEllipse(QRectF(iconBox.center().x() - icon / 8, iconBox.center().y() - icon / 8, icon / 4, icon / 4));
    }
    // The music note leaves the box plain.
}
