/*
 * Shows one album's detail: a header with cover, title, singer and actions above a paged song
 * list, opened with whatever values the caller already knows. Those values fill the member fields
 * first; each answer handled by _loadDetail then overwrites the non-blank ones, and refreshHeader
 * and refreshBody redraw the widgets from the fields and the paging state. Taps on rows, buttons
 * and sheets lead to device commands, the favourite change or a singer page. Because the requests
 * are coroutines that can finish after the page is closed or after a newer request, an answer has
 * to be checked before it touches the page. The two small painted widgets and the clickable row at
 * the top serve only this header.
 */
#include "kugoumusic/presentation/pages/kugou_album_detail_page.h"
#include "kugoumusic/presentation/pages/kugou_singer_pages.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kugoumusic/data/models/kugou_favorite_state.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kugoumusic/data/services/kugou_music_device_control_service.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/data/services/kugou_value_rules.h"
#include "kugoumusic/presentation/state/kugou_collection_item.h"
#include "kugoumusic/presentation/widgets/kugou_album_song_list.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kugoumusic/presentation/widgets/kugou_music_generated_cover.h"
#include "kugoumusic/presentation/widgets/kugou_music_quality_icon.h"
#include "kugoumusic/presentation/widgets/kugou_music_widgets.h"
#include "kugoumusic/presentation/widgets/kugou_palette_background.h"
#include "kugoumusic/presentation/widgets/kugou_song_action_sheet.h"
#include "kit/navigation/app_navigator.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/music_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The album cover with the CD half hidden behind it, to its right, and the white mark.
class AlbumCoverStack : public QWidget {
public:
    explicit AlbumCoverStack(QWidget *parent)
        : QWidget(parent)
    {
        // Fixed because paintEvent works in absolute coordinates: the disc reaches x = 216 and the
        // cover's shadow ends at y = 168, so a smaller widget would cut them off.
        setFixedSize(228, 168);
    }
    void set(const QString &title, const QString &url)
    {
        m_title = title;
        m_url = url.trimmed();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cover(4, 4, 160, 160);
        QSvgRenderer cd(QStringLiteral(":/assets/images/icon_logo_cd.svg"));
        // Drawn first so that the cover hides its left part. The cover spans x = 4 to 164 and the
        // disc x = 68 to 216, which leaves 52 pixels of disc showing on the right.
        cd.render(&p, QRectF(cover.right() - 96, cover.top() + 6, 148, 148));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        // The shadow is the cover's own shape moved down 4 pixels; it has to come before the
        // cover, or it would darken the picture.
        p.drawRoundedRect(cover.translated(0, 4), 12, 12);
        KugouCoverSpec spec;
        spec.title = m_title;
        spec.label = m_title;
        spec.imageSource = m_url;
        spec.radius = 12;
        KugouMusicGeneratedCover::paint(p, cover, spec, m_covers.image(m_url, cover.size().toSize()), devicePixelRatioF());
        QSvgRenderer mark(QStringLiteral(":/assets/images/kugou_icons/logo_white.svg"));
        mark.render(&p, QRectF(cover.right() - 30, cover.top() + 8, 22, 22));
    }

private:
    QString m_title;
    QString m_url;
    KugouCoverLoader m_covers{this};
};

