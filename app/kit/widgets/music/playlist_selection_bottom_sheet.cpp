/*
 * Lets the user pick one of the device's playlists for a song, and separately create a new one by
 * name. The picker is a LoadingPickerSheet set up by two helpers: pickerLook supplies the widgets
 * and texts, playlistSource the read from the device. Once a row is chosen, its index becomes a
 * playlist id, which travels as the route's result back to the callback given to show.
 * PlaylistCoverWidget paints the cover of each row from the artwork resolver and repaints as
 * images arrive. LocalPlaylistCreator takes a name from its dialog through the route result in the
 * same way, then sends it to the device.
 */
#include "kit/widgets/music/playlist_selection_bottom_sheet.h"
#include "kit/widgets/music/song_picker_sheet.h"

#include "core/utils/error_text.h"
#include "data/services/device_http_client.h"
#include "data/services/library_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace {

// Room for a cover of 48 with 8 above and below. fitList multiplies by this value, so the rows
// must keep exactly this height.
constexpr int kRowHeight = 64;

// One playlist in the list: a child widget shows the cover, while the name and the song count are
// painted by the row itself.
class PlaylistRow : public QAbstractButton {
public:
    PlaylistRow(const PlaylistItem &item, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(item.playListName);
        setAccessibleName(item.playListName);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row as the pointer enters and leaves, which the underMouse test in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kRowHeight);
        m_count = S::of(this).songsCount(item.songCount);
        auto *cover = new PlaylistCoverWidget(item.coverUrls.value_or(QStringList()), 48, 8, this);
        // The cover lies on top of the button; presses on it have to pass through to the row to
        // count as a click.
        cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_cover = cover;
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The cover is placed by hand, so the mirroring is done here too: in a row 360 wide it
        // stands at x 20, or at 360 - 20 - 48 = 292 from right to left.
        m_cover->move(rtl ? width() - 20 - 48 : 20, (height() - 48) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        // Pressed is tested first, since a row being pressed is normally under the mouse as well.
        if (isDown())
            painter.fillRect(rect(), p.rowPressed);
        else if (underMouse() || FocusFrame::shows(this))
            painter.fillRect(rect(), p.rowHover);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The text begins after margin, cover and gap, 20 + 48 + 12 = 80, and ends 20 before the
        // far edge. A row 360 wide leaves 260 for it, on either side. These numbers repeat those
        // of resizeEvent and must move with them.
        const QRect text = rtl ? rect().adjusted(20, 10, -(20 + 48 + 12), -10) : rect().adjusted(20 + 48 + 12, 10, -20, -10);
        // AlignAbsolute keeps Qt from swapping left and right again for right-to-left text, as the
        // side is already chosen here.
        const Qt::Alignment lead = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const QFont title = p.listRowStyle().titleFont;
        painter.setFont(title);
        painter.setPen(p.primaryText);
        const QFontMetrics fm(title);
        // The name takes the upper half of the box and is elided to its width, so a long one
        // cannot run into the margin.
        painter.drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2), lead | Qt::AlignVCenter,
                         fm.elidedText(this->text(), Qt::ElideRight, text.width()));
        painter.setFont(p.captionFont());
        painter.setPen(p.secondaryText);
        painter.drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2), lead | Qt::AlignVCenter, m_count);
    }

private:
    QString m_count;
    QWidget *m_cover = nullptr;
};

// A painted icon beside a centred text, for the empty and error states.
class StateIcon : public QWidget {
public:
    StateIcon(MusicIcons::Icon icon, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        MusicIcons::paint(painter, m_icon, QRectF(rect()), ThemePalette::of(this).iconSecondary);
    }

private:
    MusicIcons::Icon m_icon;
};

} // namespace

// ---- The cover.

