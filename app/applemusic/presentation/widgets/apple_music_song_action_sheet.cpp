/*
 * Builds two bottom sheets for a song: a list of actions and a picker of the user's library
 * playlists. Both start from appleFrame(), which sets the panel, width and margins, and fill a
 * look structure with callbacks that create labels, rows and covers when the shared sheet classes
 * ask for them. The two show functions are coroutines that open a sheet and wait for it. The
 * picker reads its playlists through readLibraryPlaylists(), and its texts are aligned again once
 * the load has ended, because new labels may have appeared.
 */
#include "applemusic/presentation/widgets/apple_music_song_action_sheet.h"
#include "kit/theme/pixel_font.h"
#include "kit/widgets/music/song_picker_sheet.h"
#include "kit/widgets/music/song_sheet_parts.h"

#include "applemusic/data/services/apple_music_service.h"
#include "kit/navigation/navigator.h"
#include "applemusic/presentation/widgets/apple_music_spinner.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/cover_image_cache.h"
#include "kit/widgets/common/ui_text.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace {

const QColor kPanel(0x1C, 0x1C, 0x1E);
const QColor kSecondary(0x8D, 0x8E, 0x91);
const QColor kAccent(0xFF, 0x2D, 0x55);
// Also part of both height calculations below, so a larger cover makes the sheets taller as well.
constexpr int kCoverSide = 52;

// Marked with its text: the sheet finds its labels by it to set their reading side.
QLabel *plainLabel(const QString &text, int px, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    QLabel *label = sheetTextLabel(text, px, weight, color, parent);
    label->setProperty("fullText", text);
    return label;
}

// The song's cover: the artwork, or a dark tile with the title's first character. A playlist's
// cover in the picker is smaller and shows the queue-music icon on its tile.
class SheetCover : public QWidget {
public:
    SheetCover(const QString &artworkUrl, const QString &title, QWidget *parent, int side = kCoverSide, bool playlist = false)
        : QWidget(parent)
        , m_letter(sheetCoverLetter(title))
        , m_playlist(playlist)
    {
        // The widget has its final size before any picture arrives, so a late cover does not move
        // the layout.
        setFixedSize(side, side);
        const QString url = artworkUrl.trimmed();
        // Without an address nothing is requested, and paintEvent() keeps drawing the tile because
        // m_image stays null.
        if (url.isEmpty())
            return;
        // Asked for at twice the logical size, 104 px for a 52 px cover, so that it stays sharp on
        // a screen of ratio 2.
        CoverImageCache::instance().request(CoverImageCache::Source::network, url, QSize(side, side) * 2, this,
                                            [this](const QImage &image) {
                                                // A failed load leaves the tile in place; update()
                                                // is needed because nothing else triggers a repaint
                                                // when the picture comes.
                                                if (!image.isNull()) {
                                                    m_image = image;
                                                    update();
                                                }
                                            });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 8, 8);
        // The clip rounds the picture and the tile alike, so neither branch below has to care
        // about corners.
        painter.setClipPath(clip);
        if (!m_image.isNull()) {
            painter.drawImage(QRectF(rect()), m_image);
            return;
        }
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x3A, 0x3D, 0x44));
        gradient.setColorAt(1, QColor(0x16, 0x17, 0x1A));
        painter.fillRect(rect(), gradient);
        if (m_playlist) {
            // Half the cover's side, moved so that the centres meet: on a 44 px cover the icon is
            // 22 px wide and shifts by 21 - 10 = 11, leaving 11 px on each side.
            const QRect icon(QPoint(0, 0), size() / 2);
            painter.drawPixmap(icon.translated(rect().center() - icon.center()),
                               AppAssets::pixmap(QStringLiteral("assets/images/applemusic/action_queue.svg"), icon.size(), devicePixelRatioF(),
                                                 QColor(255, 255, 255, 178)));
            return;
        }
        painter.setFont(pixelFont(painter.font(), 20, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    bool m_playlist;
    QImage m_image;
};

// The song's cover, title and subtitle over a sheet or a picker.
SongActionSheetHeader songHeader(const QString &title, const QString &subtitle, const QString &artworkUrl)
{
    // The cover is made by a function because its parent, the header, does not exist yet. The
    // strings are captured by value, so the function can run after the arguments are gone.
    return {title, subtitle, [artworkUrl, title](QWidget *header) -> QWidget * { return new SheetCover(artworkUrl, title, header); }};
}

// Header texts start at the reading side (Arabic: the right).
void alignToReadingSide(QWidget *sheet)
{
    // Either direction being right to left is enough, so a sheet that has not taken over the
    // application's direction is still aligned for its reader.
    const bool rtl = sheet->layoutDirection() == Qt::RightToLeft || QGuiApplication::layoutDirection() == Qt::RightToLeft;
    for (QLabel *label : sheet->findChildren<QLabel *>()) {
        // Picks labels by object name or by the property plainLabel() sets, and skips horizontally
        // centred ones such as the picker's state texts. AlignAbsolute is needed because Qt
        // otherwise swaps left and right in a right-to-left widget, which would undo the choice
        // made here.
        if (label->objectName().startsWith(QLatin1String("apple-sheet")) || label->property("fullText").isValid())
            if (!(label->alignment() & Qt::AlignHCenter))
                label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    }
}

// The dark panel with its rounded top and drag handle, whatever the app's theme.
constexpr int kHandleArea = 28;
void paintPanel(QWidget *widget) { paintRoundedSheetPanel(widget, kPanel, QColor::fromRgba(0x4DFFFFFF), 36, 18); }

// The frame the song sheet and the picker share: the panel, its width, margins and divider.
KitSheetLook appleFrame(const QString &name)
{
    KitSheetLook look;
    look.objectName = name;
    look.maxWidth = _AppleMusicSongActionSheet::kMaxWidth;
    // The top margin reserves the strip in which paintPanel() draws the handle; content placed
    // higher would cover it.
    look.margins = QMargins(0, kHandleArea, 0, 12);
    look.paintPanel = &paintPanel;
    // The texts start at the reading side: the direction is known once the sheet is placed. The
    // rows need nothing: a button mirrors its own alignment in a right-to-left sheet.
    look.shown = &alignToReadingSide;
    look.divider = QColor::fromRgba(0x1FFFFFFF);
    return look;
}

// A pixmap of the asset in white, else a small round mark so the row keeps its icon slot.
QPixmap rowIcon(const QString &asset, qreal dpr)
{
    QPixmap icon = AppAssets::pixmap(asset, QSize(22, 22), dpr, Qt::white);
    if (!icon.isNull())
        return icon;
    // Allocated in physical pixels, 44 x 44 at ratio 2, and then given that ratio, so the painter
    // below works in the logical 22 px square. The fill is needed because a new pixmap's content
    // is undefined.
    icon = QPixmap(QSize(22, 22) * dpr);
    icon.setDevicePixelRatio(dpr);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    // With the 2 px pen the ring covers 2 to 20 and is not cut at the edge of the 22 px slot.
    painter.drawEllipse(QRectF(3, 3, 16, 16));
    return icon;
}

} // namespace

