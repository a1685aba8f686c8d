#include "kugoumusic/presentation/widgets/kugou_playlist_picker_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/ui_text.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"
#include "kugoumusic/presentation/state/kugou_sign_in_readiness.h"
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"
#include "kugoumusic/presentation/widgets/kugou_playlist_dialogs.h"
#include "kugoumusic/presentation/widgets/kugou_sheet_look.h"
#include "kugoumusic/presentation/widgets/kugou_song_actions.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

SongPickerLook playlistPickerLook()
{
    SongPickerLook look = KugouSheetLook::picker(QStringLiteral("kugou-playlist-picker"), QFont::Medium);
    look.hint = QSize(480, 420);
    look.margins = QMargins(0, 24, 0, 0);
    look.headingMargins = QMargins(20, 0, 12, 10);
    look.headingDivider = true;
    look.rowName = QStringLiteral("kugou-picker-row-%1");
    look.emptyTitle = QStringLiteral("暂无自建歌单");
    look.states.empty.margins = QMargins();
    look.states.empty.text = [](QWidget *box) {
        auto *empty = KugouSheetLook::label(QString(), 14, QFont::Normal, QColor::fromRgba(KugouColors::grey), box);
        empty->setObjectName(QStringLiteral("kugou-playlist-picker-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(200);
        return empty;
    };
    return look;
}

QList<SongPickerRow> playlistRows(const QList<KugouMinePlaylist> &playlists)
{
    QList<SongPickerRow> rows;
    for (const KugouMinePlaylist &playlist : playlists) {
        const QString name = playlist.playlistName;
        const QString cover = playlist.coverUrl;
        rows.append({name.trimmed().isEmpty() ? localizedUiText(nullptr, QStringLiteral("未命名歌单")) : name.trimmed(),
                     localizedUiText(nullptr, KugouPlaylistPickerSheet::subtitleFor(playlist)),
                     [name, cover](QWidget *row) -> QWidget * { return new KugouSheetCover(name, cover, false, 48, false, row); }});
    }
    return rows;
}

} // namespace

QString KugouPlaylistPickerSheet::subtitleFor(const KugouMinePlaylist &playlist)
{
    if (playlist.songCount < 1)
        return QStringLiteral("自建歌单");
    return QString::number(playlist.songCount) + QStringLiteral("首");
}

QCoro::Task<ServiceResult<QList<KugouMinePlaylist>>> KugouPlaylistPickerSheet::loadPlaylists()
{
    const ServiceResult<KugouMinePlaylistPayload> payload = co_await KugouSongActions::homeService().fetchMineSelfPlaylists(1, 40);
    if (!payload)
        co_return payload.failure();
    QList<KugouMinePlaylist> items;
    for (const KugouMinePlaylist &playlist : payload.value().playlists)
        if (!playlist.playlistId.trimmed().isEmpty() && !KugouMusicHomeService::_isHiddenSelfPlaylist(playlist))
            items.append(playlist);
    co_return items;
}

KugouPlaylistPickerSheet::KugouPlaylistPickerSheet(const QList<KugouMinePlaylist> &playlists, QWidget *parent)
    : SongPickerSheet(QStringLiteral("添加到自建歌单"), playlistRows(playlists), playlistPickerLook(), parent)
    , m_playlists(playlists)
{
    SheetRowButton *create = KugouSheetLook::headingButton(QStringLiteral("kugou-playlist-picker-create"), S::of(this).newPlaylist(),
                                                           QStringLiteral(":/assets/images/kugou_icons/add.svg"), this);
    create->setFixedHeight(34);
    auto *createLine = static_cast<QHBoxLayout *>(create->layout());
    createLine->setContentsMargins(10, 0, 10, 0);
    createLine->setSpacing(6);
    createLine->addWidget(KugouSheetLook::label(S::of(this).newPlaylist(), 14, QFont::Medium, QColor::fromRgba(KugouColors::gold), create));
    connect(create, &QAbstractButton::clicked, this, [this] { runDetached(_handleCreatePlaylist(), QStringLiteral("[KugouSongAction] create playlist")); });
    m_create = create;
    addHeadingWidget(create);
}

QCoro::Task<> KugouPlaylistPickerSheet::_handleCreatePlaylist()
{
    if (m_creating)
        co_return;
    QPointer<KugouPlaylistPickerSheet> self(this);
    std::optional<QString> name;
    if (const NameAsker &standIn = standInForTesting<NameAsker>()) {
        auto ask = standIn(this, S::of(this).newPlaylist());
        name = co_await std::move(ask);
    } else {
        auto ask = showKugouPlaylistNameDialog(this, S::of(this).newPlaylist(), QString());
        name = co_await std::move(ask);
    }
    if (!self || !name || name->trimmed().isEmpty() || m_creating)
        co_return;
    m_creating = true;
    m_create->setEnabled(false);
    update();
    std::optional<ServiceFailure> failure;
    QList<KugouMinePlaylist> reloaded;
    auto ready = KugouSignInReadiness::ensure();
    co_await std::move(ready);
    const ServiceResult<void> created = co_await KugouSongActions::homeService().createMinePlaylist(name->trimmed());
    if (!created) {
        failure = created.failure();
    } else {
        ServiceResult<QList<KugouMinePlaylist>> load = co_await loadPlaylists();
        if (load)
            reloaded = std::move(load).value();
        else
            failure = load.failure();
    }
    if (!self)
        co_return;
    if (failure) {
        KugouPageMessages::on(this).failed(*failure, KugouSongActions::_formatActionError(*failure));
    } else {
        m_playlists = reloaded;
        setRows(playlistRows(m_playlists));
        KugouPageMessages::toast(this, QStringLiteral("歌单创建成功"));
    }
    m_creating = false;
    m_create->setEnabled(true);
}
