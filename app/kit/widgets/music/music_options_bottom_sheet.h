#pragma once

#include "data/models/music_model.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;

// The "more" sheet of a device song: a cover header and one row per option. It acts on nothing
// itself: the screen that opened it runs the chosen option key.
class MusicOptionsBottomSheet : public SongActionSheet {
    Q_OBJECT
public:
    struct Flags {
        bool showAddToPlaylist = true;
        bool showFavoriteAction = true;
        bool showRemoveRecent = false;
        bool showLibraryActions = false;
        bool showEditSongAction = false;
        std::optional<QString> thirdPartyArtwork;
    };
    using OnSelected = std::function<void(const QString &key, const MusicModel &music)>;
    // The keys the picker and the details wait for before the caller runs them.
    static constexpr int kDelayedKeyMs = 250;

    MusicOptionsBottomSheet(const MusicModel &music, const Flags &flags, QWidget *parent = nullptr);

    // The option keys in their order for these flags.
    static QStringList optionKeys(const Flags &flags);
    // Opens the sheet over context; onSelected runs at most once, after the sheet has closed
    // (250 ms later for the picker and the details), and never once context is gone.
    static void show(QWidget *context, const MusicModel &music, OnSelected onSelected, const Flags &flags);
    static void show(QWidget *context, const MusicModel &music, OnSelected onSelected) { show(context, music, std::move(onSelected), Flags()); }

};

// The two library actions every song list runs the same way; each shows its own result toast.
class LocalLibraryActionHandler {
public:
    // Removes the song from the device's library; onRemoved runs (and is awaited) after a success.
    static QCoro::Task<> remove(QWidget *context, MusicModel music, std::function<QCoro::Task<>()> onRemoved);
    static QCoro::Task<> playNext(QWidget *context, MusicModel music);
};