// The singer's small round avatar: the network picture, else the name's first character (or
// "歌") on a dark gradient.
class SingerAvatar : public QWidget {
public:
    explicit SingerAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(24, 24);
        // Mouse events pass through to the ClickRow beneath, so a click on the picture counts as a
        // click on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(const QString &url, const QString &name)
    {
        m_url = url.trimmed();
        m_name = name;
        update();
    }
    static QString fallbackText(const QString &name)
    {
        const QString t = name.trimmed();
        if (t.isEmpty())
            return QStringLiteral("歌");
        // A character outside the basic plane takes two QChars, a high and a low surrogate. Taking
        // only the first would leave half a character, so such a name yields two units and any
        // other name one.
        return t.at(0).isHighSurrogate() && t.size() > 1 ? t.left(2) : t.left(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        // The clip applies to both the picture and the gradient below, so either one comes out
        // round.
        p.setClipPath(circle);
        // An address that is not a network image never reaches the loader. The null image then
        // leads to the gradient and letter, as does a picture the loader has none for.
        const QImage picture = isKugouNetworkImage(m_url) ? m_covers.image(m_url, size()) : QImage();
        if (!picture.isNull()) {
            p.drawImage(QRectF(rect()), picture);
            return;
        }
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor::fromRgba(0xFF4A4F57));
        g.setColorAt(1, QColor::fromRgba(0xFF222326));
        p.fillRect(rect(), g);
        QFont f = pixelFont(font(), 12, QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, localizedUiText(this, fallbackText(m_name)));
    }

private:
    QString m_url;
    QString m_name;
    KugouCoverLoader m_covers{this};
};

// A bare widget that reports clicks through a callback instead of a signal, so it needs no
// Q_OBJECT. Its children must let mouse events through for the whole row to respond, and without a
// callback it does nothing.
class ClickRow : public QWidget {
public:
    std::function<void()> onClick;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position check lets the user cancel by dragging off the row before releasing the
        // button.
        if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick();
    }
};

} // namespace

// The page

KugouAlbumDetailPage::KugouAlbumDetailPage(const KugouAlbumPageInputs &inputs, QWidget *parent)
    : KugouDetailFrame(QStringLiteral("[KugouAlbumDetail]"), parent)
    , m_inputs(inputs)
    , m_homeService(std::make_shared<KugouMusicHomeService>())
    , m_palette(new KugouCoverPalette(this))
{
    setObjectName(QStringLiteral("kugou-album-page"));
    setExposurePage(KugouBiPages::albumDetail);
    // The opener's values are stored trimmed, so blank text counts as missing both for the
    // placeholders and when _pickPreferredText merges the loaded detail.
    _albumTitle = inputs.title.trimmed();
    _albumImagePath = inputs.coverUrl.trimmed();
    _artistName = inputs.artistName.trimmed();
    _intro = inputs.intro.trimmed();
    _qualityLabel = inputs.qualityLabel.trimmed();
    _publishTime = inputs.publishTime.trimmed();
    m_albumExtraId = inputs.albumExtraId.trimmed();
    // An extra id from the opener is taken as the sign of a collected album, which lets the first
    // frame show the filled mark. _refreshFavoriteState later replaces both values.
    m_favorite = !m_albumExtraId.isEmpty();

    scrollArea()->setObjectName(QStringLiteral("kugou-album-scroll"));
    m_hero = new KugouCoverPaletteBackground(content());
    QVBoxLayout *header = addCoverBand(m_hero);
    // Must be set before buildHeader, which makes the header widgets children of this column.
    m_headerColumn = header->parentWidget();
    buildHeader(header);
    m_list = addTrackList(KugouSongRowsView::Style::album, [this] { _loadDetail(true); });
    // A row is identified only by its index, so the rows must stay in the same order and number as
    // m_songs. _loadDetail keeps this by rebuilding the rows from the full song list.
    bindKugouSongRows(this, m_list.rows, m_songs, [this](int i) { _playSong(m_songs.at(i)); }, [this](int i) { _showSongActionSheet(m_songs.at(i)); });
    // Possible only after buildHeader, which creates the title label.
    setPinnedTitle(m_titleLabel);
    finishFrame();
    // The colours arrive later through this signal, so the connection is made before the first
    // _updateCoverGradient call below.
    connect(m_palette, &KugouCoverPalette::changed, this, [this] { m_hero->setColors(m_palette->baseColor(), m_palette->gradientColors()); });

    refreshHeader();
    refreshBody();
    m_palette->_updateCoverGradient(_albumImagePath);
    // The first loads start once the page stands, so its first frame shows the opener's values
    // (a collected album's filled mark among them).
    QTimer::singleShot(0, this, [this] {
        // Neither task is awaited, so the detail and the favourite lookup run side by side and may
        // answer in either order.
        _loadDetail(true);
        _refreshFavoriteState();
    });
}

