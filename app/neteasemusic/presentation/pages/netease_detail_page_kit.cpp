#include "neteasemusic/presentation/pages/netease_detail_page_kit.h"

#include "core/utils/error_text.h"
#include "core/utils/task_utils.h"
#include "data/services/api_errors.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/images/netease_native_image_cache.h"
#include "neteasemusic/data/netease_image_resolver.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/pages/netease_detail_pages.h"
#include "neteasemusic/presentation/pages/netease_tab_support.h"
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "presentation/navigation/app_navigator.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/netease_style.h"
#include "presentation/widgets/common/cover_image_cache.h"
#include "presentation/widgets/common/gif_loading_widget.h"
#include "presentation/widgets/common/playing_marks.h"
#include "presentation/widgets/common/pull_to_refresh.h"
#include "presentation/widgets/player/floating_mini_player.h"
#include "presentation/widgets/player/music_blur_gradient_background.h"
#include "providers/music_provider.h"
#include "providers/playback/cover_palette_extractor.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace {

constexpr QRgb kAccent = 0xFFE5484D;
constexpr QRgb kPlaying = 0xFFFF3A3A;
constexpr QRgb kNameIdle = 0xFFEDEDED;
constexpr QRgb kGrey = 0xFF8E8E93;
constexpr QRgb kErrorText = 0xFFFF7A7A;
constexpr QRgb kLoadingBox = 0xFF242824;
constexpr int kColumnMax = 720;

MemoryPressureSource *&pressureOverride()
{
    static MemoryPressureSource *source = nullptr;
    return source;
}

QColor blendOver(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    const double b = bottom.alphaF() * (1 - a);
    const double out = a + b;
    if (out <= 0)
        return QColor(0, 0, 0, 0);
    const auto mix = [&](double t, double u) { return (t * a + u * b) / out; };
    QColor c;
    c.setRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())), float(mix(top.blueF(), bottom.blueF())),
              float(out));
    return c;
}

QLabel *textLabel(const QString &text, int px, QFont::Weight weight, QRgb colour, QWidget *parent)
{
    return NetEaseTabSupport::label(text, px, weight, QColor::fromRgba(colour), parent);
}

} // namespace

// Memory pressure

MemoryPressureSource &MemoryPressureSource::instance()
{
    if (pressureOverride())
        return *pressureOverride();
    static MemoryPressureSource idle;
    return idle;
}

void MemoryPressureSource::setInstanceForTesting(MemoryPressureSource *source) { pressureOverride() = source; }

// Rules

