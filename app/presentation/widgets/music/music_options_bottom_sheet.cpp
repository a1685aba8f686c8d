/*
 * Builds the sheet of actions for one song and carries the choice back to the caller. optionKeys()
 * turns the flags into an ordered key list, the constructor makes an OptionRow per key, and a
 * click emits chosen(key). The static show() opens the sheet as a route, pops that route with the
 * key as its result and passes the key to onSelected once the route's future resolves. The sheet
 * performs no action itself; LocalLibraryActionHandler has separate coroutines that ask the device
 * provider to remove a song or play it next, and report the outcome as a toast.
 */
#include "presentation/widgets/music/music_options_bottom_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/app_scope.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/common/bottom_sheet.h"
#include "presentation/widgets/common/focus_frame.h"
#include "presentation/widgets/common/shared_music_cover_widget.h"
#include "presentation/widgets/common/themed_label.h"
#include "presentation/widgets/common/toast_utils.h"
#include "presentation/widgets/music/music_icons.h"
#include "presentation/widgets/music/music_item_widget.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;

enum class RowIcon { playNext, queue, playlist, favorite, edit, details, remove };

// QAbstractButton supplies clicks, keyboard activation and the pressed state but draws nothing, so
// paintEvent() has to draw the background, icon and text. The favourite flag matters only for
// RowIcon::favorite.
class OptionRow : public QAbstractButton {
public:
    OptionRow(const QString &text, RowIcon icon, bool favourite, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_favourite(favourite)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // With WA_Hover Qt repaints the row when the pointer enters or leaves; the underMouse()
        // test in paintEvent() depends on that repaint.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(kRowHeight);
    }
    QSize sizeHint() const override { return QSize(240, kRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.fillRect(rect(), p.rowPressed);
        else if (underMouse() || FocusFrame::shows(this))
            painter.fillRect(rect(), p.rowHover);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The icon is 24 square, 20 from the leading edge and centred vertically. In a 360 wide
        // row its x is 20, or 360 - 20 - 24 = 316 right to left; its y is (52 - 24) / 2 = 14.
        const QRectF icon(rtl ? width() - 20 - 24 : 20, (height() - 24) / 2.0, 24, 24);
        const QColor ink = p.isWhite ? QColor(Qt::black) : QColor(Qt::white);
        switch (m_icon) {
        case RowIcon::playNext:
            LocalLibraryPlayNextIcon::paint(painter, icon.adjusted(2, 2, -2, -2), ink);
            break;
        case RowIcon::queue:
            MusicIcons::paint(painter, MusicIcons::Icon::queueAdd, icon, ink);
            break;
        case RowIcon::playlist:
            MusicIcons::paint(painter, MusicIcons::Icon::playlist, icon, ink);
            break;
        case RowIcon::favorite:
            FavoriteStateIcon::paint(painter, icon, m_favourite, ink);
            break;
        case RowIcon::edit:
            MusicIcons::paint(painter, MusicIcons::Icon::viewList, icon, ink);
            break;
        case RowIcon::details:
            MusicIcons::paint(painter, MusicIcons::Icon::info, icon, ink);
            break;
        case RowIcon::remove:
            MusicIcons::paint(painter, MusicIcons::Icon::remove, icon, ink);
            break;
        }
        painter.setPen(ink);
        painter.setFont(p.bodyFont());
        const QRect text = rtl ? rect().adjusted(16, 0, -(20 + 24 + 16), 0) : rect().adjusted(20 + 24 + 16, 0, -16, 0);
        // rtl has already picked the side; without AlignAbsolute Qt would mirror left and right
        // again in a right-to-left layout.
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft), this->text());
    }

private:
    RowIcon m_icon;
    bool m_favourite;
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemePalette::of(this).divider);
    }
};

bool isFavourite(const MusicModel &music)
{
    return music.isFavorite().value_or(0) == 1;
}

MdnsDeviceProvider *providerOf(QWidget *context)
{
    return AppScope::find<MdnsDeviceProvider>(context);
}

} // namespace

