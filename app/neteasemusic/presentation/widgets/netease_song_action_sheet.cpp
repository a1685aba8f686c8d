/*
 * Builds the song sheet and the playlist picker, and runs the actions behind the sheet's rows.
 * showNetEaseSongActionSheet turns the arguments into options and opens the sheet; a tapped row
 * starts a detached coroutine that calls a service and reports by toast. Collecting a song goes
 * further and opens the picker to choose the playlist. The page is held through a QPointer all
 * along, because it can be deleted while a row waits for a tap or a request is running. Both
 * sheets are generic ones, given their appearance by a look structure filled in here.
 */
#include "neteasemusic/presentation/widgets/netease_song_action_sheet.h"
#include "kit/theme/pixel_font.h"
#include "neteasemusic/presentation/widgets/netease_song_actions.h"
#include "neteasemusic/presentation/widgets/netease_playlist_picker_sheet.h"

#include "kit/widgets/music/picked_playlist_add.h"
#include "kit/widgets/music/song_sheet_parts.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "neteasemusic/data/services/netease_music_device_control_service.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "neteasemusic/presentation/netease_native_image.h"
#include "neteasemusic/presentation/widgets/netease_style.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/reading_side.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

namespace {

// A label that cuts its one line with an ellipsis and shows the whole text as its tooltip; the text
// starts on the sheet's reading side.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent)
        : QLabel(parent)
        , m_full(text)
    {
        const QFont font = pixelFont(QFont(), pixels, weight);
        setFont(font);
        setTextColour(this, colour);
        // Titles are data, so a name such as "<b>" is shown as written and not read as markup.
        setTextFormat(Qt::PlainText);
        setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
        // The text's own width must not stretch the row: the layout hands out a width, and
        // resizeEvent cuts the text to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The label is empty until its first resize, so its height comes from the font rather than
        // from the text.
        setMinimumHeight(QFontMetrics(font).height());
        keepOnReadingSide(this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // The cut starts from the full text and not from what is shown, so a label that grows
        // wider gets its lost characters back.
        const QString cut = fontMetrics().elidedText(m_full, Qt::ElideRight, width());
        setText(cut);
        // Text that fits clears the tooltip, including one left from a narrower width.
        setToolTip(cut == m_full ? QString() : m_full);
    }

private:
    QString m_full;
};

void paintSheetPanel(QWidget *widget)
{
    const NetEaseStyle &style = NetEaseStyle::current();
    paintRoundedSheetPanel(widget, style.sheet, style.handle, 42, 18);
}

// A cover of this side over the address, its icon on a dark tile until it has loaded.
NetEaseNativeImage *newCoverImage(const QString &url, int side, int radius, NetEaseNativeImage::Icon icon, const QColor &iconColor,
                                  QWidget *parent)
{
    // The parent owns the image; callers may drop the returned pointer.
    auto *image = new NetEaseNativeImage(parent);
    NetEaseNativeImage::Style style;
    style.background = QColor::fromRgba(0xFF2A2A2D);
    style.icon = icon;
    style.iconColor = iconColor;
    style.iconSize = 18;
    style.radius = radius;
    image->setStyle(style);
    image->setFixedSize(side, side);
    image->setLogicalSize(side, side);
    image->setUrl(url);
    return image;
}

// A cover box of 50 x 50 with radius 6: the cover, or the fallback gradient with a character.
class CoverPreview : public QWidget {
public:
    CoverPreview(const QString &coverUrl, const QString &title, QWidget *parent)
        : QWidget(parent)
        , m_character(sheetCoverLetter(title))
    {
        setFixedSize(50, 50);
        // A blank address creates no child, and that absence is what makes paintEvent draw the
        // fallback.
        if (!coverUrl.trimmed().isEmpty())
            newCoverImage(coverUrl.trimmed(), 50, 6, NetEaseNativeImage::Icon::musicNote, NetEaseNativeImage::Style().iconColor, this)
                ->setObjectName(QStringLiteral("netease-sheet-cover"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A cover child fills the whole box and shows its own tile while loading, so the gradient
        // and letter are drawn only when there is no such child.
        if (!findChildren<NetEaseNativeImage *>().isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor::fromRgba(0xFF292C30));
        gradient.setColorAt(1, QColor::fromRgba(0xFF131416));
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(box, gradient);
        p.setFont(pixelFont(QFont(), 14, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, m_character);
    }

private:
    QString m_character;
};

// The failure's text for a toast; never blank.
QString failureMessage(const ServiceFailure &failure) { return failure.message.isEmpty() ? QStringLiteral("unknown error") : failure.message; }

// A row's action runs on its own; its failure is logged under the row's name.
void runAction(QCoro::Task<> task, const QString &what)
{
    const QString tag = QStringLiteral("[NetEaseSongActionSheet] ") + what;
    // The task and the tag are passed as parameters, not captured: a coroutine keeps its
    // parameters in its own frame, while captures would die with this temporary lambda at the end
    // of the statement, before a suspended task resumes.
    runDetached([](QCoro::Task<> running, QString tag) -> QCoro::Task<> {
        try {
            // Nobody awaits the detached task, so exceptions have to be caught and logged here.
            co_await std::move(running);
        } catch (const std::exception &error) {
            LogUtils::e(tag + QStringLiteral(" failed: ") + errorText(error));
        } catch (...) {
            LogUtils::e(tag + QStringLiteral(" failed"));
        }
    }(std::move(task), tag), tag);
}

} // namespace

// Actions

NetEaseMusicHomeService &NetEaseSongActions::songActionService()
{
    // Made on first use and never deleted, so the reference stays valid for coroutines still
    // running late in the program.
    static NetEaseMusicHomeService *service = new NetEaseMusicHomeService;
    return *service;
}

QString NetEaseSongActions::formatActionError(const QString &error) { return sheetErrorText(error, QString(), false); }

QList<NetEaseSongActionSheetOption> NetEaseSongActions::optionsFor(QWidget *context, const NetEaseSongActionSheetArgs &args)
{
    return songSheetRows(args, [context, &args] {
        const S &s = S::of(context);
        // The row callbacks run later, when a row is tapped, so they hold copies of the strings
        // and a guarded pointer to the page instead of references into args.
        QPointer<QWidget> guard(context);
        const QString songId = args.songId.trimmed();
        const QString title = args.title;
        const QString artist = args.subtitle;
        const QString cover = args.coverUrl;
        SongSheetDefaultRows rows;
        rows.addToQueue = {s.addToCurrentPlayQueue(), QStringLiteral("assets/images/icon_add_play.png"), [guard, title, artist, cover, songId] {
                               runAction(handleAddToCurrentPlaylist(guard, title, artist, cover, songId), QStringLiteral("add to queue"));
                           }};
        // isLiked chooses the icon; the label and the action are the same either way.
        rows.favorite = {s.neteaseAddToLikedMusic(),
                         args.isLiked ? QStringLiteral("assets/images/svg/icon_neatese_heart_save.svg") : QStringLiteral("assets/images/svg/icon_neatese_heart.svg"),
                         [guard, songId] { runAction(handleAddToFavorite(guard, songId), QStringLiteral("like")); }};
        rows.addToPlaylist = {s.addToPlaylistTitle(), QStringLiteral("assets/images/svg/icon_add_net_collection.svg"),
                              [guard, songId] { runAction(handleCollectToCloudPlaylist(guard, songId), QStringLiteral("collect")); }};
        // The artist and album rows pass the caller's own callbacks through, so they do not run
        // under runAction and its logging.
        rows.artist = {s.neteaseArtistLabel(), QStringLiteral("assets/images/icon_net_singer.png"), args.onViewArtistTap};
        rows.album = {s.neteaseAlbumLabel(), QStringLiteral("assets/images/icon_net_album.png"), args.onViewAlbumTap};
        return rows;
    });
}

QCoro::Task<> NetEaseSongActions::handleAddToCurrentPlaylist(QPointer<QWidget> context, QString title, QString artist, QString coverUrl,
                                                             QString songId)
{
    // The page may have gone between building the row and the tap. The parameters are taken by
    // value because they must last across the suspension below.
    if (!context)
        co_return;
    const S &s = S::of(context.data());
    const SheetMessages said = SheetMessages::toasts(context);
    // A false result ends the action before any request is sent.
    if (!takeSheetSongId(said, songId, s.addToPlaylistFailed()))
        co_return;
    NetEaseCard card;
    card.id = songId;
    card.extSongId = songId;
    // A title of spaces becomes the "no song" text, which then also appears in the success toast,
    // since that reads card.title.
    card.title = title.trimmed().isEmpty() ? s.noSong() : title.trimmed();
    const QString artistText = artist.trimmed();
    // A blank artist is stored as no value rather than as an empty string, and the subtitle and
    // artist fields stay equal.
    card.subtitle = artistText.isEmpty() ? std::nullopt : std::optional<QString>(artistText);
    card.artist = card.subtitle;
    card.coverUrl = coverUrl.trimmed();
    card.resourceType = QStringLiteral("song");
    auto add = NetEaseMusicDeviceControlService::instance().addSingleToCurrentPlaylistFromCard(card);
    const std::optional<NetEaseMusicDeviceControlService::Json> answer = co_await std::move(add);
    // The page can be deleted during the wait, and its texts can't be looked up without it; the
    // result is then dropped silently.
    if (!context)
        co_return;
    // Looked up again rather than reusing the reference taken before the wait.
    const S &after = S::of(context.data());
    const bool added = NetEaseMusicDeviceControlService::isSuccess(answer);
    // The fallback has to agree with the outcome, as it is the text handed over for an answer that
    // brings no message of its own.
    const QString fallback = added ? after.addedToPlaylistSuccess(card.title) : after.addToPlaylistFailed();
    const QString text = NetEaseMusicDeviceControlService::messageOf(answer, fallback);
    if (added)
        said.succeeded(text);
    else
        said.failed(text);
}

QCoro::Task<> NetEaseSongActions::handleAddToFavorite(QPointer<QWidget> context, QString songId)
{
    if (!context)
        co_return;
    const SheetMessages said = SheetMessages::toasts(context);
    if (!takeSheetSongId(said, songId, S::of(context.data()).favoriteOperationFailed()))
        co_return;
    const ServiceResult<void> liked = co_await songActionService().addSongToLikedMusic(songId);
    // The request has already been made at this point; leaving here drops the toast and does not
    // undo the like.
    if (!context)
        co_return;
    const S &s = S::of(context.data());
    // The result tests true on success, and failure() is read only in the other branch.
    if (liked)
        said.succeeded(s.operationSuccess());
    else
        said.failed(liked.failure(), s.favoriteOperationException(formatActionError(failureMessage(liked.failure()))));
}

QCoro::Task<> NetEaseSongActions::handleCollectToCloudPlaylist(QPointer<QWidget> context, QString songId)
{
    if (!context)
        co_return;
    // This method just fills in the steps as callbacks; addToPickedPlaylist at the end runs them.
    PickedPlaylistAdd<NetEaseCard> flow;
    flow.messages = SheetMessages::toasts(context);
    // Checked before flow.add below copies the id into its callback.
    if (!takeSheetSongId(flow.messages, songId, S::of(context.data()).addToPlaylistFailed()))
        co_return;
    // The QPointer is captured, so this turns false once the page is deleted. The text callbacks
    // pass context.data() on without a test of their own and rely on the page still being there.
    flow.pageShown = [context] { return !context.isNull(); };
    flow.load = [] { return songActionService().getMineCreatedPlaylists(200, 0, true); };
    flow.noPlaylists = [context] { return S::of(context.data()).noPlaylistsAvailable(); };
    // The list is taken by value and copied again into the inner function, which builds the sheet
    // from its own copy.
    flow.pick = [context](QList<NetEaseCard> playlists) {
        return pickFromSheet<NetEaseCard>(context.data(), QStringLiteral("/netease_playlist_picker"), playlists,
                                          [playlists] { return new NetEasePlaylistPickerSheet(playlists); });
    };
    // The playlist's id comes first and the song's second; both are strings, so swapping them
    // would still compile.
    flow.add = [songId](const NetEaseCard &chosen) { return songActionService().collectSongToPlaylist(chosen.id, songId); };
    flow.failedText = [context](const ServiceFailure &failure) {
        return S::of(context.data()).addToPlaylistException(formatActionError(failureMessage(failure)));
    };
    flow.addedText = [context](const NetEaseCard &chosen) { return S::of(context.data()).addedToPlaylistSuccess(chosen.title); };
    // The callbacks move into the flow, and awaiting it keeps this action, and so runAction's
    // error handling, open until the flow ends.
    co_await addToPickedPlaylist(std::move(flow));
}

RouteFuture showNetEaseSongActionSheet(QWidget *context, NetEaseSongActionSheetArgs args)
{
    // The options are made once, before the sheet opens. The builder below copies them and the
    // arguments, because it may run after this function has returned.
    const QList<NetEaseSongActionSheetOption> options = NetEaseSongActions::optionsFor(context, args);
    return showSongActionSheet(context, options, QStringLiteral("/netease_song_actions"),
                               [args, options] { return new NetEaseSongActionSheet(args.title, args.subtitle, args.coverUrl, options); });
}

// Sheet view

namespace {

SongActionSheetLook neteaseSheetLook()
{
    const NetEaseStyle &style = NetEaseStyle::current();
    SongActionSheetLook look;
    look.objectName = QStringLiteral("netease-song-action-sheet");
    look.titleName = QStringLiteral("netease-sheet-title");
    look.rowName = QStringLiteral("netease-sheet-row-%1");
    // The height before any row is 95: 24 and 8 repeat the margins below, and 62 is the 50 high
    // cover plus the header's bottom margin of 12. Change these together.
    look.hint = QSize(480, 24 + 62 + 1 + 8);
    look.margins = QMargins(0, 24, 0, 8);
    look.headerMargins = QMargins(16, 0, 16, 12);
    look.paintPanel = &paintSheetPanel;
    // The colours are copied into the functions below, which outlive this call. A sheet already
    // open therefore keeps the text and icon colours it was built with.
    const QColor primary = style.primaryText;
    const QColor grey = style.grey;
    look.label = [primary, grey](const QString &text, bool title, QWidget *parent) -> QLabel * {
        // Title and subtitle are both elided, so a long song name can't widen the sheet.
        return title ? new ElidedLabel(text, 16, QFont::Medium, primary, parent) : new ElidedLabel(text, 14, QFont::Normal, grey, parent);
    };
    look.divider = style.divider;
    look.rowHeight = 48;
    look.rowMargin = 16;
    look.iconSize = 20;
    look.iconGap = 12;
    look.labelPx = 16;
    look.labelColour = primary;
    look.hover = style.cardHover;
    look.lightWhenDown = true;
    look.antialias = true;
    look.fixedTextSide = false;
    look.rowFont = false;
    // Icons are tinted with the text colour and come from the shared cache, so opening the sheet
    // again can reuse them.
    look.icon = [primary](const QString &asset, int size, qreal dpr) { return neteaseCachedAsset(asset, QSize(size, size), dpr, primary); };
    look.hasIcon = [](const QString &asset) { return AppAssets::exists(asset); };
    // The help icon: a question mark in a circle outline.
    look.missingIcon = [primary](QPainter &p, const QRect &box) { paintSheetHelpMark(p, box, QPen(primary, 1.6), 12); };
    return look;
}

} // namespace

// The header's cover is given as a function because its parent, the header widget, does not exist
// yet when these arguments are made; the header then owns the preview.
NetEaseSongActionSheet::NetEaseSongActionSheet(const QString &title, const QString &subtitle, const QString &coverUrl,
                                               const QList<NetEaseSongActionSheetOption> &options, QWidget *parent)
    : SongActionSheet({title, subtitle, [coverUrl, title](QWidget *header) -> QWidget * { return new CoverPreview(coverUrl, title, header); }},
                      options, neteaseSheetLook(), parent)
{
}

// Playlist picker

namespace {

SongPickerLook neteasePickerLook()
{
    const NetEaseStyle &style = NetEaseStyle::current();
    SongPickerLook look;
    look.objectName = QStringLiteral("netease-playlist-picker");
    look.rowName = QStringLiteral("netease-picker-row-%1");
    look.hint = QSize(560, 420);
    look.margins = QMargins(0, 24, 0, 0);
    look.headingMargins = QMargins(16, 0, 16, 12);
    look.headingDivider = true;
    look.rowDividers = true;
    look.divider = style.divider;
    // The scroll area is transparent so that the painted panel shows through, and the zero height
    // lines remove the arrow buttons at the ends of the scroll bar.
    look.scrollStyle = QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                      "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px; }"
                                      "QScrollBar::handle:vertical { background: rgba(255,255,255,60); border-radius: 3px; min-height: 30px; }"
                                      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }");
    look.rowMargins = QMargins(16, 8, 16, 8);
    look.hover = style.cardHover;
    look.paintPanel = &paintSheetPanel;
    const QColor primary = style.primaryText;
    const QColor grey = style.grey;
    look.label = [primary, grey](const QString &text, SongPickerLook::Text role, QWidget *parent) -> QLabel * {
        // The subtitle case breaks out to the last return, which also gives the function a result
        // for a value outside the three cases.
        switch (role) {
        case SongPickerLook::Text::heading: {
            // The heading is a plain centred label; the row texts use the label that elides.
            QLabel *heading = sheetTextLabel(text, 17, QFont::DemiBold, primary, parent);
            heading->setAlignment(Qt::AlignCenter);
            return heading;
        }
        case SongPickerLook::Text::title:
            return new ElidedLabel(text, 15, QFont::Medium, primary, parent);
        case SongPickerLook::Text::subtitle:
            break;
        }
        return new ElidedLabel(text, 12, QFont::Normal, grey, parent);
    };
    return look;
}

// Rows keep the order of the playlists, so the row at index 2 stands for playlists[2].
QList<SongPickerRow> pickerRows(const QList<NetEaseCard> &playlists)
{
    const QColor accent = NetEaseStyle::current().accent;
    QList<SongPickerRow> rows;
    for (const NetEaseCard &card : playlists) {
        // The cover function runs later, so it holds its own copy of the address and no reference
        // to the card.
        const QString url = card.coverUrl;
        // A missing subtitle and one of spaces both become an empty string.
        rows.append({card.title, card.subtitle.value_or(QString()).trimmed(), [url, accent](QWidget *row) -> QWidget * {
                         // No blank test is made here, unlike in the song sheet's header: a
                         // playlist without a cover address still gets an image widget with the
                         // album icon.
                         return newCoverImage(url, 48, 8, NetEaseNativeImage::Icon::album, accent, row);
                     }});
    }
    return rows;
}

} // namespace

// The rows are built from the list during construction, so the sheet keeps no reference to
// playlists afterwards.
NetEasePlaylistPickerSheet::NetEasePlaylistPickerSheet(const QList<NetEaseCard> &playlists, QWidget *parent)
    : SongPickerSheet(S::of(parent).addToPlaylistTitle(), pickerRows(playlists), neteasePickerLook(), parent)
{
}