namespace NetEaseDetailRules {

QString qualityLabel(NetEaseTrackQualityLevel level, const S &s)
{
    switch (level) {
    case NetEaseTrackQualityLevel::dolby:
        return s.neteaseQualityDolby();
    case NetEaseTrackQualityLevel::vivid:
    case NetEaseTrackQualityLevel::sky:
        return s.neteaseQualityImmersive();
    case NetEaseTrackQualityLevel::master:
        return s.neteaseQualityMaster();
    case NetEaseTrackQualityLevel::hifi:
        return s.neteaseQualityHiFi();
    case NetEaseTrackQualityLevel::hires:
        return QStringLiteral("Hi-Res");
    case NetEaseTrackQualityLevel::lossless:
        return QStringLiteral("SQ");
    case NetEaseTrackQualityLevel::high:
    case NetEaseTrackQualityLevel::standard:
        break;
    }
    return QStringLiteral("HQ");
}

QStringList rowTags(const NetEasePlaylistSong &song, const S &s, bool hqFallback)
{
    QStringList tags;
    if (song.vip)
        tags.append(QStringLiteral("VIP"));
    if (song.qualityLevel)
        tags.append(qualityLabel(*song.qualityLevel, s));
    else if (hqFallback && song.highQuality)
        tags.append(QStringLiteral("HQ"));
    if (song.isSpatialAudio && song.qualityLevel != NetEaseTrackQualityLevel::dolby)
        tags.append(s.neteaseQualityDolby());
    return tags;
}

NetEaseOpenApiCard songCard(const NetEasePlaylistSong &song)
{
    NetEaseOpenApiCard card;
    card.id = song.serviceId();
    card.title = song.name;
    card.subtitle = song.artist;
    card.coverUrl = song.coverUrl;
    card.resourceType = QStringLiteral("song");
    card.extSongId = song.serviceId();
    card.artist = song.artist;
    card.vipPlayFlag = song.vip;
    return card;
}

QList<NetEasePlaylistSong> rotatedFrom(const QList<NetEasePlaylistSong> &songs, int index)
{
    if (index <= 0 || index >= songs.size())
        return songs;
    return songs.mid(index) + songs.mid(0, index);
}

QList<NetEaseOpenApiCard> playableCards(const QList<NetEasePlaylistSong> &songs)
{
    QList<NetEaseOpenApiCard> cards;
    cards.reserve(songs.size());
    for (const NetEasePlaylistSong &song : songs)
        if (!song.serviceId().trimmed().isEmpty())
            cards.append(songCard(song));
    return cards;
}

QList<NetEasePlaylistSong> newRows(const QList<NetEasePlaylistSong> &shown, const QList<NetEasePlaylistSong> &next)
{
    QSet<QString> seen;
    for (const NetEasePlaylistSong &song : shown)
        seen.insert(song.id);
    QList<NetEasePlaylistSong> out;
    for (const NetEasePlaylistSong &song : next) {
        if (song.id.isEmpty() || seen.contains(song.id))
            continue;
        seen.insert(song.id);
        out.append(song);
    }
    return out;
}

bool playlistHasMore(std::optional<bool> flag, int offset, int recordCount, std::optional<qint64> total, bool firstPage, int newRowCount)
{
    bool more = flag.value_or(recordCount >= 100);
    if (total && offset + recordCount >= *total)
        more = false;
    if (!firstPage && (recordCount == 0 || newRowCount == 0))
        more = false;
    return more;
}

QString stripException(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

bool isCancelled(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiClientError &e) {
        return e.kind() == ApiClientError::Kind::cancelled;
    } catch (...) {
    }
    return false;
}

QString failureText(const std::exception_ptr &error) { return stripException(errorText(error)); }

QColor toplistPinnedColor(std::optional<QRgb> base)
{
    if (!base)
        return QColor::fromRgba(0xFF394236);
    const QColor first = blendOver(QColor::fromRgba(0xB1455135), QColor::fromRgba(*base));
    return blendOver(QColor::fromRgba(0x26000000), first);
}

QColor albumPinnedColor(std::optional<QRgb> firstColour)
{
    if (!firstColour)
        return QColor::fromRgba(0xFF15191D);
    const QColor from = QColor::fromRgba(*firstColour);
    const QColor to = QColor::fromRgba(0xFF0B0D10);
    const auto lerp = [](int a, int b) { return int(std::lround(a + (b - a) * 0.38)); };
    return QColor(lerp(from.red(), to.red()), lerp(from.green(), to.green()), lerp(from.blue(), to.blue()), lerp(from.alpha(), to.alpha()));
}

bool sameGradient(const std::optional<QList<QRgb>> &a, const std::optional<QList<QRgb>> &b)
{
    if (!a && !b)
        return true;
    if (!a || !b || a->size() != b->size())
        return false;
    return *a == *b;
}

std::function<QCoro::Task<bool>(NetEaseOpenApiCard)> playCheck(QPointer<QWidget> page)
{
    return [page](NetEaseOpenApiCard card) -> QCoro::Task<bool> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(800);
        co_await timer;
        if (!page)
            co_return false;
        MusicProvider *music = AppScope::find<MusicProvider>(page.data());
        const std::optional<QString> artist = card.artist ? card.artist : card.subtitle;
        co_return music && music->isCurrentSongMatch(artist, card.title);
    };
}

Limits &limits()
{
    static Limits value;
    return value;
}

} // namespace NetEaseDetailRules

// Song tile