// Song action sheet

namespace {

// Colours with eight digits put alpha first. The pointer and the keyboardFocus property give the
// same light, so a row reached by key looks like a hovered one.
const QString kRowStyle = QStringLiteral("QPushButton { color: white; background: transparent; border: none; text-align: left; padding: 0 20px; }"
                                         "QPushButton:hover, QPushButton[keyboardFocus=\"true\"] { background: #14FFFFFF; }");

SongActionSheetLook appleSheetLook()
{
    SongActionSheetLook look{appleFrame(QStringLiteral("appleMusicSongActionSheet"))};
    look.titleName = QStringLiteral("apple-sheet-title");
    look.subtitleName = QStringLiteral("apple-sheet-subtitle");
    look.rowName = QStringLiteral("apple-sheet-option-%1");
    // Handle area, spacing, cover, divider and bottom margin add up to 28 + 28 + 52 + 16 + 1 + 12
    // = 137. Option rows are not in this sum; their height is given separately in rowHeight.
    look.hint = QSize(_AppleMusicSongActionSheet::kMaxWidth, kHandleArea + 28 + kCoverSide + 16 + 1 + 12);
    look.headerMargins = QMargins(20, 4, 12, 12);
    look.centreTexts = false;
    // The song's texts read in the active language.
    look.label = [](const QString &text, bool title, QWidget *parent) {
        return title ? plainLabel(localizedUiText(parent, text), 16, QFont::DemiBold, Qt::white, parent)
                     : plainLabel(localizedUiText(parent, text), 13, QFont::Normal, kSecondary, parent);
    };
    look.rowHeight = _AppleMusicSongActionSheet::kRowHeight;
    // Builds the button's appearance from the label and the option's icon. It does not connect the
    // option's action, so a click has to be handled by whoever called it.
    look.row = [](const QString &label, const SongActionOption &option, QWidget *sheet) -> QAbstractButton * {
        auto *row = new QPushButton(sheet);
        row->setFixedHeight(_AppleMusicSongActionSheet::kRowHeight);
        row->setCursor(Qt::PointingHandCursor);
        row->setIcon(rowIcon(option.iconAsset, sheet->devicePixelRatioF()));
        row->setIconSize(QSize(22, 22));
        // The two leading spaces widen the gap between the icon and the text.
        row->setText(QStringLiteral("  ") + label);
        setPixelFont(row, 16);
        row->setStyleSheet(kRowStyle);
        return row;
    };
    return look;
}

} // namespace

