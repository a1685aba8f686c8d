#include "kit/widgets/music/recent_music_action_sheet.h"

#include "data/models/recent_music_source_resolver.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/music/music_detail_bottom_sheet.h"
#include "kit/widgets/music/music_options_bottom_sheet.h"
#include "kit/widgets/music/song_list_model.h"

RecentMusicActionSheetType resolveRecentMusicActionSheetType(const MusicModel &song)
{
    switch (RecentMusicSourceResolver::resolve(song).origin()) {
    case RecentMusicOrigin::local: return RecentMusicActionSheetType::local;
    case RecentMusicOrigin::appleMusic: return RecentMusicActionSheetType::appleMusic;
    case RecentMusicOrigin::netease: return RecentMusicActionSheetType::netease;
    case RecentMusicOrigin::kugou: return RecentMusicActionSheetType::kugou;
    case RecentMusicOrigin::unsupported: break;
    }
    return RecentMusicActionSheetType::unsupported;
}

QString recentMusicActionSheetTypeName(RecentMusicActionSheetType type)
{
    static const char *const names[] = {"local", "appleMusic", "netease", "kugou", "unsupported"};
    return QStringLiteral("RecentMusicActionSheetType.") + QLatin1String(names[int(type)]);
}

RecentMusicActionSheet::StreamingSheet &RecentMusicActionSheet::streamingSheet(RecentMusicActionSheetType type)
{
    static StreamingSheet sheets[3];
    static StreamingSheet none;
    switch (type) {
    case RecentMusicActionSheetType::appleMusic: return sheets[0];
    case RecentMusicActionSheetType::netease: return sheets[1];
    case RecentMusicActionSheetType::kugou: return sheets[2];
    case RecentMusicActionSheetType::local:
    case RecentMusicActionSheetType::unsupported: break;
    }
    none = {};
    return none;
}

void RecentMusicActionSheet::show(QWidget *context, const MusicModel &song, LocalAction onLocalAction, std::function<void()> onRemoveRecent,
                                  bool showFavoriteAction)
{
    if (!context)
        return;
    const RecentMusicSourceIdentity identity = RecentMusicSourceResolver::resolve(song);
    const RecentMusicActionSheetType type = resolveRecentMusicActionSheetType(song);
    if (type == RecentMusicActionSheetType::unsupported) {
        ToastUtils::show(context, kUnsupportedToast);
        return;
    }
    if (type != RecentMusicActionSheetType::local) {
        const StreamingSheet &sheet = streamingSheet(type);
        if (!sheet) {
            ToastUtils::show(context, kUnsupportedToast);
            return;
        }
        RecentStreamingSheetRequest request;
        request.context = context;
        request.song = song;
        request.songId = identity.id().trimmed();
        request.showFavoriteAction = showFavoriteAction;
        request.onRemoveRecent = std::move(onRemoveRecent);
        sheet(request);
        return;
    }
    MusicOptionsBottomSheet::Flags flags;
    flags.showFavoriteAction = showFavoriteAction;
    flags.showRemoveRecent = bool(onRemoveRecent);
    MusicOptionsBottomSheet::show(context, song, [onLocalAction, onRemoveRecent](const QString &key, const MusicModel &music) {
        if (key == QLatin1String("remove_recent")) {
            if (onRemoveRecent)
                onRemoveRecent();
            return;
        }
        if (onLocalAction)
            onLocalAction(key, music);
    }, flags);
}

void recentSongTexts(SongListActions::Texts &texts, const S &s)
{
    texts.notConnected = s.deviceNotConnectedPleaseConnect();
    texts.rowQueueRefused = s.addFailedCheckConnection();
    texts.playRefused = s.playFailed();
    texts.addedToQueue = s.addedToPlayQueue();
    texts.addToQueueRefused = s.addFailedCheckConnection();
    texts.addToQueueError = [](const QString &error) { return S::of().operationFailedWithError(error); };
    texts.addedToPlaylist = s.addSuccessShort();
    texts.addToPlaylistRefused = s.addFailedCheckConnection();
    texts.addToPlaylistError = [](const QString &error) { return S::of().webSocketError(error); };
    texts.favoriteDone = [](const MusicModel &, bool favorite) { return favorite ? S::of().favoriteAdded() : S::of().favoriteRemoved(); };
    texts.favoriteRefused = s.operationFailedCheckConnection();
    texts.favoriteError = [](const QString &error) { return S::of().webSocketError(error); };
}

RecentMusicLocalActionHandler::RecentMusicLocalActionHandler(QWidget *context, FavoriteChanged onFavoriteChanged, ShowMessage showMessage)
    : m_context(context)
    , m_onFavoriteChanged(std::move(onFavoriteChanged))
    , m_showMessage(std::move(showMessage))
{
}

void RecentMusicLocalActionHandler::handle(const QString &key, const MusicModel &song)
{
    if (!m_context)
        return;
    QCoro::connect(run(key, song), m_context.data(), [] {});
}

SongListActions *RecentMusicLocalActionHandler::_actions() const
{
    static const QString kName = QStringLiteral("recentMusicActions");
    if (auto *actions = m_context->findChild<SongListActions *>(kName, Qt::FindDirectChildrenOnly)) {
        actions->config().showMessage = m_showMessage;
        return actions;
    }
    QPointer<QWidget> context = m_context;
    SongListActions::Config config;
    config.songName = &songTitleOrName;
    config.texts = &recentSongTexts;
    // The list shows a favourite once the player has confirmed it.
    config.favoriteRows = SongListActions::FavoriteRows::onConfirmation;
    config.favoriteUpdatesNowPlaying = true;
    config.showDetails = [context](const MusicModel &song) {
        if (context)
            MusicDetailBottomSheet::show(context.data(), song, MusicDetailBottomSheet::Variant::library);
    };
    config.showMessage = m_showMessage;
    auto *actions = new SongListActions(m_context.data(), std::move(config));
    actions->setObjectName(kName);
    return actions;
}

QCoro::Task<> RecentMusicLocalActionHandler::run(QString key, MusicModel song)
{
    if (!m_context)
        co_return;
    SongListActions *actions = _actions();
    if (key == QLatin1String("add_to_playlist")) {
        co_await actions->addToQueue(song);
    } else if (key == QLatin1String("toggle_favorite")) {
        actions->setRowFavorite = m_onFavoriteChanged;
        co_await actions->toggleFavorite(song);
    } else if (key == QLatin1String("add_to_custom_playlist") || key == QLatin1String("show_details")) {
        actions->handleOption(key, song);
    }
}