NetEaseDetailSongTile::NetEaseDetailSongTile(const NetEasePlaylistSong &song, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_song(song)
    , m_options(options)
{
    setObjectName(QStringLiteral("netease-detail-song"));
    setFixedHeight(options.height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    m_tags = NetEaseDetailRules::rowTags(song, S::of(parent), options.hqFallback);
    m_cover = new NetEaseNativeImage(this);
    NetEaseNativeImage::Style style;
    style.background = QColor::fromRgba(kLoadingBox);
    style.iconSize = 18;
    style.radius = options.coverRadius;
    m_cover->setStyle(style);
    m_cover->setFixedSize(50, 50);
    m_cover->setLogicalSize(50, 50);
    m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cover->setUrl(song.coverUrl);
    m_overlay = new NetEasePlaybackCoverOverlay(options.rank > 0 ? static_cast<QWidget *>(this) : m_cover, 20);
    m_overlay->setRadius(options.coverRadius);
    if (options.rank > 0)
        m_overlay->setGeometry(0, 0, 0, 0);
    else
        m_overlay->setGeometry(0, 0, 50, 50);
    connect(m_overlay, &NetEasePlaybackCoverOverlay::stateChanged, this, [this](NetEasePlaybackVisualState) { refreshMark(); });
    m_overlay->setRow({song.serviceId(), song.name, song.artist.trimmed()});
    m_more = new NetEaseMoreIcon(24, QStringLiteral("assets/images/icon_more.png"), true, this);
    m_more->setAccessibleName(QStringLiteral("more"));
    connect(m_more, &NetEaseMoreIcon::tapped, this, &NetEaseDetailSongTile::menuRequested);
    refreshMark();
    layoutChildren();
}

QColor NetEaseDetailSongTile::rankColor(int rank) { return QColor::fromRgba(rank >= 1 && rank <= 3 ? kPlaying : kGrey); }

void NetEaseDetailSongTile::refreshMark()
{
    const NetEasePlaybackVisualState state = m_overlay->state();
    if (state != m_state || (m_options.rank > 0 && state != NetEasePlaybackVisualState::idle && !m_bars && !m_ring)) {
        m_state = state;
        if (m_options.rank > 0) {
            delete m_bars;
            m_bars = nullptr;
            delete m_ring;
            m_ring = nullptr;
            if (state == NetEasePlaybackVisualState::playing) {
                m_bars = new PlayingBarsIndicator(QColor::fromRgba(kPlaying), this);
                m_bars->show();
            } else if (state == NetEasePlaybackVisualState::preparing) {
                m_ring = new PreparingRingIndicator(QColor::fromRgba(kAccent), this);
                m_ring->show();
            }
            layoutChildren();
        }
        update();
    }
}

void NetEaseDetailSongTile::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    update();
}

void NetEaseDetailSongTile::layoutChildren()
{
    if (!m_cover || !m_more)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int h = height();
    int x = 0;
    if (m_options.rank > 0) {
        const QRect mark(x + 2, (h - 18) / 2, 18, 18);
        if (m_bars)
            m_bars->setGeometry(QStyle::visualRect(layoutDirection(), rect(), mark));
        if (m_ring)
            m_ring->setGeometry(QStyle::visualRect(layoutDirection(), rect(), mark));
        x += 22 + 8;
    }
    m_cover->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, (h - 50) / 2, 50, 50)));
    const QRect more(width() - 36, (h - 36) / 2, 36, 36);
    m_more->setGeometry(QStyle::visualRect(layoutDirection(), rect(), more));
    Q_UNUSED(rtl);
}

QRect NetEaseDetailSongTile::textRect() const
{
    const int left = (m_options.rank > 0 ? 30 : 0) + 50 + 12;
    return QRect(left, 0, qMax(0, width() - left - 44), height());
}

void NetEaseDetailSongTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void NetEaseDetailSongTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        layoutChildren();
    QWidget::changeEvent(event);
}

void NetEaseDetailSongTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hover || m_focused) {
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()).adjusted(-6, -4, 6, 4), 10, 10);
        painter.fillPath(back, QColor(255, 255, 255, m_focused ? 26 : 14));
    }
    const Qt::LayoutDirection dir = layoutDirection();
    if (m_options.rank > 0 && m_state == NetEasePlaybackVisualState::idle) {
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(rankColor(m_options.rank));
        painter.drawText(QStyle::visualRect(dir, rect(), QRect(0, 0, 22, height())), Qt::AlignCenter, QString::number(m_options.rank));
    }
    const QRect text = textRect();
    const bool active = m_state != NetEasePlaybackVisualState::idle;
    QFont nameFont = font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(QColor::fromRgba(active ? kPlaying : kNameIdle));
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameBox(text.left(), height() / 2 - 22, text.width(), 22);
    painter.drawText(QStyle::visualRect(dir, rect(), nameBox), Qt::AlignVCenter | Qt::AlignLeading,
                     nameMetrics.elidedText(m_song.name, Qt::ElideRight, text.width()));

    // The second line: heart, tags, artist.
    int x = text.left();
    const int lineTop = height() / 2 + 3;
    if (m_options.showLiked && m_song.liked) {
        const QRect heart(x, lineTop, 14, 14);
        QPainterPath path;
        const QRectF r = QStyle::visualRect(dir, rect(), heart);
        path.moveTo(r.center().x(), r.bottom() - 1);
        path.cubicTo(r.left() - 2, r.top() + r.height() * 0.45, r.left() + r.width() * 0.25, r.top() - 2, r.center().x(), r.top() + r.height() * 0.3);
        path.cubicTo(r.right() - r.width() * 0.25, r.top() - 2, r.right() + 2, r.top() + r.height() * 0.45, r.center().x(), r.bottom() - 1);
        painter.fillPath(path, QColor::fromRgba(kPlaying));
        x += 14 + 6;
    }
    QFont tagFont = font();
    tagFont.setPixelSize(11);
    tagFont.setWeight(QFont::Medium);
    const QFontMetrics tagMetrics(tagFont);
    painter.setFont(tagFont);
    for (const QString &tag : m_tags) {
        const int w = tagMetrics.horizontalAdvance(tag) + 6;
        const QRect box = QStyle::visualRect(dir, rect(), QRect(x, lineTop, w, 14));
        painter.setPen(QPen(QColor::fromRgba(kPlaying), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.drawText(box, Qt::AlignCenter, tag);
        x += w + 6;
    }
    QFont artistFont = font();
    artistFont.setPixelSize(12);
    painter.setFont(artistFont);
    painter.setPen(QColor::fromRgba(kGrey));
    const int rest = qMax(0, text.right() - x);
    const QRect artistBox(x, lineTop - 2, rest, 18);
    painter.drawText(QStyle::visualRect(dir, rect(), artistBox), Qt::AlignVCenter | Qt::AlignLeading,
                     QFontMetrics(artistFont).elidedText(m_song.artist.trimmed(), Qt::ElideRight, rest));
}

bool NetEaseDetailSongTile::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QFont nameFont = font();
        nameFont.setPixelSize(15);
        if (QFontMetrics(nameFont).horizontalAdvance(m_song.name) > textRect().width())
            QToolTip::showText(help->globalPos(), m_song.name, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void NetEaseDetailSongTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
    QWidget::mouseReleaseEvent(event);
}

void NetEaseDetailSongTile::contextMenuEvent(QContextMenuEvent *) { Q_EMIT menuRequested(); }

void NetEaseDetailSongTile::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void NetEaseDetailSongTile::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

// Actions row

namespace {

// A group that taps as a whole.
class TapGroup : public QWidget {
public:
    TapGroup(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

// The red round play button of play all.
class PlayAllIcon : public QWidget {
public:
    explicit PlayAllIcon(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(kAccent));
        p.drawEllipse(rect());
        QPainterPath tri;
        tri.moveTo(16, 12);
        tri.lineTo(28, 20);
        tri.lineTo(16, 28);
        tri.closeSubpath();
        p.fillPath(tri, Qt::white);
    }
};

} // namespace

NetEaseDetailActionsRow::NetEaseDetailActionsRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("netease-detail-actions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_playAll = new TapGroup([this] { Q_EMIT playAllTapped(); }, this);
    m_playAll->setObjectName(QStringLiteral("netease-play-all"));
    auto *playRow = new QHBoxLayout(m_playAll);
    playRow->setContentsMargins(0, 0, 0, 0);
    playRow->setSpacing(10);
    playRow->addWidget(new PlayAllIcon(m_playAll));
    m_playAllText = textLabel(S::of(parent).playAll(), 16, QFont::DemiBold, 0xFFFFFFFF, m_playAll);
    playRow->addWidget(m_playAllText);
    row->addWidget(m_playAll);
    row->addStretch(1);
    m_collect = new TapGroup([this] { Q_EMIT collectTapped(); }, this);
    m_collect->setObjectName(QStringLiteral("netease-collect"));
    auto *collectRow = new QHBoxLayout(m_collect);
    collectRow->setContentsMargins(0, 0, 0, 0);
    collectRow->setSpacing(6);
    m_collectText = textLabel(QString(), 14, QFont::Medium, 0xFFEDEDED, m_collect);
    collectRow->addWidget(m_collectText);
    row->addWidget(m_collect);
}

void NetEaseDetailActionsRow::setCollectShown(bool shown) { m_collect->setVisible(shown); }
bool NetEaseDetailActionsRow::collectShown() const { return !m_collect->isHidden(); }
QString NetEaseDetailActionsRow::collectText() const { return m_collectText->text(); }
void NetEaseDetailActionsRow::setPlayAllText(const QString &text) { m_playAllText->setText(text); }

void NetEaseDetailActionsRow::setCollected(bool collected, const QString &label, const QString &collectedIcon, const QString &plainIcon)
{
    m_collectText->setText(label);
    const QString icon = collected ? collectedIcon : plainIcon;
    if (icon == m_icon && m_collectIcon)
        return;
    m_icon = icon;
    delete m_collectIcon;
    m_collectIcon = new NetEaseMoreIcon(24, icon, false, m_collect);
    m_collectIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    static_cast<QHBoxLayout *>(m_collect->layout())->insertWidget(0, m_collectIcon);
}

// Top bar

NetEaseDetailTopBar::NetEaseDetailTopBar(QWidget *parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("netease-detail-top-bar"));
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    m_back = new NetEaseBackButton(this);
    m_back->setObjectName(QStringLiteral("netease-back"));
    connect(m_back, &NetEaseBackButton::tapped, this, &NetEaseDetailTopBar::backTapped);
    m_more = new NetEaseMoreIcon(20, QStringLiteral("assets/images/svg/icon_neatese_dot.svg"), true, this);
    m_more->setObjectName(QStringLiteral("netease-detail-more"));
    connect(m_more, &NetEaseMoreIcon::tapped, this, &NetEaseDetailTopBar::moreTapped);
    setFixedHeight(kHeight);
}

void NetEaseDetailTopBar::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void NetEaseDetailTopBar::setBackgroundColor(const QColor &color)
{
    m_color = color;
    update();
}

void NetEaseDetailTopBar::setMoreShown(bool shown) { m_more->setVisible(shown); }

void NetEaseDetailTopBar::setPinned(bool pinned)
{
    if (pinned == m_pinned)
        return;
    m_pinned = pinned;
    m_fade->stop();
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(pinned ? 1.0 : 0.0);
    m_fade->start();
}

void NetEaseDetailTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Qt::LayoutDirection dir = layoutDirection();
    const QSize back = m_back->size();
    m_back->move(QStyle::visualRect(dir, rect(), QRect((58 - back.width()) / 2, (kHeight - back.height()) / 2, back.width(), back.height())).topLeft());
    const QSize more = m_more->sizeHint().isValid() ? m_more->sizeHint() : QSize(32, 32);
    m_more->setGeometry(QStyle::visualRect(dir, rect(), QRect(width() - 58 + (58 - 32) / 2, (kHeight - 32) / 2, 32, 32)));
    Q_UNUSED(more);
}