QStringList PlaylistCoverWidget::cellUrls(const QStringList &coverUrls, const QString &baseUrl)
{
    // Without covers or a base address the list is empty, which paintEvent takes as the sign to
    // draw the default cover.
    if (coverUrls.isEmpty() || baseUrl.isEmpty())
        return {};
    const auto coverUrlFor = [&baseUrl](const QString &path) { return ArtworkResolver::coverUrlAt(baseUrl, path).value_or(QString()); };
    if (coverUrls.size() == 1)
        return {coverUrlFor(coverUrls.first())};
    QStringList cells;
    // From two covers on there are exactly four cells: three covers leave the fourth cell empty,
    // and of six only the first four are used. paintEvent indexes the cells 0 to 3 on the strength
    // of this.
    for (int i = 0; i < 4; ++i)
        cells.append(i < coverUrls.size() ? coverUrlFor(coverUrls.at(i)) : QString());
    return cells;
}

// The addresses are resolved once, against the base address at construction; painting works from
// m_cells alone.
PlaylistCoverWidget::PlaylistCoverWidget(const QStringList &coverUrls, int size, int borderRadius, QWidget *parent)
    : QWidget(parent)
    , m_cells(cellUrls(coverUrls, DeviceScope::of(parent).http().baseUrl()))
    , m_size(size)
    , m_radius(borderRadius)
{
    setFixedSize(size, size);
    // The signal is used without asking which image came: the widget simply repaints, and
    // paintEvent asks the resolver for its images again.
    connect(&ArtworkNotifier::instance(), &ArtworkNotifier::imageReady, this, qOverload<>(&QWidget::update));
}

void PlaylistCoverWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(clip);
    const qreal dpr = devicePixelRatioF();
    // Asks for the image in device pixels, so it stays sharp on dense screens: a 48 wide cover at
    // a ratio of 1.5 requests 72. It returns false while there is no image, which leaves the
    // caller to paint a placeholder in that place.
    auto drawImage = [&p, dpr, this](const QRectF &cell, const QString &url) {
        const int px = int(std::lround(cell.width() * dpr));
        const QImage image = url.isEmpty() ? QImage()
                                           : ArtworkResolver::imageFor({{ArtworkResolver::Source::Kind::network, url, {}}},
                                                                       QSize(px, px), this, {});
        if (!image.isNull()) {
            p.drawImage(cell, image);
            return true;
        }
        return false;
    };
    if (m_cells.isEmpty()) {
        MusicItemWidget::paintDefaultCover(p, r, QString());
        return;
    }
    if (m_cells.size() == 1) {
        if (!drawImage(r, m_cells.first()))
            MusicItemWidget::paintDefaultCover(p, r, QString());
        return;
    }
    p.fillRect(r, QColor::fromRgba(0xFF303030));
    // The cells share the width less a gap of 1 through which the background shows. At a size of
    // 48 each is 23.5 wide and the second column starts at 24.5, ending at 48.
    const double cell = (r.width() - 1) / 2.0;
    for (int i = 0; i < 4; ++i) {
        // i % 2 is the column and i / 2 the row, so cell 1 is at the top right and cell 2 at the
        // bottom left.
        const QRectF c((i % 2) * (cell + 1), (i / 2) * (cell + 1), cell, cell);
        if (!drawImage(c, m_cells.at(i))) {
            p.fillRect(c, QColor::fromRgba(0xFF424242));
            // The note is at most half the cell: a cell of 23.5 gives 11.75, and larger ones stop
            // at 12.
            const double note = std::min(12.0, cell * 0.5);
            MusicIcons::paint(p, MusicIcons::Icon::musicNote, QRectF(c.center().x() - note / 2, c.center().y() - note / 2, note, note),
                              Qt::white);
        }
    }
}

// ---- The picker.