_AppleMusicSongActionSheet::_AppleMusicSongActionSheet(const QString &title, const QString &subtitle, const QString &artworkUrl,
                                                       const QList<SongActionOption> &options, QWidget *parent)
    : SongActionSheet(songHeader(title, subtitle, artworkUrl), options, appleSheetLook(), parent)
{
    // Lets the sheet itself take focus by click and by Tab, so that it can receive key presses.
    setFocusPolicy(Qt::StrongFocus);
}

// value() returns a null pointer for an index outside the list, where operator[] would be
// undefined; callers have to check.
QWidget *_AppleMusicSongActionSheet::row(int index) const { return rows().value(index); }

// The strings and actions are taken by value: the coroutine is suspended while the sheet is open,
// and references to a caller's temporaries could dangle by then.
QCoro::Task<> showAppleMusicSongActionSheet(QWidget *context, QString title, QString subtitle, QString artworkUrl,
                                            AppleMusicSongSheetActions actions)
{
    SongActionSheetArgs args;
    args.additionalOptions = actions.more;
    // The reference to actions points into the coroutine's own frame, which lives until the sheet
    // is done.
    const QList<SongActionOption> rows = songSheetRows(args, [&actions] {
        const auto row = [](QString label, QString asset, std::function<void()> action) {
            // An action the caller left empty gives a default option without label, icon or
            // callback, so the five positions stay fixed whichever actions are set.
            return action ? SongActionOption{std::move(label), QStringLiteral("assets/images/applemusic/") + asset, std::move(action)} : SongActionOption{};
        };
        return SongSheetDefaultRows{row(QStringLiteral("添加到当前播放列表"), QStringLiteral("action_queue.svg"), actions.addToCurrentPlaylist),
                                    row(QStringLiteral("添加到资料库"), QStringLiteral("action_library.svg"), actions.addToLibrary),
                                    row(QStringLiteral("添加到我的歌单"), QStringLiteral("action_my_playlist.svg"), actions.addToMyPlaylist),
                                    row(QStringLiteral("查看艺人"), QStringLiteral("action_artist.svg"), actions.openArtist),
                                    row(QStringLiteral("查看专辑"), QStringLiteral("action_album.svg"), actions.openAlbum)};
    }, SongSheetOrder::keepFirst);
    // The sheet is built by a function that holds its own copies, including the same rows list
    // that is passed beside it, so both describe the same options in the same order.
    co_await showSongActionSheet(context, rows, QStringLiteral("/apple_music_song_actions"), [title, subtitle, artworkUrl, rows] {
        return new _AppleMusicSongActionSheet(title, subtitle, artworkUrl, rows);
    });
}

// Playlist picker