void NetEaseDetailTopBar::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0.001)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.fillRect(rect(), m_color);
    QFont font = this->font();
    font.setPixelSize(17);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(0xFFFFFFFF));
    const QRect text = rect().adjusted(58, 0, -58, 0);
    painter.drawText(text, Qt::AlignCenter, QFontMetrics(font).elidedText(m_title, Qt::ElideRight, text.width()));
}

// Page frame

NetEaseDetailPageBase::NetEaseDetailPageBase(const QString &objectName, const NetEaseOpenApiCard &card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    setObjectName(objectName);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_gradient = new MusicBlurGradientBackground(this);
    m_gradient->setObjectName(QStringLiteral("netease-detail-background"));
    m_gradient->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_background = m_gradient;

    QWidget *content = nullptr;
    QVBoxLayout *outer = nullptr;
    m_scroll = NetEaseTabSupport::makeScroll(this, &content, &outer, 0, NetEaseDetailTopBar::kHeight, 112);
    m_scroll->setObjectName(QStringLiteral("netease-detail-scroll"));
    m_scroll->setStyleSheet(NetEaseTabSupport::scrollStyle());
    // The page keeps the keyboard: Up and Down move between rows rather than scroll.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_column = new QWidget(content);
    m_column->setMaximumWidth(kColumnMax);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(20, 0, 20, 0);
    m_columnLayout->setSpacing(0);
    outer->addWidget(m_column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    m_cover = new NetEaseNativeImage(m_column);
    m_cover->setObjectName(QStringLiteral("netease-detail-cover"));
    NetEaseNativeImage::Style coverStyle;
    coverStyle.background = QColor::fromRgba(kLoadingBox);
    coverStyle.iconSize = 30;
    coverStyle.radius = 30;
    m_cover->setStyle(coverStyle);
    m_columnLayout->addSpacing(8);
    m_columnLayout->addWidget(m_cover, 0, Qt::AlignHCenter);
    m_columnLayout->addSpacing(18);
    m_titleLabel = textLabel(QString(), 24, QFont::Bold, 0xFFFFFFFF, m_column);
    m_titleLabel->setObjectName(QStringLiteral("netease-detail-title"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_columnLayout->addWidget(m_titleLabel);
    m_columnLayout->addSpacing(6);
    m_subtitleLabel = textLabel(QString(), 14, QFont::Normal, kGrey, m_column);
    m_subtitleLabel->setObjectName(QStringLiteral("netease-detail-subtitle"));
    m_subtitleLabel->setAlignment(Qt::AlignCenter);
    m_columnLayout->addWidget(m_subtitleLabel);
    m_extraLabel = textLabel(QString(), 13, QFont::Normal, kGrey, m_column);
    m_extraLabel->setObjectName(QStringLiteral("netease-detail-extra"));
    m_extraLabel->setAlignment(Qt::AlignCenter);
    m_extraLabel->hide();
    m_columnLayout->addWidget(m_extraLabel);
    m_columnLayout->addSpacing(18);
    m_actions = new NetEaseDetailActionsRow(m_column);
    connect(m_actions, &NetEaseDetailActionsRow::playAllTapped, this, [this] { playAllTapped(); });
    connect(m_actions, &NetEaseDetailActionsRow::collectTapped, this, [this] { collectTapped(); });
    m_columnLayout->addWidget(m_actions);
    m_columnLayout->addSpacing(18);

    m_stateBlock = new QWidget(m_column);
    m_stateBlock->setObjectName(QStringLiteral("netease-detail-state"));
    auto *stateColumn = new QVBoxLayout(m_stateBlock);
    stateColumn->setContentsMargins(0, 46, 0, 46);
    stateColumn->setSpacing(10);
    m_spinner = new GifLoadingWidget(44, QColor::fromRgba(kAccent), 800, m_stateBlock);
    m_spinner->setFixedSize(44, 44);
    stateColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_stateText = textLabel(QString(), 14, QFont::Normal, kGrey, m_stateBlock);
    m_stateText->setObjectName(QStringLiteral("netease-detail-state-text"));
    m_stateText->setTextFormat(Qt::PlainText);
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setWordWrap(true);
    stateColumn->addWidget(m_stateText);
    auto *retry = new QPushButton(m_stateBlock);
    retry->setObjectName(QStringLiteral("netease-detail-retry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFlat(true);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: #E5484D; background: transparent; border: none; font-size: 15px; padding: 6px 14px; }"
                                        "QPushButton:hover, QPushButton:focus { background: rgba(255,255,255,0.08); border-radius: 8px; }"));
    connect(retry, &QPushButton::clicked, this, [this] { reload(); });
    m_retry = retry;
    stateColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    m_columnLayout->addWidget(m_stateBlock);

    m_rowsBox = new QWidget(m_column);
    m_rowsBox->setObjectName(QStringLiteral("netease-detail-rows"));
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(m_rowSpacing);
    m_columnLayout->addWidget(m_rowsBox);
    m_moreSpinner = new GifLoadingWidget(20, QColor::fromRgba(kAccent), 800, m_column);
    m_moreSpinner->setObjectName(QStringLiteral("netease-detail-more-spinner"));
    m_moreSpinner->setFixedSize(20, 20);
    m_moreSpinner->hide();
    m_columnLayout->addSpacing(12);
    m_columnLayout->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);

    m_pull = new PullToRefresh(m_scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { reload(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScroll(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onScroll(); });

    m_topBar = new NetEaseDetailTopBar(this);
    connect(m_topBar, &NetEaseDetailTopBar::backTapped, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    connect(m_topBar, &NetEaseDetailTopBar::moreTapped, this, [this] { moreTapped(); });

    m_miniPlayer = FloatingMiniPlayer::create(this);
    setHeader(card.title, card.subtitle.value_or(QString()).trimmed(), card.coverUrl);
}

NetEaseDetailPageBase::~NetEaseDetailPageBase() { m_closed = true; }

void NetEaseDetailPageBase::markClosed() { m_closed = true; }

QString NetEaseDetailPageBase::shownState() const
{
    if (m_isLoading && m_songs.isEmpty())
        return QStringLiteral("loading");
    if (m_errorMessage && m_songs.isEmpty())
        return QStringLiteral("error");
    if (m_songs.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("rows");
}

void NetEaseDetailPageBase::setHeader(const QString &title, const QString &subtitle, const QString &coverUrl)
{
    m_titleLabel->setText(title);
    m_subtitleLabel->setText(subtitle);
    m_topBar->setTitle(title);
    if (m_cover->url() != coverUrl)
        m_cover->setUrl(coverUrl);
}

void NetEaseDetailPageBase::setExtraLine(const QString &text)
{
    m_extraLabel->setText(text);
    m_extraLabel->setVisible(!text.isEmpty());
}

void NetEaseDetailPageBase::redraw()
{
    ++m_redraws;
    const QString state = shownState();
    const bool rows = state == QLatin1String("rows");
    m_stateBlock->setVisible(!rows);
    m_spinner->setVisible(state == QLatin1String("loading"));
    m_retry->setVisible(state == QLatin1String("error"));
    m_stateText->setVisible(state != QLatin1String("loading"));
    if (state == QLatin1String("error")) {
        m_stateText->setText(*m_errorMessage);
        QPalette palette = m_stateText->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kErrorText));
        m_stateText->setPalette(palette);
        static_cast<QPushButton *>(m_retry)->setText(S::of(this).retry());
    } else if (state == QLatin1String("empty")) {
        m_stateText->setText(m_emptyText.isEmpty() ? S::of(this).playlistNoSongs() : m_emptyText);
        QPalette palette = m_stateText->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(kGrey));
        m_stateText->setPalette(palette);
    }
    m_rowsBox->setVisible(rows);
    m_moreSpinner->setVisible(m_isLoadingMore);
    m_topBar->setBackgroundColor(pinnedColor());
    if (!m_isLoading)
        finishRefreshSpinner();
}

void NetEaseDetailPageBase::finishRefreshSpinner()
{
    if (m_pull && m_pull->isRefreshing())
        m_pull->setRefreshing(false);
}

NetEaseDetailSongTile::Options NetEaseDetailPageBase::tileOptions(int) const { return {}; }

void NetEaseDetailPageBase::setRows(const QList<NetEasePlaylistSong> &rows)
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_songs.clear();
    m_focusRow = -1;
    appendRows(rows);
}

void NetEaseDetailPageBase::appendRows(const QList<NetEasePlaylistSong> &rows)
{
    m_rowsLayout->setSpacing(m_rowSpacing);
    for (const NetEasePlaylistSong &song : rows) {
        const int index = int(m_songs.size());
        m_songs.append(song);
        auto *tile = new NetEaseDetailSongTile(song, tileOptions(index), m_rowsBox);
        connect(tile, &NetEaseDetailSongTile::activated, this, [this, tile] {
            const int at = int(m_tiles.indexOf(tile));
            if (at >= 0) {
                focusRow(at);
                playRow(at);
            }
        });
        connect(tile, &NetEaseDetailSongTile::menuRequested, this, [this, tile] {
            const int at = int(m_tiles.indexOf(tile));
            if (at >= 0)
                openRowSheet(at);
        });
        m_tiles.append(tile);
        m_rowsLayout->addWidget(tile);
    }
}

void NetEaseDetailPageBase::openRowSheet(int index)
{
    if (index < 0 || index >= m_songs.size())
        return;
    const NetEasePlaylistSong song = m_songs.at(index);
    const QString artist = song.artist.trimmed();
    NetEaseSongActionSheetArgs args;
    args.title = song.name;
    args.subtitle = artist;
    args.coverUrl = song.coverUrl;
    args.songId = song.serviceId();
    args.isLiked = song.liked;
    QPointer<NetEaseDetailPageBase> self(this);
    if (!artist.isEmpty())
        args.onViewArtistTap = [self, artist, song] {
            if (self)
                self->openArtist(artist, song.coverUrl);
        };
    args.onViewAlbumTap = [self, song, artist] {
        if (self)
            self->openAlbum(song.name, artist, song.coverUrl);
    };
    showNetEaseSongActionSheet(this, args);
}

void NetEaseDetailPageBase::openArtist(const QString &artist, const QString &coverUrl)
{
    NetEaseOpenApiCard made;
    made.id = artist;
    made.title = artist;
    made.artist = artist;
    made.subtitle = S::of(this).neteaseArtistLabel();
    made.coverUrl = coverUrl;
    made.resourceType = QStringLiteral("artist");
    AppNavigator::push(this, [made] { return new NetEaseArtistDetailPage(made); });
}

void NetEaseDetailPageBase::openAlbum(const QString &title, const QString &artist, const QString &coverUrl)
{
    NetEaseOpenApiCard made;
    made.title = title;
    made.subtitle = artist.isEmpty() ? std::nullopt : std::optional<QString>(artist);
    made.artist = made.subtitle;
    made.coverUrl = coverUrl;
    made.resourceType = QStringLiteral("album");
    AppNavigator::push(this, [made] { return new NetEaseAlbumDetailPage(made, false); });
}

QColor NetEaseDetailPageBase::pinnedColor() const { return m_coverBaseColor ? QColor::fromRgba(*m_coverBaseColor) : QColor::fromRgba(0xFF050505); }

void NetEaseDetailPageBase::coloursChanged()
{
    if (m_gradient)
        m_gradient->setColors(m_coverBaseColor, m_coverGradientColors);
    m_topBar->setBackgroundColor(pinnedColor());
}

void NetEaseDetailPageBase::updateCoverColours(const QString &coverUrl)
{
    const std::optional<QString> key = NetEaseImageResolver::buildCacheKey(coverUrl);
    const bool held = m_coverBaseColor.has_value() || m_coverGradientColors.has_value();
    if (key && key == m_paletteCacheKey && held)
        return;
    if (!key && !coverUrl.trimmed().isEmpty() && coverUrl == m_paletteSource)
        return;
    m_paletteCacheKey = key;
    m_paletteSource = coverUrl;
    const int generation = ++m_paletteGeneration;
    _loadPalette(coverUrl, key, generation);
}

void NetEaseDetailPageBase::_loadPalette(QString coverUrl, std::optional<QString> key, int generation)
{
    // The palette image comes through the byte cache; the extraction decodes off the UI thread.
    NetEaseImageResolver::loadPaletteImage(coverUrl, this, [this, key, generation](const std::optional<NetEaseDisplayImage> &found) {
        if (m_closed || m_paletteGeneration != generation)
            return;
        if (!found) {
            if (m_coverBaseColor || m_coverGradientColors) {
                m_coverBaseColor.reset();
                m_coverGradientColors.reset();
                coloursChanged();
            }
            return;
        }
        runDetached(_refreshColours(*found, key, generation), QStringLiteral("[NetEaseDetailPage] cover colours"));
    });
}

QCoro::Task<> NetEaseDetailPageBase::_refreshColours(NetEaseDisplayImage found, std::optional<QString> key, int generation)
{
    QPointer<NetEaseDetailPageBase> self(this);
    CoverImageSource source;
    if (found.kind == NetEaseDisplayImage::Kind::memory)
        source = CoverImageSource::fromBytes(found.bytes);
    else if (found.kind == NetEaseDisplayImage::Kind::network)
        source = CoverImageSource::fromNetwork(found.location, found.headers);
    else
        source = CoverImageSource::fromFile(found.location);
    auto extract = CoverPaletteExtractor::extractGradientColors(source, key);
    const std::optional<QList<QRgb>> colours = co_await std::move(extract);
    if (!self || self->m_closed || self->m_paletteGeneration != generation)
        co_return;
    std::optional<QList<QRgb>> gradient;
    if (colours && colours->size() >= 2)
        gradient = colours->mid(0, 2);
    std::optional<QRgb> base = gradient ? std::optional<QRgb>(gradient->first()) : std::nullopt;
    if (!gradient && colours && !colours->isEmpty())
        base = colours->first();
    if (base == self->m_coverBaseColor && NetEaseDetailRules::sameGradient(gradient, self->m_coverGradientColors))
        co_return;
    self->m_coverBaseColor = base;
    self->m_coverGradientColors = gradient;
    self->coloursChanged();
}

void NetEaseDetailPageBase::onScroll()
{
    if (m_closed)
        return;
    updatePinnedHeaderVisibility();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - 260)
        nearEnd();
}

void NetEaseDetailPageBase::updatePinnedHeaderVisibility()
{
    // Only a laid-out title counts.
    if (!isVisible() || !m_titleLabel->isVisible() || m_titleLabel->height() <= 0)
        return;
    // The title's top edge against the top inset + 8, both in this page's coordinates.
    const int top = m_titleLabel->mapTo(this, QPoint(0, 0)).y();
    const bool pinned = top <= kTopInset + 8;
    if (pinned != m_showPinnedHeader) {
        m_showPinnedHeader = pinned;
        m_topBar->setPinned(pinned);
    }
}

void NetEaseDetailPageBase::layoutCover()
{
    const int columnWidth = qMin(width(), kColumnMax);
    const int side = std::clamp(columnWidth - 40, m_coverMin, m_coverMax);
    m_cover->setFixedSize(side, side);
    m_cover->setLogicalSize(side, side);
}

void NetEaseDetailPageBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_scroll->setGeometry(rect());
    m_topBar->setGeometry(0, kTopInset, width(), NetEaseDetailTopBar::kHeight);
    m_topBar->raise();
    layoutCover();
    m_column->setFixedWidth(qMin(width(), kColumnMax));
    if (m_miniPlayer)
        FloatingMiniPlayer::place(m_miniPlayer, this);
    QTimer::singleShot(0, this, [this] { updatePinnedHeaderVisibility(); });
}

