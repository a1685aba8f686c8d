#include "screens/music_screen/music_screen_options.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/local_track_path_utils.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/now_playing_snapshot.h"
#include "data/models/service_capabilities.h"
#include "data/models/song_information_edit_policy.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/music_screen/music_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/edit_song_information_dialog.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr QRgb kFormatTag = 0xFFDB9F6E;

QString trimmedOf(const std::optional<QString> &value)
{
    return value.value_or(QString()).trimmed();
}

QString artistOrUnknown(const MusicModel &music)
{
    const QString artist = trimmedOf(music.artist());
    return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
}

// The lower-case format in a thin frame of the tag colour.
class FormatTag : public QWidget {
public:
    FormatTag(const QString &text, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
    {
        setObjectName(QStringLiteral("now-playing-detail-format-tag"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(pixelFont(font(), 10, QFont::Medium));
        return QSize(fm.horizontalAdvance(m_text) + 12 + 2, fm.height() + 4 + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(kFormatTag), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setFont(pixelFont(font(), 10, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

} // namespace

// ---- ClampedTextLabel.

ClampedTextLabel::ClampedTextLabel(const QString &text, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_maxLines(std::max(1, maxLines))
    , m_font(font())
{
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedTextLabel::setFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void ClampedTextLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QStringList ClampedTextLabel::linesFor(int width) const
{
    QStringList lines;
    if (width <= 0 || m_text.isEmpty())
        return lines;
    const QFontMetrics fm(m_font);
    if (m_maxLines == 1)
        return {fm.elidedText(m_text, Qt::ElideRight, width)};
    QTextLayout layout(m_text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            lines.append(fm.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int ClampedTextLabel::heightForWidth(int width) const
{
    const int lines = std::max<int>(1, int(linesFor(width).size()));
    return lines * QFontMetrics(m_font).lineSpacing();
}

QSize ClampedTextLabel::sizeHint() const
{
    const QFontMetrics fm(m_font);
    return QSize(std::min(fm.horizontalAdvance(m_text), 260), fm.lineSpacing());
}

QSize ClampedTextLabel::minimumSizeHint() const
{
    return QSize(40, QFontMetrics(m_font).lineSpacing());
}

void ClampedTextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_color);
    const int spacing = QFontMetrics(m_font).lineSpacing();
    // Leading alignment: the painter mirrors it in a right-to-left layout.
    int y = 0;
    for (const QString &line : linesFor(width())) {
        p.drawText(QRect(0, y, width(), spacing), Qt::AlignVCenter | Qt::AlignLeft,
                   m_leftToRight ? QChar(0x200E) + line : line);
        y += spacing;
    }
}

// ---- NowPlayingMusicDetailSheet.

QString NowPlayingMusicDetailSheet::formatTag(const MusicModel &music)
{
    return trimmedOf(music.format()).toLower();
}

QList<QPair<QString, QString>> NowPlayingMusicDetailSheet::rowsFor(const QWidget *context, const MusicModel &m)
{
    const S &s = S::of(context);
    QList<QPair<QString, QString>> rows;
    const QString album = trimmedOf(m.album());
    const QString format = trimmedOf(m.format());
    rows.append({s.neteaseAlbumLabel(), album.isEmpty() ? s.unknownAlbum() : album});
    rows.append({s.neteaseArtistLabel(), artistOrUnknown(m)});
    rows.append({s.formatLabel(), format.isEmpty() ? s.unknownFormat() : format});
    if (m.duration().value_or(0) > 0)
        rows.append({s.labelDuration(), m.formattedDuration()});
    rows.append({s.labelFilePath(), m.path()});
    return rows;
}

NowPlayingMusicDetailSheet::NowPlayingMusicDetailSheet(const MusicModel &music, std::optional<QString> coverUrl, QWidget *parent)
    : QWidget(parent)
    , m_music(music)
    , m_coverUrl(std::move(coverUrl))
{
    setObjectName(QStringLiteral("now-playing-music-detail-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new SharedMusicCoverWidget(music, 60, 8, m_coverUrl, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    auto *title = new ClampedTextLabel(music.displayTitle(), 1, this);
    title->setObjectName(QStringLiteral("now-playing-detail-title"));
    title->setFont(pixelFont(font(), 18, QFont::Bold));
    m_primaryTexts.append(title);
    texts->addWidget(title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const QString tag = formatTag(music);
    if (!tag.isEmpty())
        line->addWidget(new FormatTag(tag, this), 0, Qt::AlignVCenter);
    auto *artist = new ClampedTextLabel(localizeHardcodedUiText(artistOrUnknown(music)), 1, this);
    artist->setObjectName(QStringLiteral("now-playing-detail-artist"));
    artist->setFont(pixelFont(font(), 14));
    m_secondaryTexts.append(artist);
    line->addWidget(artist, 1);
    texts->addLayout(line);
    texts->addStretch(1);
    header->addLayout(texts, 1);
    column->addLayout(header);
    column->addSpacing(20);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(16);
    grid->setColumnMinimumWidth(0, 80);
    grid->setColumnStretch(1, 1);
    const auto rows = rowsFor(this, music);
    for (int i = 0; i < rows.size(); ++i) {
        auto *label = new QLabel(rows[i].first, this);
        label->setFixedWidth(80);
        label->setFont(pixelFont(font(), 14));
        label->setAlignment(Qt::AlignTop | Qt::AlignLeading);
        m_labels.append(label);
        const QString shown = localizeHardcodedUiText(rows[i].second);
        auto *value = new ClampedTextLabel(shown, maxLinesFor(shown), this);
        value->setObjectName(QStringLiteral("now-playing-detail-value-%1").arg(i));
        value->setFont(pixelFont(font(), 14));
        value->setLeftToRightContent(i == rows.size() - 1);
        m_primaryTexts.append(value);
        grid->addWidget(label, i, 0, Qt::AlignTop);
        grid->addWidget(value, i, 1, Qt::AlignTop);
    }
    column->addLayout(grid);
    column->addSpacing(16);
    applyThemeColors();
}

void NowPlayingMusicDetailSheet::applyThemeColors()
{
    const ThemePalette p = ThemePalette::of(this);
    const QColor primary = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
    const QColor secondary = p.isWhite ? QColor(0, 0, 0, 138) : QColor(255, 255, 255, 178);
    for (ClampedTextLabel *text : std::as_const(m_primaryTexts))
        text->setColor(primary);
    for (ClampedTextLabel *text : std::as_const(m_secondaryTexts))
        text->setColor(secondary);
    for (QLabel *label : std::as_const(m_labels)) {
        setTextColour(label, secondary);
    }
}

void NowPlayingMusicDetailSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyThemeColors();
}

QSize NowPlayingMusicDetailSheet::sizeHint() const
{
    return QSize(402, std::max(QWidget::sizeHint().height(), heightForWidth(402)));
}

void NowPlayingMusicDetailSheet::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        if (Navigator *owner = Navigator::of(this))
            owner->pop();
}

void NowPlayingMusicDetailSheet::show(QWidget *context, const MusicModel &music, std::optional<QString> coverUrl)
{
    showAppBottomSheet(context, [music, coverUrl]() -> QWidget * { return new NowPlayingMusicDetailSheet(music, coverUrl); },
                       true, RouteSettings{QStringLiteral("/now_playing_music_details"), {}});
}

// ---- The page's song options.

MusicModel MusicScreen::_buildOptionsSong(std::optional<QString> *artwork) const
{
    if (artwork)
        *artwork = std::nullopt;
    if (m_p.music && m_p.music->currentMusic())
        return *m_p.music->currentMusic();
    const ThirdPartyMusicInfo *info = m_p.music ? m_p.music->thirdPartyMusicInfo().get() : nullptr;
    if (!info)
        return MusicModel(S::of(this).defaultUnknownSong(), QString());
    if (artwork)
        *artwork = info->artworkUrl;
    const QString title = info->title.value_or(QString());
    MusicModel::Overrides o;
    o.title = title;
    o.artist = info->artist;
    o.album = info->album;
    o.genre = info->genre;
    o.format = info->format;
    o.duration = info->durationMs;
    o.trackId = info->trackId;
    o.startOffset = info->startOffset;
    o.endOffset = info->endOffset;
    o.isFavorite = info->collect.value_or(false) ? 1 : 0;
    return MusicModel(title.trimmed().isEmpty() ? S::of(this).defaultUnknownSong() : title, info->songPath.value_or(QString()))
        .copyWith(o);
}

void MusicScreen::_handleMorePress()
{
    if (!m_p.music || !m_p.music->isLocalSource())
        return;
    std::optional<QString> artwork;
    const MusicModel song = _buildOptionsSong(&artwork);
    runDetached(_showMusicOptions(song, artwork), QStringLiteral("now-playing song options"));
}

QCoro::Task<> MusicScreen::_showMusicOptions(MusicModel song, std::optional<QString> thirdPartyArtwork)
{
    QPointer<MusicScreen> self(this);
    std::optional<ServiceCapabilities> capabilities;
    if (QPointer<MdnsDeviceProvider> connection = m_p.connection) {
        const ServiceCapabilitiesProbeResult probe = co_await connection->resolveServiceCapabilities(true);
        capabilities = probe.capabilities;
    }
    if (!self)
        co_return;
    const bool deviceEdits = capabilities && capabilities->supportsHttpEditSongInformationV1();
    MusicOptionsBottomSheet::Flags flags;
    flags.showAddToPlaylist = false;
    flags.showEditSongAction = deviceEdits && SongInformationEditPolicy::canEdit(_resolveSongInformationEditTarget(song));
    flags.thirdPartyArtwork = thirdPartyArtwork;
    MusicOptionsBottomSheet::show(this, song, [self](const QString &key, const MusicModel &music) {
        if (self)
            self->_handleMusicOption(key, music);
    }, flags);
    Q_EMIT optionsShown();
}

MusicModel MusicScreen::_resolveSongInformationEditTarget(const MusicModel &song) const
{
    const std::optional<NowPlayingSnapshot> &snapshot = m_p.connection ? m_p.connection->playbackCommands().lastNowPlayingSnapshot()
                                                                        : std::optional<NowPlayingSnapshot>();
    if (!snapshot || snapshot->sourceKind.trimmed().toLower() != QLatin1String("local"))
        return song;
    const std::optional<MusicModel> playing = snapshot->toMusicModel();
    const QString snapshotPath = snapshot->songPath.trimmed();
    if (!playing || snapshotPath.isEmpty())
        return song;
    const QString songComparable = LocalTrackPathUtils::parseComparablePlaybackPath(song.path(), song.trackId()).path;
    const QString snapshotComparable = LocalTrackPathUtils::parseComparablePlaybackPath(snapshotPath, snapshot->trackId).path;
    const bool samePath = !songComparable.isEmpty() && songComparable == snapshotComparable;
    const QString songPath = song.path().trimmed();
    const bool usablePath = !songPath.isEmpty() && !LocalTrackPathUtils::isSyntheticPlaybackPath(songPath);
    const QString title = song.displayTitle().trimmed().toLower();
    const bool sameTitle = !title.isEmpty() && title == snapshot->title.trimmed().toLower();
    if (!samePath && (usablePath || !sameTitle))
        return song;
    MusicModel::Overrides o;
    o.path = usablePath ? song.path() : snapshotPath;
    const QString genre = trimmedOf(song.genre());
    o.genre = genre.isEmpty() ? playing->genre() : std::optional<QString>(genre);
    const qint64 snapshotTrack = snapshot->trackId.value_or(0);
    o.trackId = snapshotTrack >= 1 ? snapshot->trackId : song.trackId();
    o.startOffset = snapshot->startOffset.value_or(0) >= 1 ? snapshot->startOffset : song.startOffset();
    o.endOffset = snapshot->endOffset.value_or(0) >= 1 ? snapshot->endOffset : song.endOffset();
    if (song.isCue())
        o.isCue = song.isCue();
    else if (snapshotTrack >= 1 && snapshotComparable.endsWith(QLatin1String(".cue")))
        o.isCue = QStringLiteral("1");
    return song.copyWith(o);
}

void MusicScreen::_handleMusicOption(const QString &key, const MusicModel &song)
{
    if (key == QLatin1String("add_to_playlist")) {
        runDetached(_addToPlaylist(song), QStringLiteral("now-playing add to queue"));
    } else if (key == QLatin1String("add_to_custom_playlist")) {
        _showPlaylistSelectionBottomSheet(song);
    } else if (key == QLatin1String("toggle_favorite")) {
        _toggleFavorite();
    } else if (key == QLatin1String("edit_song_information")) {
        runDetached(_editSongInformation(song), QStringLiteral("now-playing song edit"));
    } else if (key == QLatin1String("show_details")) {
        const ThirdPartyMusicInfo *info = m_p.music ? m_p.music->thirdPartyMusicInfo().get() : nullptr;
        _showMusicDetailBottomSheet(song, info ? info->artworkUrl : std::nullopt);
    }
}

QCoro::Task<> MusicScreen::_addToPlaylist(MusicModel song)
{
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!connection || !connection->isHttpMainPathUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    co_await _reportAdd(connection->libraryCommands().addMusicToPlaylistViaWebSocket(song.displayTitle(), song.path(), song.trackId()),
                        [](const S &s) { return s.addedToPlayQueue(); });
}

QCoro::Task<> MusicScreen::_reportAdd(QCoro::Task<bool> adding, std::function<QString(const S &)> addedText)
{
    QPointer<MusicScreen> self(this);
    const auto [ok, failure] = co_await _answerOf(std::move(adding));
    if (!self)
        co_return;
    const S &s = S::of(this);
    if (failure)
        _showErrorMessage(s.webSocketError(*failure));
    else if (ok)
        _showInfoMessage(addedText(s));
    else
        _showErrorMessage(s.addFailedCheckConnection());
    Q_EMIT commandFinished();
}

void MusicScreen::_showPlaylistSelectionBottomSheet(const MusicModel &song)
{
    QPointer<MusicScreen> self(this);
    PlaylistSelectionBottomSheet::show(this, song, [self, song](qint64 playlistId) {
        if (self)
            runDetached(self->_addToSpecificPlaylist(song, playlistId), QStringLiteral("now-playing add to playlist"));
    });
}

QCoro::Task<> MusicScreen::_addToSpecificPlaylist(MusicModel song, qint64 playlistId)
{
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!connection || (!connection->isHttpMainPathUsable() && !connection->realtime().isWebSocketConnected())) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    co_await _reportAdd(connection->libraryCommands().addMusicToCustomPlaylist(playlistId, song.path(), song.trackId()),
                        [title = song.displayTitle()](const S &s) { return s.addedToPlaylistSuccess(title); });
}

QCoro::Task<> MusicScreen::_editSongInformation(MusicModel song)
{
    QPointer<MusicScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    QPointer<MusicProvider> music = m_p.music;
    const auto finish = [self] {
        if (self)
            Q_EMIT self->commandFinished();
    };
    if (!connection || !connection->libraryCommands().supportsEditSongInformation()) {
        _showInfoMessage(S::of(this).deviceFirmwareTooOldForFeature());
        finish();
        co_return;
    }
    const MusicModel target = _resolveSongInformationEditTarget(song);
    if (!SongInformationEditPolicy::canEdit(target)) {
        _showInfoMessage(S::of(this).splitTrackEditNotSupported());
        finish();
        co_return;
    }
    const std::optional<SongInformationEdit> edit = co_await EditSongInformationDialog::show(this, target);
    if (!edit || !self) {
        finish();
        co_return;
    }
    if (!connection || !connection->isHttpMainPathUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        finish();
        co_return;
    }
    // What plays may have moved on while the editor was open.
    const MusicModel current = _resolveSongInformationEditTarget(target);
    if (!SongInformationEditPolicy::canEdit(current)) {
        _showInfoMessage(S::of(this).splitTrackEditNotSupported());
        finish();
        co_return;
    }
    const auto [ok, failure] = co_await _answerOf(
        connection->libraryCommands().editSongInformation(edit->album, edit->artist, edit->genre, current.path(), edit->title, current.trackId()));
    if (failure) {
        LogUtils::w(QStringLiteral("编辑歌曲信息失败: ") + *failure);
        if (self)
            _showErrorMessage(S::of(this).songInformationUpdateFailed());
        finish();
        co_return;
    }
    if (!self)
        co_return;
    if (!ok) {
        _showErrorMessage(S::of(this).songInformationUpdateFailed());
    } else {
        if (music)
            music->updateCurrentMusicInformation(edit->album, edit->artist, edit->genre, current, edit->title);
        ToastUtils::show(this, S::of(this).songInformationUpdated());
    }
    finish();
}

void MusicScreen::_showMusicDetailBottomSheet(const MusicModel &song, const std::optional<QString> &coverUrl)
{
    NowPlayingMusicDetailSheet::show(this, song, coverUrl);
}