// The order of the tests is the order of the rows. With all flags off the result is
// add_to_custom_playlist, show_details; with only showLibraryActions on it is play_next,
// add_to_custom_playlist, remove_from_library, show_details. The strings also reach onSelected and
// the rows' object names, so renaming one affects the code that compares them.
QStringList MusicOptionsBottomSheet::optionKeys(const Flags &f)
{
    QStringList keys;
    if (f.showLibraryActions)
        keys << QStringLiteral("play_next");
    if (f.showAddToPlaylist)
        keys << QStringLiteral("add_to_playlist");
    keys << QStringLiteral("add_to_custom_playlist");
    if (f.showFavoriteAction)
        keys << QStringLiteral("toggle_favorite");
    if (f.showEditSongAction)
        keys << QStringLiteral("edit_song_information");
    // This test and the showLibraryActions test below exclude each other, so show_details is
    // listed once: ahead of remove_recent here, or last in the library form.
    if (!f.showLibraryActions)
        keys << QStringLiteral("show_details");
    if (f.showRemoveRecent)
        keys << QStringLiteral("remove_recent");
    if (f.showLibraryActions)
        keys << QStringLiteral("remove_from_library") << QStringLiteral("show_details");
    return keys;
}

MusicOptionsBottomSheet::MusicOptionsBottomSheet(const MusicModel &music, const Flags &flags, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("musicOptionsSheet"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 8, 20, 12);
    row->setSpacing(12);
    row->addWidget(new SharedMusicCoverWidget(music, 60, 8, flags.thirdPartyArtwork, header));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new ThemedLabel(music.displayTitle(), ThemedLabel::Role::title, header);
    title->setObjectName(QStringLiteral("musicOptionsTitle"));
    title->setTextFormat(Qt::PlainText);
    // An unset and an empty artist both take the fallback, so the optional is dereferenced only
    // when it holds text.
    const QString artistText = music.artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *music.artist();
    auto *artist = new ThemedLabel(artistText, ThemedLabel::Role::secondary, header);
    artist->setTextFormat(Qt::PlainText);
    // A label aligns by its text's own direction; the title and artist start beside the cover
    // whatever script they are in.
    const Qt::Alignment lead = Qt::AlignAbsolute | Qt::AlignVCenter
                               | (header->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    title->setAlignment(lead);
    artist->setAlignment(lead);
    texts->addStretch(1);
    texts->addWidget(title);
    texts->addWidget(artist);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addWidget(header);
    column->addWidget(new Divider(this));

    const bool favourite = isFavourite(music);
    for (const QString &key : optionKeys(flags)) {
        QString label;
        RowIcon icon = RowIcon::details;
        if (key == QLatin1String("play_next")) {
            label = s.playNextAction();
            icon = RowIcon::playNext;
        } else if (key == QLatin1String("add_to_playlist")) {
            label = s.addToCurrentPlayQueue();
            icon = RowIcon::queue;
        } else if (key == QLatin1String("add_to_custom_playlist")) {
            label = s.addToPlaylistTitle();
            icon = RowIcon::playlist;
        } else if (key == QLatin1String("toggle_favorite")) {
            label = favourite ? s.unfavoriteAction() : s.favoriteAction();
            icon = RowIcon::favorite;
        } else if (key == QLatin1String("edit_song_information")) {
            label = s.editSongInformation();
            icon = RowIcon::edit;
        } else if (key == QLatin1String("show_details")) {
            label = s.viewSongDetailsAction();
        } else {
            // Both remove_recent and remove_from_library land here and look alike; only the
            // emitted key tells them apart. A key added to optionKeys() without its own branch
            // would also show as a removal.
            label = s.remove();
            icon = RowIcon::remove;
        }
        auto *option = new OptionRow(label, icon, favourite, this);
        option->setObjectName(QStringLiteral("musicOption_") + key);
        connect(option, &QAbstractButton::clicked, this, [this, key] { Q_EMIT chosen(key); });
        column->addWidget(option);
        m_rows.append(option);
    }
}

// 4 and 16 are the column's margins, 80 is the header (a 60 cover plus margins of 8 and 12) and 1
// is the divider. Five rows give 4 + 80 + 1 + 260 + 16 + 8 = 369.
QSize MusicOptionsBottomSheet::sizeHint() const
{
    return QSize(360, 4 + 80 + 1 + int(m_rows.size()) * kRowHeight + 16 + 8);
}

void MusicOptionsBottomSheet::show(QWidget *context, const MusicModel &music, OnSelected onSelected, const Flags &flags)
{
    QPointer<QWidget> guard(context);
    RouteFuture future = showAppBottomSheet(context, [music, flags]() -> QWidget * {
        auto *sheet = new MusicOptionsBottomSheet(music, flags);
        // The key becomes the route's result, which is how it reaches the continuation below.
        // Without a Navigator for the sheet nothing is popped.
        QObject::connect(sheet, &MusicOptionsBottomSheet::chosen, sheet, [sheet](const QString &key) {
            if (Navigator *owner = Navigator::of(sheet))
                owner->pop(key);
        });
        return sheet;
    }, true, RouteSettings{QStringLiteral("/music_options"), {}});
    future.then(context, [guard, music, onSelected](const QVariant &result) {
        const QString key = result.toString();
        if (!guard || key.isEmpty() || !onSelected)
            return;
        // RecentMusicLocalActionHandler opens a further sheet for these two keys, and they are
        // passed on kDelayedKeyMs later. The context can be destroyed during that wait, so the
        // guard is tested again when the timer fires.
        if (key == QLatin1String("add_to_custom_playlist") || key == QLatin1String("show_details")) {
            QTimer::singleShot(kDelayedKeyMs, guard.data(), [guard, key, music, onSelected] {
                if (guard)
                    onSelected(key, music);
            });
            return;
        }
        onSelected(key, music);
    });
}

// music and onRemoved are taken by value so that they live in the coroutine frame across the
// awaits; references could dangle once the caller has returned.
QCoro::Task<> LocalLibraryActionHandler::remove(QWidget *context, MusicModel music, std::function<QCoro::Task<>()> onRemoved)
{
    QPointer<QWidget> guard(context);
    MdnsDeviceProvider *provider = providerOf(context);
    // Without a provider this preset failure stands, so a missing device ends in the same toast as
    // a refused request.
    LocalLibraryActionResult result{false, QStringLiteral("device_not_connected")};
    if (provider)
        result = co_await provider->removeLocalLibrarySong(music);
    // The widget may have been destroyed during the await. The texts and the toast are looked up
    // through it, so the work ends silently.
    if (!guard)
        co_return;
    const S &s = S::of(guard.data());
    if (result.success) {
        ToastUtils::show(guard.data(), s.removeFromLibrarySuccess());
        if (onRemoved)
            co_await onRemoved();
        co_return;
    }
    ToastUtils::show(guard.data(), s.removeFromLibraryFailed());
}

QCoro::Task<> LocalLibraryActionHandler::playNext(QWidget *context, MusicModel music)
{
    QPointer<QWidget> guard(context);
    MdnsDeviceProvider *provider = providerOf(context);
    LocalLibraryActionResult result{false, QStringLiteral("device_not_connected")};
    if (provider)
        result = co_await provider->playLocalLibrarySongNext(music);
    if (!guard)
        co_return;
    const S &s = S::of(guard.data());
    // Only the reason currently_playing has a message of its own; other failures, the preset
    // device_not_connected included, share the general one.
    if (result.success)
        ToastUtils::show(guard.data(), s.playNextSuccess());
    else if (result.reason == QLatin1String("currently_playing"))
        ToastUtils::show(guard.data(), s.playNextCurrent());
    else
        ToastUtils::show(guard.data(), s.playNextFailed());
}
