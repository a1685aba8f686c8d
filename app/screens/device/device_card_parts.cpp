/*
 * Implements the hand-painted parts of the device cards: label, buttons, model picture, cover,
 * fading background and slider, plus the choice of track text and artwork.
 * DeviceNowPlayingText::of picks the title and artist, and deviceNowPlayingCoverSources lists
 * possible artwork in order of preference. DeviceNowPlayingCover::load walks that list one request
 * at a time until a picture arrives, and falls back to a default picture at the end. Setters store
 * a value and ask for a repaint, while the paint methods read the stored state and mirror
 * themselves where a side matters in right-to-left layouts.
 */
#include "screens/device/device_card_background.h"
#include "screens/device/device_card_icon_button.h"
#include "screens/device/device_card_label.h"
#include "screens/device/device_card_pill_button.h"
#include "screens/device/device_card_slider.h"
#include "screens/device/device_model_picture.h"
#include "screens/device/device_now_playing_cover.h"
#include "screens/device/device_now_playing_text.h"

#include "core/utils/artwork_url_utils.h"
#include "kit/widgets/common/focus_frame.h"
#include "providers/now_playing_visual_provider.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/ui_text.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>

#include <functional>
#include <memory>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

// ---- Label.

DeviceCardLabel::DeviceCardLabel(const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
{
    // Takes spare width in a layout, while the height stays at the one sizeHint gives for the
    // font.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks on the text reach the widget underneath, so the label leaves no dead spot on a card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceCardLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The text is painted by hand, so a screen reader can learn it only through the accessible
    // name.
    setAccessibleName(text);
    update();
}

void DeviceCardLabel::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DeviceCardLabel::setFont(const QFont &font)
{
    m_font = font;
    // The height depends on the font, so the layout has to ask for the size hints again.
    updateGeometry();
    update();
}

QSize DeviceCardLabel::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // Two spare pixels each way: text 100 px wide in a font 16 px high asks for 102 by 18.
    return QSize(metrics.horizontalAdvance(m_text) + 2, metrics.height() + 2);
}

QSize DeviceCardLabel::minimumSizeHint() const
{
    // A layout may squeeze the label down to 20 px, because paintEvent shortens the text to the
    // width it gets.
    return QSize(20, QFontMetrics(m_font).height() + 2);
}

void DeviceCardLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetrics metrics(m_font);
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading, elidedInOwnDirection(metrics, m_text, width()));
}

// ---- Icon button.

DeviceCardIconButton::DeviceCardIconButton(const QString &asset, int iconSize, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_asset(asset)
    , m_iconSize(iconSize)
{
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover fill in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
    // The Tab key can reach the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setToolTip(label);
    setFixedSize(32, 32);
}

void DeviceCardIconButton::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void DeviceCardIconButton::setAsset(const QString &asset)
{
    m_asset = asset;
    update();
}

void DeviceCardIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc behind the picture is the tint at low opacity, stronger while pressed than for
    // hover or keyboard focus.
    if (isDown() || underMouse() || FocusFrame::shows(this)) {
        QColor fill = m_tint;
        fill.setAlphaF(isDown() ? 0.22 : 0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
    }
    const QPixmap icon = AppAssets::pixmap(m_asset, QSize(m_iconSize, m_iconSize), devicePixelRatioF(), m_tint);
    if (!icon.isNull()) {
        // Centred in logical pixels: a 20 px picture in the 32 px button starts at 6, 6.
        painter.drawPixmap(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), icon);
        return;
    }
    // Three dots: the "more" picture when its asset is missing.
    painter.setPen(Qt::NoPen);
    // At 32 px wide the dots are centred on x = 10, 16 and 22.
    painter.setBrush(m_tint);
    for (int i = -1; i <= 1; ++i)
        painter.drawEllipse(QPointF(width() / 2.0 + i * 6, height() / 2.0), 1.8, 1.8);
}

// ---- Pill button.

DeviceCardPillButton::DeviceCardPillButton(const QString &asset, QWidget *parent)
    : QAbstractButton(parent)
    , m_asset(asset)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
}