// Asks for the next page, to be appended. kugouBeginLoad may refuse the request, in which case
// _loadDetail ends without calling the service.
void KugouAlbumDetailPage::scrolledNearEnd() { _loadDetail(false); }

QCoro::Task<> KugouAlbumDetailPage::refreshContent()
{
    // Both tasks are started before either is awaited, so the requests overlap; the refresh
    // completes only when the two have finished.
    auto load = _loadDetail(true);
    auto favorite = _refreshFavoriteState();
    co_await std::move(load);
    co_await std::move(favorite);
}

KugouAlbumDetailPage::~KugouAlbumDetailPage() = default;

// Creates the header widgets from top to bottom with empty texts; refreshHeader fills them.
// Widgets that change later are kept in members, while the back, more and play buttons are not
// needed again.
void KugouAlbumDetailPage::buildHeader(QVBoxLayout *column)
{
    const S &s = S::of(this);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(-8, 0, 0, 0);
    KugouHeaderIconButton::addTo(top, QStringLiteral("kugou-album-back"), QStringLiteral("back"), s.remoteControlBack(), 40, m_headerColumn,
                                 [this] { closePage(); });
    top->addStretch(1);
    column->addLayout(top);
    auto *cover = new AlbumCoverStack(m_headerColumn);
    m_coverStack = cover;
    column->addWidget(cover, 0, Qt::AlignHCenter);
    m_titleLabel = kugouDetailLabel(QString(), 22, QFont::Bold, Qt::white, m_headerColumn);
    m_titleLabel->setObjectName(QStringLiteral("kugou-album-title"));
    m_titleLabel->setWordWrap(true);
    // Leaves room for two wrapped lines plus 4 pixels: with a line spacing of 30 the title may be
    // 64 high, and a longer one is cut there.
    m_titleLabel->setMaximumHeight(m_titleLabel->fontMetrics().lineSpacing() * 2 + 4);
    column->addWidget(m_titleLabel);
    auto *singerRow = new ClickRow(m_headerColumn);
    singerRow->setObjectName(QStringLiteral("kugou-album-singer"));
    singerRow->setCursor(Qt::PointingHandCursor);
    singerRow->onClick = [this] { _openSingerDetail(); };
    auto *singerLine = new QHBoxLayout(singerRow);
    singerLine->setContentsMargins(0, 0, 0, 0);
    singerLine->setSpacing(8);
    auto *avatar = new SingerAvatar(singerRow);
    m_singerAvatarView = avatar;
    singerLine->addWidget(avatar);
    m_singerName = kugouDetailLabel(QString(), 14, QFont::Medium, QColor(255, 255, 255, 220), singerRow);
    m_singerName->setAttribute(Qt::WA_TransparentForMouseEvents);
    singerLine->addWidget(m_singerName, 1);
    column->addWidget(singerRow);
    m_qualityRow = new QWidget(m_headerColumn);
    auto *qualityLine = new QHBoxLayout(m_qualityRow);
    qualityLine->setContentsMargins(0, 0, 0, 0);
    qualityLine->setSpacing(8);
    m_publishLabel = kugouDetailLabel(QString(), 12, QFont::Normal, QColor(255, 255, 255, 160), m_qualityRow);
    qualityLine->addWidget(m_publishLabel);
    qualityLine->addStretch(1);
    column->addWidget(m_qualityRow);
    m_introLabel = kugouDetailLabel(QString(), 13, QFont::Normal, QColor(255, 255, 255, 170), m_headerColumn);
    m_introLabel->setObjectName(QStringLiteral("kugou-album-intro"));
    column->addWidget(m_introLabel);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    // Kept in a member because refreshHeader swaps its icon with the favourite state.
    m_favoriteButton = KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-album-favorite"), QStringLiteral("favorite"),
                                                    s.favoriteAction(), 40, m_headerColumn, [this] { _toggleFavorite(); });
    KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-album-more"), QStringLiteral("more"), s.more(), 40, m_headerColumn,
                                 [this] { _showAlbumMoreSheet(); });
    actions->addStretch(1);
    KugouHeaderIconButton::addTo(actions, QStringLiteral("kugou-album-play-all"), QStringLiteral("play_all"), s.playAll(), 48,
                                 m_headerColumn, [this] { _playAlbum(); });
    column->addLayout(actions);
}