namespace {

// A picker state's label, centred; the state view gives it its text unless it has one.
QLabel *stateLabel(const QString &text, int px, QFont::Weight weight, const QColor &colour, const char *name, QWidget *box)
{
    QLabel *label = plainLabel(text, px, weight, colour, box);
    label->setObjectName(QLatin1String(name));
    // Centred horizontally, which is also what makes alignToReadingSide() leave this label alone.
    label->setAlignment(Qt::AlignCenter);
    return label;
}

SongPickerLook applePickerLook(const QString &title, const QString &subtitle, const QString &artworkUrl)
{
    SongPickerLook look{appleFrame(QStringLiteral("appleMusicPlaylistPicker"))};
    look.fixedHeight = false;
    // The song's own title and subtitle are shown as the service wrote them.
    look.heading = [title, subtitle, artworkUrl](const QString &heading, QWidget *sheet) {
        auto *close = new QToolButton(sheet);
        close->setObjectName(QStringLiteral("apple-picker-close"));
        close->setAutoRaise(true);
        close->setText(QStringLiteral("✕"));
        close->setFixedSize(36, 36);
        close->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; font-size: 18px; }"
                                            "QToolButton:hover { background: #22FFFFFF; border-radius: 18px; }"));
        // The button's text is a bare symbol, so a screen reader needs a name in words.
        close->setAccessibleName(localizedUiText(sheet, QStringLiteral("关闭")));
        // The sheet is the connection's context object, so the handler goes away with it and never
        // runs on a deleted sheet.
        QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { popSheetIfCurrent(sheet); });
        // The heading over the song's own title and subtitle, as the service wrote them.
        SongActionSheetLook texts = appleSheetLook();
        texts.label = [](const QString &text, bool isTitle, QWidget *parent) {
            return plainLabel(text, isTitle ? 14 : 13, QFont::Normal, kSecondary, parent);
        };
        // The heading is an interface text and is translated; the song's title and subtitle below
        // it are not. It is the strongest text here, so those two use the smaller, grey style set
        // above.
        QLabel *above = plainLabel(localizedUiText(sheet, heading), 17, QFont::Bold, Qt::white, sheet);
        return newSongSheetHeader(songHeader(title, subtitle, artworkUrl), texts, sheet, above, close);
    };
    look.headingDivider = true;
    look.listMargins = QMargins(12, 0, 12, 0);
    // sizeHint() counts 60 px per playlist as well; change both together or the sheet's height no
    // longer fits its rows.
    look.rowHeight = 60;
    look.rowMargins = QMargins(3, 0, 3, 0);
    look.hover = QColor::fromRgba(0x14FFFFFF);
    // The scrolling area's style sheet reaches the rows' labels: their colour is set there too.
    look.scrollStyle = QStringLiteral("QScrollArea { background: transparent; border: none; } QLabel { color: white; }");
    look.label = [](const QString &text, SongPickerLook::Text role, QWidget *row) {
        if (role != SongPickerLook::Text::subtitle)
            return plainLabel(text, 15, QFont::Normal, Qt::white, row);
        // Its own colour: the scrolling area's style sheet would make it white.
        QLabel *subtitle = plainLabel(text, 13, QFont::Normal, kSecondary, row);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(kSecondary.name()));
        return subtitle;
    };
    look.emptyTitle = QStringLiteral("我的歌单为空");
    using Box = StateViewLook::Box;
    // Loading, error and empty are references into look, so the assignments below change the
    // structure that is returned.
    Box &loading = look.states.loading;
    loading.margins = QMargins();
    loading.picture = [](QWidget *box) -> QWidget * {
        auto *ring = new AppleMusicSpinner(28, box);
        ring->setObjectName(QStringLiteral("apple-picker-loading"));
        ring->setColor(kAccent);
        return ring;
    };
    Box &error = look.states.error;
    error.place = Box::Place::middle;
    // Created empty, since the message is known only after a load has failed. Wrapping keeps a
    // long message within the sheet's width.
    error.text = [](QWidget *box) {
        QLabel *text = stateLabel(QString(), 14, QFont::Normal, QColor(255, 255, 255, 204), "apple-picker-error", box);
        text->setWordWrap(true);
        return text;
    };
    error.retry = [](QWidget *box) -> QAbstractButton * {
        // The button brings its own translated text, unlike the error and empty labels, which
        // start out blank.
        auto *again = new QPushButton(localizedUiText(box, QStringLiteral("重试")), box);
        again->setObjectName(QStringLiteral("apple-picker-retry"));
        again->setFlat(true);
        again->setStyleSheet(QStringLiteral("QPushButton { color: #FF2D55; background: transparent; border: none; padding: 8px 16px; }"));
        return again;
    };
    Box &empty = look.states.empty;
    empty.margins = QMargins();
    empty.text = [](QWidget *box) { return stateLabel(QString(), 14, QFont::Normal, QColor(255, 255, 255, 178), "apple-picker-empty", box); };
    return look;
}

// The first page of the user's library playlists, those with an id.
QCoro::Task<ServiceResult<QList<AppleMusicItem>>> readLibraryPlaylists(AppleMusicService *service)
{
    // A missing service becomes an ordinary failure, so the picker shows its error state instead
    // of reading through a null pointer.
    if (!service)
        co_return ServiceFailure{ServiceFailureKind::unknown, std::nullopt, QStringLiteral("Apple Music service unavailable")};
    ServiceResult<QList<AppleMusicItem>> read = co_await service->getLibraryPlaylists(_AppleMusicPlaylistPickerSheet::kPageSize, 0);
    // A failure is passed on unchanged, so its message reaches failureText below.
    if (!read)
        co_return read;
    QList<AppleMusicItem> playlists;
    // Keeps the service's order and skips entries whose id is blank. If no entry is left, the
    // result is an empty list, which is a success and not a failure.
    for (const AppleMusicItem &playlist : read.value())
        if (!playlist.id.trimmed().isEmpty())
            playlists.append(playlist);
    co_return playlists;
}