void DeviceCardPillButton::setColors(const QColor &text, const QColor &fill)
{
    m_text = text;
    m_fill = fill;
    update();
}

QSize DeviceCardPillButton::sizeHint() const
{
    const QFontMetrics metrics(ThemePalette::of(this).captionFont());
    // Left margin 10, picture 16, gap 6, the text, then 12 on the right. Text 60 px wide gives
    // 104. Text 300 px wide would give 334 + 10 = 344 and is capped at 200, where paintEvent cuts
    // it.
    return QSize(std::min(200, 10 + 16 + 6 + metrics.horizontalAdvance(text()) + 12), 28);
}

void DeviceCardPillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    // Pressed and hovered states raise the opacity of the given fill. The cap keeps it in range:
    // 0.9 pressed becomes 1.0, not 1.05.
    if (isDown())
        fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.15));
    else if (underMouse() || FocusFrame::shows(this))
        fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.08));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPixmap icon = AppAssets::pixmap(m_asset, QSize(16, 16), devicePixelRatioF(), m_text);
    const double iconX = rtl ? width() - 10 - 16 : 10;
    if (!icon.isNull())
        painter.drawPixmap(QPointF(iconX, (height() - 16) / 2.0), icon);
    const QFont font = ThemePalette::of(this).captionFont();
    painter.setFont(font);
    painter.setPen(m_text);
    // Leaves out the picture with its margin and gap on the leading side and 10 px on the other. A
    // button 104 px wide has 62 px for its text.
    const QRect textRect = rtl ? rect().adjusted(10, 0, -(10 + 16 + 6), 0) : rect().adjusted(10 + 16 + 6, 0, -10, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

// ---- Now playing.

DeviceNowPlayingText DeviceNowPlayingText::of(const std::optional<MusicModel> &track, const std::shared_ptr<const ThirdPartyMusicInfo> &info,
                                              const QString &unknownSong, const QString &unknownArtist)
{
    DeviceNowPlayingText out;
    // Either source is enough. With neither, the text fields stay empty and the caller supplies
    // its own wording.
    out.present = track.has_value() || info != nullptr;
    if (!out.present)
        return out;
    auto nonEmpty = [](const std::optional<QString> &t) { return t && !t->trimmed().isEmpty(); };
    // A track wins over the third-party info, even when both are given.
    if (track) {
        out.title = track->displayTitle();
        // Copied before the empty-title replacement below, so an unknown song's wording does not
        // steer the choice of the default cover.
        out.coverTitle = out.title;
        out.artistIsFallback = !nonEmpty(track->artist());
        // The placeholder is a fixed text, and the flag tells the caller to localize it before
        // showing it.
        out.artist = out.artistIsFallback ? QStringLiteral("未知艺术家") : *track->artist();
    } else {
        out.titleIsFallback = !nonEmpty(info->title);
        out.title = out.titleIsFallback ? QStringLiteral("未知歌曲") : *info->title;
        out.coverTitle = out.title;
        // The album artist is the second choice. The last one is the caller's own text, which
        // needs no placeholder flag.
        if (nonEmpty(info->artist))
            out.artist = *info->artist;
        else if (nonEmpty(info->albumArtist))
            out.artist = *info->albumArtist;
        else
            out.artist = unknownArtist;
    }
    if (out.title.isEmpty())
        out.title = unknownSong;
    return out;
}

std::optional<QString> devicePreferredThirdPartyArtwork(const ThirdPartyMusicInfo *info)
{
    if (!info)
        return std::nullopt;
    // Missing and blank references both end up empty, so the tests below handle them alike.
    const QString art = info->artworkUrl.value_or(QString()).trimmed();
    const QString thumb = info->artworkThumbnailUrl.value_or(QString()).trimmed();
    // In the cases ArtworkUrlUtils names, the thumbnail goes before the full artwork. Otherwise
    // the thumbnail is used only when there is no full artwork.
    if (ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(art, thumb))
        return thumb;
    if (!art.isEmpty())
        return art;
    if (!thumb.isEmpty())
        return thumb;
    return std::nullopt;
}

QString deviceDefaultCoverFor(const QString &title)
{
    // A track without a title gets the general picture, while any other title selects one of the
    // numbered or named variants through its suffix.
    if (title.isEmpty())
        return QStringLiteral("assets/images/icon_zuiinbofang_moren.png");
    return QStringLiteral("assets/images/icon_single_") + ArtworkResolver::defaultSuffixFor(title) + QStringLiteral(".png");
}

QList<ArtworkResolver::Source> deviceNowPlayingCoverSources(const NowPlayingVisualProvider *visual,
                                                            const std::optional<MusicModel> &track,
                                                            const ThirdPartyMusicInfo *info)
{
    using Kind = ArtworkResolver::Source::Kind;
    // The order of the appends is the order in which the cover tries them: the visual provider's
    // artwork, the track's local file, the third-party artwork, then the track's cover art.
    QList<ArtworkResolver::Source> out;
    if (visual && visual->artworkProvider()) {
        const CoverImageSource &art = *visual->artworkProvider();
        if (art.kind == CoverImageSource::Kind::file)
            out.append({Kind::file, art.location, {}});
        else if (art.kind == CoverImageSource::Kind::memory)
            out.append({Kind::bytes, QStringLiteral("visual:") + visual->artworkIdentity().value_or(QString::number(art.bytes.size())),
                        art.bytes});
        else
            out.append({Kind::network, art.location, {}});
    }
    if (track && !track->localPath().value_or(QString()).trimmed().isEmpty())
        out.append({Kind::file, track->localPath()->trimmed(), {}});
    if (const std::optional<QString> reference = devicePreferredThirdPartyArtwork(info)) {
        // A full web address is loaded from the network, whatever the case of its scheme. Other
        // text starting with "http" is skipped, and the rest is tried as inline picture data.
        if (reference->startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || reference->startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
            out.append({Kind::network, *reference, {}});
        } else if (!reference->startsWith(QLatin1String("http"), Qt::CaseInsensitive)) {
            const ArtworkResolver::Options options;
            // Text that does not decode within the length limit adds no source, so the list simply
            // goes on to the next kind.
            if (const std::optional<QByteArray> bytes = ArtworkResolver::decodeInline(*reference, options.maxInlineChars))
                out.append({Kind::bytes, QStringLiteral("inline:") + QString::number(ArtworkResolver::stableHash(*reference)), *bytes});
        }
    }
    if (track)
        if (const std::optional<QString> url = ArtworkResolver::deviceCoverUrl(track->coverArt()))
            out.append({Kind::network, *url, {}});
    return out;
}

DeviceModelPicture::DeviceModelPicture(QSize box, QWidget *parent)
    : QWidget(parent)
    , m_box(box)
{
    setFixedSize(box);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceModelPicture::setAsset(const QString &asset, const QColor &tint)
{
    if (asset == m_asset && tint == m_tint)
        return;
    m_asset = asset;
    m_tint = tint;
    update();
}

void DeviceModelPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap image = AppAssets::pixmap(m_asset, m_box, devicePixelRatioF());
    if (!image.isNull()) {
        // The pixmap counts device pixels, so 200 px at a ratio of 2 is 100 logical pixels. That
        // width is needed to place the picture against the right edge in right-to-left layouts.
        const int w = int(image.width() / image.devicePixelRatio());
        painter.drawPixmap(layoutDirection() == Qt::RightToLeft ? width() - w : 0, 0, image);
        return;
    }
    // Without a picture a plain device outline is drawn in the tint. For a height of 40 it is 88
    // wide and 32 high, with a point at x = 83.
    painter.setPen(QPen(m_tint, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 4, height() * 2.2, height() - 8), 3, 3);
    painter.drawPoint(QPointF(height() * 2.2 - 5, height() / 2.0));
}

DeviceNowPlayingCover::DeviceNowPlayingCover(int size, int radius, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_radius(radius)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DeviceNowPlayingCover::setImage(const QImage &image)
{
    // An empty image is ignored, so the picture on show stays.
    if (image.isNull())
        return;
    m_image = image;
    update();
}

void DeviceNowPlayingCover::setDefaultFor(const QString &title)
{
    m_asset = deviceDefaultCoverFor(title);
    update();
}

void DeviceNowPlayingCover::load(const QList<ArtworkResolver::Source> &sources)
{
    // The same list is skipped once its picture is held. If there is none, the list is tried
    // again, which gives failed sources another chance.
    if (sources == m_sources && (!m_image.isNull() || sources.isEmpty()))
        return;
    m_sources = sources;
    // Each load gets its own number, so late answers to an earlier load can be told apart and
    // dropped. The old image stays visible until a source succeeds or the list runs out.
    const int generation = ++m_generation;
    if (sources.isEmpty()) {
        showDefault();
        return;
    }
    // The steps share one copy of the list, which stays alive as long as a request is pending. The
    // decode size is in device pixels: a 48 px cover at a ratio of 2 asks for 96.
    _loadStep(this, generation, std::make_shared<const QList<ArtworkResolver::Source>>(sources),
              QSize(m_size, m_size) * devicePixelRatioF(), 0);
}

void DeviceNowPlayingCover::_loadStep(QPointer<DeviceNowPlayingCover> self, int generation,
                                      std::shared_ptr<const QList<ArtworkResolver::Source>> chain, QSize decode, int index)
{
    // Stops the chain when the widget has gone or a newer load has started.
    if (!self || generation != self->m_generation)
        return;
    // Every source has failed, or the index would run past the end.
    if (index >= chain->size()) {
        self->showDefault();
        return;
    }
    const ArtworkResolver::Source &step = chain->at(index);
    const CoverImageCache::Source kind = step.kind == ArtworkResolver::Source::Kind::file
                                             ? CoverImageCache::Source::file
                                             : (step.kind == ArtworkResolver::Source::Kind::bytes ? CoverImageCache::Source::bytes
                                                                                                  : CoverImageCache::Source::network);
    CoverImageCache::instance().request(
        kind, step.location, decode, self,
        [self, generation, chain, decode, index](const QImage &image) {
            // The answer can come much later than the request, so both conditions are tested again
            // before the widget is touched.
            if (!self || generation != self->m_generation)
                return;
            // An empty image means this source failed. With three sources of which the first two
            // fail, the calls run with index 0, 1 and 2, and the third sets the image.
            if (image.isNull())
                _loadStep(self, generation, chain, decode, index + 1);
            else
                self->setImage(image);
        },
        step.bytes);
}

void DeviceNowPlayingCover::showDefault()
{
    // Dropping the image makes paintEvent use the default picture, and lets load try the same list
    // again.
    m_image = QImage();
    update();
}

void DeviceNowPlayingCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    // A dark base under the picture, visible wherever the artwork is transparent or does not
    // reach.
    painter.fillRect(rect(), QColor::fromRgba(0xFF1C1C1E));
    if (!m_image.isNull()) {
        // Scaled to cover the whole square, then cropped evenly. A 100 by 50 image in a 40 px
        // cover at ratio 1 becomes 80 by 40, and the source rectangle starts at x = 20 to show the
        // middle.
        const QImage scaled = m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRectF source((scaled.width() - width() * devicePixelRatioF()) / 2, (scaled.height() - height() * devicePixelRatioF()) / 2,
                            width() * devicePixelRatioF(), height() * devicePixelRatioF());
        painter.drawImage(QRectF(rect()), scaled, source);
        return;
    }
    // If the default picture cannot be loaded either, a music note is drawn inside a margin of 28%
    // on each side.
    const QPixmap picture = AppAssets::pixmap(m_asset, size(), devicePixelRatioF());
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
    else
        AppAssets::paintMusicNote(painter, QRectF(rect()).adjusted(m_size * 0.28, m_size * 0.28, -m_size * 0.28, -m_size * 0.28),
                                  QColor::fromRgba(0xB3FFFFFF));
}

// ---- Background.

DeviceCardBackground::DeviceCardBackground(QWidget *card)
    : QObject(card)
    , m_card(card)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(250);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_color follows the fade step by step, so it holds the colour on show and not the target.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_color = value.value<QColor>();
        m_card->update();
    });
}