QString KugouAlbumDetailPage::_displayTitle() const
{
    // The placeholder is only returned, not stored, so _albumTitle stays empty until a real name
    // arrives. The same text also goes into device cards, sources and sheets, not just the header.
    return _albumTitle.trimmed().isEmpty() ? QStringLiteral("专辑详情") : _albumTitle;
}

QString KugouAlbumDetailPage::_displayArtistName() const
{
    return _artistName.trimmed().isEmpty() ? QStringLiteral("未知歌手") : _artistName;
}

// Redraws the whole header from the fields, and may be called at any time after buildHeader. It
// runs after loads, favourite answers and resizes, so it must not start requests of its own.
void KugouAlbumDetailPage::refreshHeader()
{
    const QString title = localizedUiText(this, _displayTitle());
    // The cast relies on buildHeader having stored an AlbumCoverStack here; the type is local to
    // this file. The avatar below follows the same rule.
    static_cast<AlbumCoverStack *>(m_coverStack)->set(_displayTitle(), _albumImagePath);
    m_titleLabel->setText(title);
    const QString artist = localizedUiText(this, _displayArtistName());
    m_singerName->setText(artist);
    // Gets the raw artist name, not the displayed one: an unknown singer then shows \"歌\" instead
    // of the first character of the placeholder \"未知歌手\".
    static_cast<SingerAvatar *>(m_singerAvatarView)->set(m_singerAvatar, _artistName);
    // The badge is rebuilt each time, since the label may have changed or gone. Deleting it also
    // takes it out of the layout, and the pointer is cleared because the code below may not set a
    // new one.
    delete m_qualityBadge;
    m_qualityBadge = nullptr;
    const QString quality = _normalizeQualityLabel(_qualityLabel);
    if (!quality.isEmpty()) {
        auto *badge = new KugouMusicQualityIcon(quality, 16, m_qualityRow);
        // A label the icon has no badge for would leave an empty gap in the row, so that widget is
        // dropped again.
        if (badge->hasBadge()) {
            static_cast<QHBoxLayout *>(m_qualityRow->layout())->insertWidget(0, badge);
            m_qualityBadge = badge;
        } else {
            delete badge;
        }
    }
    m_publishLabel->setText(_publishTime.trimmed());
    m_publishLabel->setVisible(!_publishTime.trimmed().isEmpty());
    // Hides the row when it has neither badge nor date, so that it takes no space in the column.
    m_qualityRow->setVisible(m_qualityBadge || !_publishTime.trimmed().isEmpty());
    const QString intro = _intro.trimmed();
    m_introLabel->setVisible(!intro.isEmpty());
    // simplified() turns line breaks into spaces, so the intro fits one elided line. The width is
    // the column less 32, but at least 120: a 360 wide column gives 328, and a column not yet laid
    // out at 100 gives 120 instead of 68.
    m_introLabel->setText(m_introLabel->fontMetrics().elidedText(intro.simplified(), Qt::ElideRight, qMax(120, m_headerColumn->width() - 32)));
    m_favoriteButton->setIcon(m_favorite ? QStringLiteral("favorite_filled") : QStringLiteral("favorite"));
    pinnedBar()->setTitle(title);
}

void KugouAlbumDetailPage::refreshBody()
{
    const bool empty = m_songs.isEmpty();
    // A failure takes the place of the list only when there are no songs. If a later page fails,
    // the songs already loaded stay visible.
    const bool failed = !m_paging.loading() && empty && m_paging.failure() && !m_paging.failure()->isEmpty();
    if (m_paging.loading() && empty)
        m_list.status->showSpinner();
    else if (failed)
        m_list.status->showError(*m_paging.failure());
    else if (empty)
        m_list.status->showEmpty(QStringLiteral("专辑暂无歌曲"));
    // Exactly one of the status view and the rows is visible, depending on whether there are
    // songs; the small spinner for further pages is independent of both.
    m_list.status->setVisible(empty);
    m_list.rows->setVisible(!empty);
    m_list.moreSpinner->setVisible(m_paging.loadingMore());
}