namespace {

// Called while the sheet's base class is still to be constructed, so the sheet pointer may only be
// stored here. The row lambda uses it later, once the playlists exist.
SongPickerLook pickerLook(const MusicModel &music, PlaylistSelectionBottomSheet *sheet, QWidget *context)
{
    SongPickerLook look;
    look.objectName = QStringLiteral("playlistSelectionSheet");
    look.maxWidth = QWIDGETSIZE_MAX;
    look.fixedHeight = false;
    look.margins = QMargins(0, 4, 0, 16);
    look.ownPanel = false;
    // The sheet in this lambda is the widget passed in, which hides the outer pointer of the same
    // name; here it gives only the parent and the layout direction.
    look.heading = [music](const QString &heading, QWidget *sheet) {
        auto *header = new QWidget(sheet);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(20, 8, 20, 12);
        row->setSpacing(12);
        row->addWidget(new SharedMusicCoverWidget(music, 60, 8, std::nullopt, header));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addStretch(1);
        // A plain label aligns by its own text's direction; the heading lines follow the
        // sheet's, so a Latin song name stands under an Arabic heading, not across from it.
        const Qt::Alignment lead = Qt::AlignAbsolute | Qt::AlignVCenter
            | (sheet->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        auto *title = new ThemedLabel(heading, ThemedLabel::Role::title, header);
        title->setAlignment(lead);
        texts->addWidget(title);
        auto *name = new ThemedLabel(music.displayTitle(), ThemedLabel::Role::secondary, header);
        name->setAlignment(lead);
        texts->addWidget(name);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        return header;
    };
    look.headingDivider = true;
    // The list keeps the platform's scroll bar.
    look.scrollStyle.clear();
    look.listMargins = QMargins(0, 4, 0, 0);
    look.row = [sheet](int index, QWidget *list) -> QAbstractButton * {
        // The index has to be a valid position in playlists() at the moment the row is built; the
        // row then works from its own copy of the item.
        const PlaylistItem item = sheet->playlists().at(index);
        auto *row = new PlaylistRow(item, list);
        row->setObjectName(QStringLiteral("playlistRow_") + QString::number(item.playListId));
        return row;
    };
    // The states' texts are the app's own, already in the active language: shown as they are.
    const auto asGiven = [](const QWidget *, const QString &text) { return text; };
    using Box = StateViewLook::Box;
    // The mark and its text side by side in the middle of the line, the space shared out on
    // either side of them.
    look.states.loading.picture = [](QWidget *box) {
        auto *mark = new QWidget(box);
        auto *line = new QHBoxLayout(mark);
        line->setContentsMargins(0, 0, 0, 0);
        line->addStretch(1);
        line->addWidget(new GifLoadingWidget(24, ThemePalette::of(box).loadingIndicator, 800, mark));
        line->addWidget(new ThemedLabel(S::of(box).loadingPlaylists(), ThemedLabel::Role::secondary, mark));
        line->addStretch(1);
        return mark;
    };
    // A reference, as is empty below: what is set through it lands in look itself.
    Box &error = look.states.error;
    error.picture = [](QWidget *box) { return new StateIcon(MusicIcons::Icon::info, box); };
    error.pictureAlignment = Qt::AlignHCenter;
    error.text = [](QWidget *box) {
        auto *text = new ThemedLabel(QString(), ThemedLabel::Role::secondary, box);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        return text;
    };
    error.retry = [](QWidget *box) -> QAbstractButton * {
        auto *reload = new AppButton(S::of(box).reload(), AppButton::Kind::secondary, box);
        reload->setObjectName(QStringLiteral("playlistSelectionReload"));
        return reload;
    };
    error.words = asGiven;
    Box &empty = look.states.empty;
    empty.place = Box::Place::middle;
    empty.picture = [](QWidget *box) { return new StateIcon(MusicIcons::Icon::playlist, box); };
    empty.pictureAlignment = Qt::AlignHCenter;
    empty.text = [](QWidget *box) {
        auto *text = new ThemedLabel(QString(), ThemedLabel::Role::secondary, box);
        text->setAlignment(Qt::AlignCenter);
        return text;
    };
    empty.words = asGiven;
    // Looked up from the context, since the sheet cannot be asked at this point.
    look.emptyTitle = S::of(context).noPlaylistsAvailable();
    return look;
}

// The device's playlists; a failed read or a refusal says why, in the active language.
QCoro::Task<ServiceResult<QList<PlaylistItem>>> readPlaylists(QPointer<QWidget> sheet)
{
    // Both live outside the try block, so the reply and the error text can be judged after it,
    // each way of failing ending in the same kind of ServiceFailure.
    PlaylistResponse reply;
    QString failure;
    try {
        reply = co_await DeviceScope::of(sheet.data()).library().getPlaylistList();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    const auto failed = [](const QString &text) { return ServiceFailure{ServiceFailureKind::unknown, std::nullopt, text}; };
    if (!failure.isEmpty())
        co_return failed(S::of(sheet.data()).networkErrorWithMessage(failure));
    // A reply without a code passes as a success, as does code 1. Any other code is a refusal,
    // told in the device's own message or, when that is empty, in the app's general text.
    if (reply.code && *reply.code != 1) {
        const QString message = reply.message.value_or(QString());
        co_return failed(message.isEmpty() ? S::of(sheet.data()).getPlaylistListFailed() : message);
    }
    co_return reply.playlists;
}

LoadingPickerSheet<PlaylistItem>::Source playlistSource(PlaylistSelectionBottomSheet *sheet)
{
    LoadingPickerSheet<PlaylistItem>::Source source;
    // The guard is passed by value, so the coroutine keeps its own copy across the await and does
    // not lean on this lambda.
    source.read = [sheet] { return readPlaylists(QPointer<QWidget>(sheet)); };
    // The look draws the rows from the playlists themselves.
    source.row = [](const PlaylistItem &) { return SongPickerRow(); };
    // readPlaylists has already put the message into the active language, so it is handed on
    // unchanged.
    source.failureText = [](const ServiceFailure &failure) { return failure.message; };
    source.tag = QStringLiteral("[PlaylistSelection] load");
    return source;
}

} // namespace

// The base is given this before it is constructed; both helpers merely store the pointer in
// lambdas that run later.
PlaylistSelectionBottomSheet::PlaylistSelectionBottomSheet(const MusicModel &music, QWidget *parent)
    : LoadingPickerSheet(S::of(parent).addToPlaylistTitle(), pickerLook(music, this, parent), playlistSource(this), parent)
{
    // The rows are the playlists: the sheet tells their ids.
    connect(this, &SongPickerSheet::chosen, this, [this](int index) {
        // The base signal carries a row index and this class's own signal of the same name a
        // playlist id. The range test drops an index that no longer matches the list.
        if (index >= 0 && index < playlists().size())
            Q_EMIT chosen(playlists().at(index).playListId);
    });
    // The loading state comes first because fitList reads it: the sheet opens at the height of its
    // loading line rather than that of an empty list.
    showLoading();
    fitList();
    // The list loads once the sheet is on screen.
    QTimer::singleShot(0, this, [this] { startLoading(); });
}

// Gives the list area a height to suit the current state. Loading and error are tested before the
// empty list, because playlists() can be empty in those states too. This errorText() is the
// sheet's own, not the helper that words an exception in readPlaylists.
void PlaylistSelectionBottomSheet::fitList()
{
    int height = 0;
    if (isLoading()) {
        height = 72;
    } else if (!errorText().isEmpty()) {
        height = 160;
    } else if (playlists().isEmpty()) {
        height = 120;
    } else {
        const int maxHeight = window() ? window()->height() / 2 : 360;
        // Five playlists ask for 5 * 64 + 8 = 328. In a window 600 high the limit is 300, so the
        // area is cut there and the rest is reached by scrolling.
        height = std::min(maxHeight, int(playlists().size()) * kRowHeight + 8);
    }
    listArea()->setFixedHeight(height);
    updateGeometry();
    // The sheet's hint depends on the area's height, so the parent is told as well that its
    // geometry has to be worked out anew.
    if (QWidget *panel = parentWidget())
        panel->updateGeometry();
}

// The 80 is the heading: a cover of 60 with margins of 8 and 12, as set in pickerLook. With the
// loading height of 72 the sum is 181.
QSize PlaylistSelectionBottomSheet::sizeHint() const { return QSize(360, 4 + 80 + 1 + listArea()->height() + 16 + 8); }

void PlaylistSelectionBottomSheet::show(QWidget *context, const MusicModel &music, std::function<void(qint64)> onPlaylistSelected)
{
    RouteFuture future = showAppBottomSheet(context, [music]() -> QWidget * {
        auto *sheet = new PlaylistSelectionBottomSheet(music);
        // A choice closes the sheet by popping its route with the id; the callback is not called
        // from here but from the future below.
        QObject::connect(sheet, &PlaylistSelectionBottomSheet::chosen, sheet, [sheet](qint64 id) {
            if (Navigator *owner = Navigator::of(sheet))
                owner->pop(id);
        });
        return sheet;
    }, true, RouteSettings{QStringLiteral("/playlist_selection"), {}});
    // The context is passed along with the continuation. A result that holds no value means no
    // playlist was picked, and the callback is left alone.
    future.then(context, [onPlaylistSelected](const QVariant &result) {
        if (!result.isValid() || !onPlaylistSelected)
            return;
        onPlaylistSelected(result.toLongLong());
    });
}

// ---- The creator.

namespace {

// On the app's dialog card, as every dialog is.
class CreateDialog : public AppDialogCard {
public:
    explicit CreateDialog(QWidget *parent = nullptr)
        : AppDialogCard(parent)
    {
        setObjectName(QStringLiteral("localPlaylistCreateDialog"));
        const S &s = S::of(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 16);
        column->setSpacing(16);
        auto *title = new ThemedLabel(s.newPlaylist(), ThemedLabel::Role::title, this);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("localPlaylistName"));
        m_field->setPlaceholderText(s.enterPlaylistName());
        m_field->setMinimumHeight(40);
        column->addWidget(m_field);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, this);
        cancel->setObjectName(QStringLiteral("localPlaylistCancel"));
        auto *done = new AppButton(s.done(), AppButton::Kind::primary, this);
        done->setObjectName(QStringLiteral("localPlaylistDone"));
        buttons->addWidget(cancel);
        buttons->addWidget(done);
        column->addLayout(buttons);
        // Cancel pops an invalid value, which show reads as an empty name and answers with false.
        connect(cancel, &QAbstractButton::clicked, this, [this] { close(QVariant()); });
        // The button and the return key share submit, so both apply the same check of the name.
        connect(done, &QAbstractButton::clicked, this, &CreateDialog::submit);
        connect(m_field, &QLineEdit::returnPressed, this, &CreateDialog::submit);
        // Focus is asked for on the next turn of the event loop, not during construction; the
        // field is the receiver, so the call lapses if it is destroyed first.
        QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
    }

private:
    void submit()
    {
        // Outer spaces are dropped before the test. A name of spaces alone therefore does nothing
        // and the dialog stays open, while a padded one is sent without its padding.
        const QString name = m_field->text().trimmed();
        if (name.isEmpty())
            return;
        close(name);
    }
    void close(const QVariant &value)
    {
        m_field->clearFocus();
        if (Navigator *owner = Navigator::of(this))
            owner->pop(value);
    }
    QLineEdit *m_field;
};

} // namespace

