#pragma once

#include "data/models/music_model.h"
#include "presentation/widgets/music/song_list_actions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// The actions of a recently played song, by its origin: the device-library option sheet for a
// library song (its "remove_recent" entry runs onRemoveRecent, every other key goes to
// onLocalAction); a toast for a source whose actions are not offered here.
class RecentMusicActionSheet {
public:
    using LocalAction = std::function<void(const QString &key, const MusicModel &song)>;
    static void show(QWidget *context, const MusicModel &song, LocalAction onLocalAction, std::function<void()> onRemoveRecent = {},
                     bool showFavoriteAction = true);
};

// The toasts of a recent library song's actions, from the catalogue.
void recentSongTexts(SongListActions::Texts &texts, const S &s);

// Carries out the option keys of a recently played library song against the device: the play
// queue, a device playlist, the favourite and the details. One handler serves one key.
class RecentMusicLocalActionHandler {
public:
    using FavoriteChanged = std::function<void(const MusicModel &song, bool favorite)>;
    RecentMusicLocalActionHandler(QWidget *context, FavoriteChanged onFavoriteChanged);

    // Starts the action and returns at once; unknown keys are ignored.
    void handle(const QString &key, const MusicModel &song);
    // The same, awaitable.
    QCoro::Task<> run(QString key, MusicModel song);

private:
    // The context's shared actions for its recent songs, made on first use.
    SongListActions *_actions() const;

    QPointer<QWidget> m_context;
    FavoriteChanged m_onFavoriteChanged;
};