// Loading

QString KugouAlbumDetailPage::_pickPreferredText(const QString &current, const QString &candidate)
{
    // A loaded value wins unless it is blank, so an answer with gaps cannot erase what the opener
    // or an earlier page supplied.
    const QString t = candidate.trimmed();
    return t.isEmpty() ? current : t;
}

// Loads the first page again when refresh is true, otherwise the next one. The paging object
// decides whether a request may start and which page it is for.
QCoro::Task<> KugouAlbumDetailPage::_loadDetail(bool refresh)
{
    const QString albumId = m_inputs.albumId.trimmed();
    const std::optional<TrackListPaging::Request> request =
        kugouBeginLoad(m_paging, refresh, albumId, QStringLiteral("专辑信息错误"), [this] { refreshBody(); });
    if (!request)
        co_return;
    // The page may be deleted while the request is pending; the guarded pointer then turns null,
    // whereas this would dangle.
    QPointer<KugouAlbumDetailPage> self(this);
    const ServiceResult<KugouAlbumDetail> result = co_await m_homeService->fetchAlbumDetail(albumId, TrackListPaging::pageOf(*request));
    // The page is checked first because m_paging belongs to it. A stale answer, from a request
    // that a newer one has replaced, is dropped so that it cannot mix old songs into the new list.
    if (!self || m_paging.isStale(*request))
        co_return;
    if (!result) {
        ServiceFailureRoute::showLoadFailure(this, result.failure());
        co_return;
    }
    const KugouAlbumDetail *payload = &result.value();
    const QString cover = _pickPreferredText(_albumImagePath, payload->coverUrl);
    _albumTitle = _pickPreferredText(_albumTitle, payload->albumName);
    _artistName = _pickPreferredText(_artistName, payload->singerName);
    _intro = _pickPreferredText(_intro, payload->intro);
    _qualityLabel = _pickPreferredText(_qualityLabel, payload->qualityLabel);
    _publishTime = _pickPreferredText(_publishTime, payload->publishTime);
    m_singerId = _pickPreferredText(m_singerId, payload->singerId);
    m_singerAvatar = _pickPreferredText(m_singerAvatar, payload->singerAvatarUrl);
    _albumImagePath = cover;
    // Only a present id changes the state: it marks the album as collected. A missing one proves
    // nothing, so the mark and id stay as they are.
    if (!payload->albumExtraId.trimmed().isEmpty()) {
        m_albumExtraId = payload->albumExtraId.trimmed();
        m_favorite = true;
    }
    if (refresh)
        m_songs = payload->songs;
    else
        m_songs.append(payload->songs);
    // A page of 20 songs or more suggests that another follows, a shorter one ends the list. An
    // album of exactly 40 therefore costs a third request, whose empty answer ends it. This comes
    // before refreshBody, which reads the paging state.
    m_paging.land(*request, payload->songs.size(), payload->songs.size() >= 20);
    // Rebuilt from all songs, not just the new page, which keeps row index and song index equal
    // for the tap handlers.
    QList<KugouSongRowsView::Row> rows;
    for (const KugouAlbumSong &song : std::as_const(m_songs))
        rows.append({song.songName, song.singerName, _normalizeQualityLabel(song.qualityLabel), QString(), QString()});
    m_list.rows->setRows(rows);
    refreshHeader();
    refreshBody();
    m_palette->_updateCoverGradient(cover);
    // When the content barely scrolls, the user may have no way to trigger the next page, so the
    // page asks for it itself. Each landed page comes through here again until the view is filled
    // or nothing more follows.
    if (m_paging.hasMore() && scrollArea()->verticalScrollBar()->maximum() <= 220)
        QTimer::singleShot(0, this, [self] {
            // Runs from the event loop, when the new rows may have changed the scroll range, so
            // the distance is measured again. With a maximum of 150 and value 0, 0 >= -70 loads;
            // with 900, 0 >= 680 is false and it stops.
            if (self && self->scrollArea()->verticalScrollBar()->value() >= self->scrollArea()->verticalScrollBar()->maximum() - 220)
                self->_loadDetail(false);
        });
}