// The result tells whether the device accepted the new playlist. Cancelling, a missing connection
// and an exception all give false, the last two with a toast where the page is still there.
QCoro::Task<bool> LocalPlaylistCreator::show(QWidget *context)
{
    // Two awaits follow, the dialog and the command, and the page may go during either, so the
    // guard is tested after each before the page is used.
    QPointer<QWidget> guard(context);
    const QVariant answer = co_await showAppDialogWith(context, [] { return new CreateDialog; }, false,
                                                       RouteSettings{QStringLiteral("/local_playlist_create"), {}}, false);
    const QString name = answer.toString();
    if (!guard || name.isEmpty())
        co_return false;
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(guard.data());
    // One working path is enough: the command is refused only when HTTP is unusable and the
    // WebSocket is down too.
    if (!provider || (!provider->isHttpMainPathUsable() && !provider->realtime().isWebSocketConnected())) {
        ToastUtils::show(guard.data(), S::of(guard.data()).deviceNotConnectedPleaseConnect());
        co_return false;
    }
    bool ok = false;
    try {
        ok = co_await provider->libraryCommands().updateCustomPlaylist(QStringLiteral("add"), QString(), name);
    } catch (const std::exception &error) {
        // An exception can arrive after the page has gone, in which case the failure is returned
        // without a toast.
        if (guard)
            ToastUtils::show(guard.data(), S::of(guard.data()).playlistOperationException(errorText(error)));
        co_return false;
    }
    // The page's absence silences the toast but not the result: a playlist the device did create
    // still answers true.
    if (!guard)
        co_return ok;
    const S &s = S::of(guard.data());
    ToastUtils::show(guard.data(), ok ? s.unifiedFavoritesPlaylistCreated() : s.playlistOperationSyncFailed());
    co_return ok;
}