void DeviceCardBackground::setColor(const QColor &color, bool animate)
{
    // A repeated call with the colour the fade is already heading for changes nothing, so frequent
    // refreshes do not restart it.
    if (color == m_color || (m_animation->state() == QAbstractAnimation::Running && m_animation->endValue().value<QColor>() == color))
        return;
    m_animation->stop();
    // The first colour has nothing to fade from and is applied at once, even when animation is
    // asked for.
    if (!animate || !m_color.isValid()) {
        m_color = color;
        m_card->update();
        return;
    }
    // Starts from the colour on show, so a change in the middle of a fade goes on without a jump.
    m_animation->setStartValue(m_color);
    m_animation->setEndValue(color);
    m_animation->start();
}

// ---- Slider.

DeviceCardSlider::DeviceCardSlider(int minimum, int maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(10);
    setFixedHeight(28);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

int DeviceCardSlider::valueAt(double x) const
{
    // The thumb has a radius of 7, so its centre travels from 7 to width - 7. With width 214 and
    // range 0 to 100, x = 57 gives 50 / 200 and the value 25, or 75 in a right-to-left layout.
    // Positions beyond the ends are clamped, and the lower bound of 1 prevents a division by zero.
    const double ratio = std::clamp((x - 7.0) / std::max(1.0, width() - 14.0), 0.0, 1.0);
    const double r = layoutDirection() == Qt::RightToLeft ? 1 - ratio : ratio;
    return minimum() + int(std::lround(r * (maximum() - minimum())));
}

void DeviceCardSlider::mousePressEvent(QMouseEvent *event)
{
    // A press anywhere on the bar takes the thumb there and starts a drag.
    setSliderDown(true);
    // The slider has to be marked as down first, because QSlider reports sliderMoved only in that
    // state.
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void DeviceCardSlider::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only during a drag that began with a press on this slider.
    if (!isSliderDown())
        return;
    setSliderPosition(valueAt(event->position().x()));
    event->accept();
}

void DeviceCardSlider::mouseReleaseEvent(QMouseEvent *event)
{
    // Ending the drag makes QSlider emit sliderReleased, and without tracking it is also the
    // moment the value takes over the dragged position.
    if (isSliderDown())
        setSliderDown(false);
    event->accept();
}

void DeviceCardSlider::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The inset of 7 has to match the one in valueAt, or the thumb would not sit under the
    // pointer.
    const double left = 7, right = width() - 7, cy = height() / 2.0;
    // Uses sliderPosition and not value, so the thumb follows a drag even when the value changes
    // only on release. A range of zero length divides by 1.
    const double ratio = (sliderPosition() - minimum()) / double(std::max(1, maximum() - minimum()));
    const double x = rtl ? right - ratio * (right - left) : left + ratio * (right - left);
    // The bar doubles in thickness while it is dragged.
    const double track = isSliderDown() ? 6 : 3;
    // A disabled slider ignores its own colour. An enabled one without a colour takes the theme's
    // main text colour.
    QColor active = isEnabled() ? (m_color.isValid() ? m_color : p.primaryText) : p.iconDisabled;
    QColor inactive = active;
    inactive.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inactive);
    painter.drawRoundedRect(QRectF(left, cy - track / 2, right - left, track), track / 2, track / 2);
    painter.setBrush(active);
    // The filled part runs from the thumb to the minimum end, which is the right edge in
    // right-to-left layouts.
    const QRectF fill = rtl ? QRectF(x, cy - track / 2, right - x, track) : QRectF(left, cy - track / 2, x - left, track);
    painter.drawRoundedRect(fill, track / 2, track / 2);
    painter.drawEllipse(QPointF(x, cy), 7, 7);
}