// Favourite

void KugouAlbumDetailPage::showLoadFailure(const ServiceFailure &failure)
{
    // Must come first: the log line reads the text back from the paging object, and refreshBody
    // shows it if the list is empty.
    m_paging.fail(kugouFailureText(failure));
    LogUtils::w(QStringLiteral("[KugouAlbumDetail] load failed: ") + *m_paging.failure());
    refreshBody();
}

QCoro::Task<> KugouAlbumDetailPage::_refreshFavoriteState()
{
    const QString albumId = m_inputs.albumId.trimmed();
    if (albumId.isEmpty())
        co_return;
    const std::optional<KugouFavoriteState> state =
        co_await favoriteAfterAuth([this, albumId] { return m_homeService->fetchAlbumFavoriteState(albumId); }, QStringLiteral("favourite lookup failed: "));
    if (!state)
        co_return;
    // Mark and extra id are taken together, since setAlbumFavorite is later called with both. When
    // no state comes back, the previous values stay.
    m_favorite = state->isFavorite;
    m_albumExtraId = state->extraId;
    refreshHeader();
}

// Sends the opposite of the current mark and shows the result only once the service has answered;
// the icon does not change in advance.
QCoro::Task<> KugouAlbumDetailPage::_toggleFavorite()
{
    const QString albumId = m_inputs.albumId.trimmed();
    if (albumId.isEmpty() || m_favoriteBusy)
        co_return;
    // Set before the first suspension, so a second tap during the request is ignored instead of
    // sending a contradictory change.
    m_favoriteBusy = true;
    QPointer<KugouAlbumDetailPage> self(this);
    const std::optional<KugouFavoriteState> state = co_await favoriteAfterAuth(
        [this, albumId] {
            return m_homeService->setAlbumFavorite(albumId, !m_favorite, m_albumExtraId, QStringLiteral("/album/songs"), QString(),
                                                   KugouBiPages::albumDetail);
        },
        QStringLiteral("favourite change failed: "));
    if (!self)
        co_return;
    // Without a state the old mark and id remain, but the busy flag is still cleared below, so the
    // user can try again.
    if (state) {
        m_favorite = state->isFavorite;
        m_albumExtraId = state->extraId;
    }
    m_favoriteBusy = false;
    refreshHeader();
}

// Device commands

KugouDeviceCard KugouAlbumDetailPage::_buildAlbumCard(const QString &extSongId) const
{
    // A card for one song carries that song's id; the commands for the whole album leave the
    // argument out. The names include the placeholders.
    return KugouDeviceCard::forAlbum(m_inputs.albumId, _displayArtistName(), _albumImagePath, _displayTitle(), extSongId);
}

KugouDeviceSource KugouAlbumDetailPage::_albumSource() const
{
    return KugouDeviceSource{QStringLiteral("album"), m_inputs.albumId.trimmed(), _displayTitle(), QString()};
}

QCoro::Task<> KugouAlbumDetailPage::_playSong(KugouAlbumSong song)
{
    // This is a plain function returning the task, so its parameter ends with the call; the lambda
    // therefore holds its own copy of the song. The message is for a missing song id.
    return _sendWhenKnown(song.songId, QStringLiteral("歌曲信息缺失，暂时无法播放"), [this, song] {
        // The preview is set before the command goes out, so the player can show the song without
        // waiting for the device. Without a provider only the preview is skipped.
        if (MusicProvider *provider = music())
            provider->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
                .showPreview({_displayTitle(), song.singerName, _albumImagePath, song.qualityLabel, song.songId, song.songName});
        const KugouDeviceTrack track = KugouDeviceTrack::fromAlbumSong(song, _displayTitle(), _albumImagePath);
        return KugouMusicDeviceControlService::instance().playContextTrack(_buildAlbumCard(song.songId), _displayTitle(), _albumSource(),
                                                                           track, _albumImagePath);
    });
}

