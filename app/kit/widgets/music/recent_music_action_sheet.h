#pragma once

#include "data/models/music_model.h"
#include "kit/widgets/music/song_list_actions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// Which sheet a recently played song gets: its origin, one to one.
enum class RecentMusicActionSheetType { local, appleMusic, netease, kugou, unsupported };
RecentMusicActionSheetType resolveRecentMusicActionSheetType(const MusicModel &song);
// "RecentMusicActionSheetType." followed by the value's name.
QString recentMusicActionSheetTypeName(RecentMusicActionSheetType type);

// What a streaming service's sheet is opened with.
struct RecentStreamingSheetRequest {
    QPointer<QWidget> context;
    MusicModel song;
    // The service's song id, as the song's origin names it (may be empty).
    QString songId;
    bool showFavoriteAction = true;
    // Offered as a "Remove" row when set.
    std::function<void()> onRemoveRecent;
};

// The actions of a recently played song, by its origin: the device-library option sheet for a
// library song (its "remove_recent" entry runs onRemoveRecent, every other key goes to
// onLocalAction); the service's own sheet for a streaming track; a toast for an origin that
// cannot be told.
class RecentMusicActionSheet {
public:
    using LocalAction = std::function<void(const QString &key, const MusicModel &song)>;
    static void show(QWidget *context, const MusicModel &song, LocalAction onLocalAction, std::function<void()> onRemoveRecent = {},
                     bool showFavoriteAction = true);

    // The sheet of one streaming origin. The service pages live above this kit, so each service's
    // sheet is installed at start-up (tests replace them to watch the calls); an origin without
    // one gets the unsupported toast.
    using StreamingSheet = std::function<void(const RecentStreamingSheetRequest &request)>;
    static StreamingSheet &streamingSheet(RecentMusicActionSheetType type);

    static inline const QString kUnsupportedToast = QStringLiteral("暂不支持此来源的歌曲操作");
};

// The toasts of a recent library song's actions, from the catalogue.
void recentSongTexts(SongListActions::Texts &texts, const S &s);

// Carries out the option keys of a recently played library song against the device: the play
// queue, a device playlist, the favourite and the details. One handler serves one key.
class RecentMusicLocalActionHandler {
public:
    using FavoriteChanged = std::function<void(const MusicModel &song, bool favorite)>;
    // The actions' texts are toasts unless `showMessage` says them (the favourites' snack bar).
    using ShowMessage = std::function<void(const QString &text)>;
    RecentMusicLocalActionHandler(QWidget *context, FavoriteChanged onFavoriteChanged, ShowMessage showMessage = {});

    // Starts the action and returns at once; unknown keys are ignored.
    void handle(const QString &key, const MusicModel &song);
    // The same, awaitable.
    QCoro::Task<> run(QString key, MusicModel song);

private:
    // The context's shared actions for its recent songs, made on first use.
    SongListActions *_actions() const;

    QPointer<QWidget> m_context;
    FavoriteChanged m_onFavoriteChanged;
    ShowMessage m_showMessage;
};