void NetEaseDetailPageBase::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layoutCover();
}

void NetEaseDetailPageBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void NetEaseDetailPageBase::focusRow(int row)
{
    if (m_focusRow >= 0 && m_focusRow < m_tiles.size())
        m_tiles.at(m_focusRow)->setFocused(false);
    m_focusRow = row;
    if (row >= 0 && row < m_tiles.size()) {
        m_tiles.at(row)->setFocused(true);
        m_scroll->ensureWidgetVisible(m_tiles.at(row), 0, 60);
    }
}

void NetEaseDetailPageBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        return;
    }
    QWidget::mousePressEvent(event);
}

void NetEaseDetailPageBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
        return;
    }
    if (NetEaseTabSupport::isRefreshKey(event)) {
        if (m_pull)
            m_pull->setRefreshing(true);
        reload();
        return;
    }
    if (!m_tiles.isEmpty()) {
        if (event->key() == Qt::Key_Down) {
            focusRow(qMin(int(m_tiles.size()) - 1, m_focusRow + 1));
            return;
        }
        if (event->key() == Qt::Key_Up) {
            focusRow(qMax(0, m_focusRow - 1));
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_focusRow >= 0) {
            playRow(m_focusRow);
            return;
        }
        if (event->key() == Qt::Key_Menu && m_focusRow >= 0) {
            openRowSheet(m_focusRow);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