QCoro::Task<> KugouAlbumDetailPage::_playAlbum()
{
    // Depends on the album id alone, not on loaded songs, so it can be used before the list has
    // arrived.
    return _sendWhenKnown(m_inputs.albumId, QStringLiteral("专辑信息缺失，暂时无法播放"), [this] {
        return KugouMusicDeviceControlService::instance().playCollection(_buildAlbumCard(), _displayTitle(), _albumImagePath,
                                                                         _albumSource());
    });
}

QCoro::Task<> KugouAlbumDetailPage::_addAlbumToCurrentPlaylist()
{
    return _sendWhenKnown(m_inputs.albumId, QStringLiteral("专辑信息缺失，暂时无法添加"), [this] {
        return KugouMusicDeviceControlService::instance().addCollectionToCurrentPlaylist(_buildAlbumCard(), _displayTitle(),
                                                                                         _albumImagePath, _albumSource());
    });
}

// Sheets

QList<KugouSongActionSheetOption> KugouAlbumDetailPage::_albumMoreOptions()
{
    // The sheet's actions may be tapped after the page has gone, so they hold a guarded pointer
    // instead of this.
    QPointer<KugouAlbumDetailPage> self(this);
    return {
        {QStringLiteral("添加到当前播放列表"), QStringLiteral("assets/images/icon_add_play.png"),
         sheetAction(self, [](auto *page) { page->_addAlbumToCurrentPlaylist(); })},
        {m_favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏"),
         m_favorite ? QStringLiteral("assets/images/icon_collection_yes.png") : QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
         sheetAction(self, [](auto *page) { page->_toggleFavorite(); })},
    };
}

void KugouAlbumDetailPage::_showAlbumMoreSheet()
{
    KugouSongActionSheetArgs args;
    args.title = _displayTitle();
    args.subtitle = _displayArtistName();
    args.coverUrl = _albumImagePath;
    // Built anew on each opening, so the favourite entry's text and icon match the current mark.
    args.options = _albumMoreOptions();
    showKugouSongActionSheet(this, args);
}

KugouSongActionSheetArgs KugouAlbumDetailPage::_songActionArgs(const KugouAlbumSong &song)
{
    QPointer<KugouAlbumDetailPage> self(this);
    KugouSongActionSheetArgs args;
    args.coverUrl = _albumImagePath;
    args.title = song.songName.trimmed().isEmpty() ? QStringLiteral("-") : song.songName;
    // A song without a singer name shows the album's artist, which the sheet uses for both its
    // subtitle and its singer entry.
    const QString singer = song.singerName.trimmed().isEmpty() ? _displayArtistName() : song.singerName;
    args.subtitle = singer;
    args.songId = song.songId;
    args.albumId = m_inputs.albumId;
    args.albumName = _displayTitle();
    args.singerId = m_singerId;
    args.singerName = singer;
    args.singers = song.singers;
    args.onViewSingerTap = kugouSheetPick(self, [](auto *page, const KugouSongSinger &picked) { page->_openSelectedSingerDetail(picked); });
    // Set only when the album's singer id is known, because _openSingerDetail can do no more than
    // show a hint without one.
    if (!m_singerId.trimmed().isEmpty())
        args.onViewArtistTap = sheetAction(self, [](auto *page) { page->_openSingerDetail(); });
    args.onViewAlbumTap = sheetAction(self, [](auto *page) { page->_showHint(QStringLiteral("已在专辑详情页")); });
    return args;
}

void KugouAlbumDetailPage::_showSongActionSheet(const KugouAlbumSong &song) { showKugouSongActionSheet(this, _songActionArgs(song)); }

// Singers