LoadingPickerSheet<AppleMusicItem>::Source librarySource(AppleMusicService *service)
{
    LoadingPickerSheet<AppleMusicItem>::Source source;
    source.read = [service] { return readLibraryPlaylists(service); };
    source.row = [](const AppleMusicItem &playlist) {
        // A blank title falls back to the id, which readLibraryPlaylists() has already checked, so
        // no row is without text. The same string is handed to the cover.
        const QString title = playlist.title.trimmed().isEmpty() ? playlist.id : playlist.title;
        const QString artwork = playlist.artworkUrl;
        // The cover is 44 px, which leaves 8 px above and below it in a 60 px row; true selects
        // the queue icon for a playlist without artwork.
        return SongPickerRow{title, playlist.subtitle.trimmed(), [artwork, title](QWidget *row) -> QWidget * {
                                 return new SheetCover(artwork, title, row, 44, true);
                             }};
    };
    source.failureText = [](const ServiceFailure &failure) { return QStringLiteral("加载我的歌单失败: ") + failure.message; };
    source.tag = QStringLiteral("[AppleMusicPlaylistPicker] load");
    return source;
}

} // namespace

_AppleMusicPlaylistPickerSheet::_AppleMusicPlaylistPickerSheet(AppleMusicService *service, const QString &title, const QString &subtitle,
                                                               const QString &artworkUrl, int maxHeight, QWidget *parent)
    : LoadingPickerSheet(QStringLiteral("添加到歌单"), applePickerLook(title, subtitle, artworkUrl), librarySource(service), parent)
    , m_maxHeight(maxHeight)
{
    // Started from this body and not earlier: by now the base and m_maxHeight are ready, and a
    // call to loadEnded() reaches this class's version, which it would not during the base's
    // construction.
    startLoading();
}

QSize _AppleMusicPlaylistPickerSheet::sizeHint() const
{
    // The list gets at least 160 px, so the loading, error and empty states have room. Two
    // playlists need 120 and still get 160, 297 in total; ten need 600, which makes 737.
    const int wanted = kHandleArea + 28 + kCoverSide + 16 + 1 + qMax(160, int(playlists().size()) * 60) + 12;
    // A maximum of zero or less means no limit; otherwise the smaller value wins.
    return QSize(_AppleMusicSongActionSheet::kMaxWidth, m_maxHeight > 0 ? qMin(wanted, m_maxHeight) : wanted);
}

// A load can add labels after the sheet was first aligned, so the whole sheet is gone through
// again. Labels already aligned simply get the same value.
void _AppleMusicPlaylistPickerSheet::loadEnded() { alignToReadingSide(this); }

QCoro::Task<std::optional<AppleMusicItem>> showAppleMusicPlaylistPickerSheet(QWidget *context, AppleMusicService *service, QString title,
                                                                            QString subtitle, QString artworkUrl)
{
    Navigator *navigator = Navigator::rootOf(context);
    // Without a navigator or a service no sheet opens, and the caller gets the empty result at
    // once.
    if (!navigator || !service)
        co_return std::nullopt;
    // The picker loads its own playlists: the chosen one is read from it.
    const int maxHeight = int(navigator->height() * _AppleMusicPlaylistPickerSheet::kMaxHeightFraction);
    // The sheet is built inside a later call, and the service could be destroyed before that. The
    // pointer then becomes null, data() passes the null on, and readLibraryPlaylists() reports it
    // as a failure.
    QPointer<AppleMusicService> target(service);
    co_return co_await pickFromSheet<AppleMusicItem, _AppleMusicPlaylistPickerSheet>(
        context, QStringLiteral("/apple_music_playlist_picker"), {},
        [target, title, subtitle, artworkUrl, maxHeight] { return new _AppleMusicPlaylistPickerSheet(target.data(), title, subtitle, artworkUrl, maxHeight); },
        [](const _AppleMusicPlaylistPickerSheet &picker) { return picker.playlists(); });
}
