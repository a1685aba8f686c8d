/*
 * Builds the option sheet of a song and runs two library commands on the device. The keys of
 * optionKeys drive the whole sheet: optionRows and rowIconFor turn each key into a label and an
 * icon, and the constructor hands the result to SongActionSheet with the look of libraryLook. The
 * static show walks the same keys again to give each one a callback that passes key and song to
 * the caller. LocalLibraryActionHandler works apart from the sheet: its coroutines go through
 * runLibraryCommand and tell the outcome in a toast while the context still lives.
 */
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/song_action_option.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/sheet_action_row.h"
#include "kit/widgets/common/shared_music_cover_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_icons.h"
#include "kit/widgets/music/music_item_widget.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>

namespace {

constexpr int kRowHeight = 52;

bool isFavourite(const MusicModel &music)
{
    // A song without the field counts as not favourite, as does any value other than 1.
    return music.isFavorite().value_or(0) == 1;
}

// The device's answer to one of its library commands; not connected without a device.
QCoro::Task<LocalLibraryActionResult> runLibraryCommand(QWidget *context, QCoro::Task<LocalLibraryActionResult> (DeviceLibraryCommands::*command)(MusicModel),
                                                        MusicModel music)
{
    // The context is looked up before the first suspension, while the caller's pointer still
    // holds. Without a provider the reason falls through to the general failure toast in both
    // handlers.
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(context);
    if (!provider)
        co_return LocalLibraryActionResult{false, QStringLiteral("device_not_connected")};
    // The member pointer picks the command, so remove and playNext share this one lookup and its
    // failure result.
    co_return co_await (provider->libraryCommands().*command)(std::move(music));
}

} // namespace

// The order of the appends is the order of the rows, and the constructor and show both rely on
// getting the same list for the same flags. Default flags give add_to_playlist,
// add_to_custom_playlist, toggle_favorite, show_details. Turning on showLibraryActions puts
// play_next first and remove_from_library just before show_details, which stays last.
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
    // This test and the last one exclude each other, so show_details is appended exactly once
    // whatever the flags are.
    if (!f.showLibraryActions)
        keys << QStringLiteral("show_details");
    if (f.showRemoveRecent)
        keys << QStringLiteral("remove_recent");
    if (f.showLibraryActions)
        keys << QStringLiteral("remove_from_library") << QStringLiteral("show_details");
    return keys;
}