void KugouAlbumDetailPage::_openSingerDetail()
{
    // In this file the id comes only from the loaded detail, so a tap on the singer before that
    // gets a hint instead of a page.
    if (m_singerId.trimmed().isEmpty()) {
        _showHint(QStringLiteral("歌手信息加载中，请稍后重试"));
        return;
    }
    KugouDetailOpeners::openSinger(this, KugouSingerPageInputs{m_singerId.trimmed(), _displayArtistName(), m_singerAvatar, QString()});
}

// Takes the singer by value, so the coroutine owns its copy even when the sheet that supplied it
// has closed.
QCoro::Task<> KugouAlbumDetailPage::_openSelectedSingerDetail(KugouSongSinger singer)
{
    QString id = singer.singerId.trimmed();
    QString name = singer.singerName.trimmed();
    QString avatar = singer.avatarUrl.trimmed();
    // A picked singer without an id borrows the album singer's, but only if the name is blank or
    // matches the album artist. On an album by A, a pick named A gets A's id, while a guest B
    // keeps an empty id, so B never opens A's page.
    if (id.isEmpty() && !m_singerId.trimmed().isEmpty() && (name.isEmpty() || KugouSingerDetailPage::_isSameSingerName(name, _displayArtistName()))) {
        id = m_singerId.trimmed();
        if (name.isEmpty())
            name = _displayArtistName();
        if (avatar.isEmpty())
            avatar = m_singerAvatar;
    }
    co_await kugouOpenSheetSinger(this, *m_homeService, KugouSongSinger{id, name, avatar},
                                  QStringLiteral("[KugouAlbumDetail] singer search failed: "));
}

// Quality

QString KugouAlbumDetailPage::_normalizeQualityLabel(const QString &label)
{
    // Header badge and song rows both go through here, so equal labels look the same in both
    // places.
    return KugouValueRules::_normalizeQualityLabel(label, KugouValueRules::QualityLabelMode::detail);
}

// Layout

void KugouAlbumDetailPage::resizeEvent(QResizeEvent *event)
{
    KugouDetailFrame::resizeEvent(event);
    // The intro's elision depends on the column width, so it is computed again after the base
    // class has handled the new size.
    refreshHeader();
}

// An override that returns true has handled the opening, and no page is pushed. The inputs are
// captured by copy because the reference may no longer be valid when the page is made.
void KugouDetailOpeners::openAlbum(QWidget *context, const KugouAlbumPageInputs &inputs)
{
    if (_openAlbumOverride(context, inputs))
        return;
    AppNavigator::push(context, [inputs] { return new KugouAlbumDetailPage(inputs); },
                       AppPushOptions().withSettings(RouteSettings{QStringLiteral("/kugou_album_detail"), {}}));
}

void openKugouAlbumDetailPage(QWidget *context, const KugouAlbumPageInputs &inputs) { KugouDetailOpeners::openAlbum(context, inputs); }

// Turns a collection card into page inputs, with empty text for what the card lacks. No extra id
// is passed, so the page opens with the unfilled mark until a request says otherwise.
KugouAlbumPageInputs kugouAlbumInputsForCard(const KugouCollectionItem &item, bool artistFallsBackToSubtitle)
{
    KugouAlbumPageInputs inputs;
    inputs.albumId = item.albumId.value_or(QString()).trimmed();
    inputs.title = item.title;
    inputs.coverUrl = item.imageUrl;
    // The subtitle is used only if the card has no artist name at all and the caller allows it; a
    // name that is present but empty is kept as it is.
    inputs.artistName = item.artistName ? *item.artistName : (artistFallsBackToSubtitle ? item.subtitle : QString());
    inputs.publishTime = item.publishTime.value_or(QString());
    // The badge text stands in only when the label is absent, not when it is empty; the intro
    // below falls back to the description in the same way.
    inputs.qualityLabel = item.qualityLabel.value_or(item.qualityBadge.value_or(QString()));
    inputs.intro = item.intro.value_or(item.description.value_or(QString()));
    return inputs;
}