namespace {

// The row of each option key: its label and drawn icon.
QList<SongActionOption> optionRows(const QStringList &keys, bool favourite)
{
    const S &s = S::of();
    QList<SongActionOption> rows;
    for (const QString &key : keys) {
        // The fallback label serves both remove_recent and remove_from_library; a new key without
        // a branch here would also read as a removal.
        QString label = s.remove();
        if (key == QLatin1String("play_next"))
            label = s.playNextAction();
        else if (key == QLatin1String("add_to_playlist"))
            label = s.addToCurrentPlayQueue();
        else if (key == QLatin1String("add_to_custom_playlist"))
            label = s.addToPlaylistTitle();
        else if (key == QLatin1String("toggle_favorite"))
            label = favourite ? s.unfavoriteAction() : s.favoriteAction();
        else if (key == QLatin1String("edit_song_information"))
            label = s.editSongInformation();
        else if (key == QLatin1String("show_details"))
            label = s.viewSongDetailsAction();
        // The key names the drawn icon.
        rows.append({label, key, {}});
    }
    return rows;
}

// The icon the option key names, drawn in the row's ink.
SheetActionRow::IconPainter rowIconFor(const QString &key, bool favourite)
{
    // These two keys return their own painters: one insets the icon by 2 on each side, so a 24
    // wide box draws it 20 wide, and the other needs the favourite state.
    if (key == QLatin1String("play_next"))
        return [](QPainter &p, const QRectF &r, const QColor &ink) { MusicIcons::paint(p, MusicIcons::Icon::playNext, r.adjusted(2, 2, -2, -2), ink); };
    if (key == QLatin1String("toggle_favorite"))
        return [favourite](QPainter &p, const QRectF &r, const QColor &ink) { FavoriteStateIcon::paint(p, r, favourite, ink); };
    // As with the labels, the removal icon is what remains for the keys not named below.
    MusicIcons::Icon icon = MusicIcons::Icon::remove;
    if (key == QLatin1String("add_to_playlist"))
        icon = MusicIcons::Icon::queueAdd;
    else if (key == QLatin1String("add_to_custom_playlist"))
        icon = MusicIcons::Icon::playlist;
    else if (key == QLatin1String("edit_song_information"))
        icon = MusicIcons::Icon::viewList;
    else if (key == QLatin1String("show_details"))
        icon = MusicIcons::Icon::info;
    return [icon](QPainter &p, const QRectF &r, const QColor &ink) { MusicIcons::paint(p, icon, r, ink); };
}

// The device library's sheet, in the theme's colours.
SongActionSheetLook libraryLook(bool favourite)
{
    SongActionSheetLook look;
    look.objectName = QStringLiteral("musicOptionsSheet");
    look.titleName = QStringLiteral("musicOptionsTitle");
    look.maxWidth = QWIDGETSIZE_MAX;
    // The 80 is the header: a cover of 60 with the header margins of 8 above and 12 below. The 4
    // and the 16 are the sheet's own top and bottom margins, so these numbers change together.
    look.hint = QSize(360, 4 + 80 + 1 + 16 + 8);
    look.margins = QMargins(0, 4, 0, 16);
    look.headerMargins = QMargins(20, 8, 20, 12);
    look.textSpacing = 4;
    look.ownPanel = false;
    look.label = [](const QString &text, bool title, QWidget *parent) {
        auto *label = new ThemedLabel(text, title ? ThemedLabel::Role::title : ThemedLabel::Role::secondary, parent);
        // A label aligns by its text's own direction; the title and artist start beside the
        // cover whatever script they are in.
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (parent->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        return label;
    };
    look.rowHeight = kRowHeight;
    // The favourite state is copied into the painter when the sheet is built; an open sheet keeps
    // the heart it started with.
    look.row = [favourite](const QString &label, const SongActionOption &option, QWidget *sheet) -> QAbstractButton * {
        return new SheetActionRow(label, rowIconFor(option.iconAsset, favourite), sheet);
    };
    return look;
}

} // namespace

// The artist is dereferenced only once value_or has shown it to be present and not empty;
// otherwise the placeholder text stands in. The cover is built later by the lambda, which
// therefore holds its own copies of the song and the flags.
MusicOptionsBottomSheet::MusicOptionsBottomSheet(const MusicModel &music, const Flags &flags, QWidget *parent)
    : SongActionSheet({music.displayTitle(), music.artist().value_or(QString()).isEmpty() ? QStringLiteral("未知艺术家") : *music.artist(),
                       [music, flags](QWidget *header) -> QWidget * { return new SharedMusicCoverWidget(music, 60, 8, flags.thirdPartyArtwork, header); }},
                      optionRows(optionKeys(flags), isFavourite(music)), libraryLook(isFavourite(music)), parent)
{
    // Row i takes the name of key i, which holds because the rows were built from this same list
    // in the same order.
    const QStringList keys = optionKeys(flags);
    for (int i = 0; i < keys.size(); ++i)
        rows().at(i)->setObjectName(QStringLiteral("musicOption_") + keys.at(i));
}

void MusicOptionsBottomSheet::show(QWidget *context, const MusicModel &music, OnSelected onSelected, const Flags &flags)
{
    // The callbacks run after the sheet has been shown, when the context may have been destroyed,
    // so they test this guard instead of the raw pointer.
    QPointer<QWidget> guard(context);
    QList<SongActionOption> options;
    for (const QString &key : optionKeys(flags)) {
        options.append({QString(), key, [guard, key, music, onSelected] {
                            if (!guard || !onSelected)
                                return;
                            // The picker and the details wait for the sheet to have gone.
                            if (key == QLatin1String("add_to_custom_playlist") || key == QLatin1String("show_details")) {
                                // The context is also the timer's receiver: if it is destroyed
                                // during the wait, Qt drops the call.
                                QTimer::singleShot(kDelayedKeyMs, guard.data(), [key, music, onSelected] { onSelected(key, music); });
                                return;
                            }
                            onSelected(key, music);
                        }});
    }
    showSongActionSheet(context, options, QStringLiteral("/music_options"), [music, flags] { return new MusicOptionsBottomSheet(music, flags); });
}

QCoro::Task<> LocalLibraryActionHandler::remove(QWidget *context, MusicModel music, std::function<QCoro::Task<>()> onRemoved)
{
    // Taken before the await, because the raw pointer may dangle once the coroutine resumes. If
    // the context has gone, neither the toast nor onRemoved runs, even where the device did remove
    // the song.
    QPointer<QWidget> guard(context);
    const LocalLibraryActionResult result = co_await runLibraryCommand(context, &DeviceLibraryCommands::removeLocalLibrarySong, music);
    if (!guard)
        co_return;
    const S &s = S::of(guard.data());
    if (result.success) {
        ToastUtils::show(guard.data(), s.removeFromLibrarySuccess());
        // Awaited after the toast, so the user sees the result at once while the returned task
        // finishes only when the caller's follow-up has.
        if (onRemoved)
            co_await onRemoved();
        co_return;
    }
    ToastUtils::show(guard.data(), s.removeFromLibraryFailed());
}

QCoro::Task<> LocalLibraryActionHandler::playNext(QWidget *context, MusicModel music)
{
    QPointer<QWidget> guard(context);
    const LocalLibraryActionResult result = co_await runLibraryCommand(context, &DeviceLibraryCommands::playLocalLibrarySongNext, music);
    if (!guard)
        co_return;
    const S &s = S::of(guard.data());
    // A refusal because the song is already playing gets its own text; other reasons, a missing
    // device among them, share the failure toast.
    if (result.success)
        ToastUtils::show(guard.data(), s.playNextSuccess());
    else if (result.reason == QLatin1String("currently_playing"))
        ToastUtils::show(guard.data(), s.playNextCurrent());
    else
        ToastUtils::show(guard.data(), s.playNextFailed());
}
