#include "kugoumusic/presentation/state/kugou_music_home_provider.h"

#include "core/utils/async_once.h"
#include "core/utils/flag_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "kugoumusic/data/config/kugou_vip_local_config.h"
#include "kugoumusic/data/models/kugou_category_models.h"
#include "kugoumusic/data/services/kugou_auth_service.h"
#include "kugoumusic/data/services/kugou_value_rules.h"
#include "kugoumusic/presentation/widgets/kugou_style.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <array>
#include <vector>

namespace {


// Where each section starts in the card palettes.
constexpr int kHotAlbumOffset = 0;
constexpr int kCuratedOffset = 1;
constexpr int kPlaylistOffset = 3;
constexpr int kEditorsPickOffset = 5;
constexpr int kPerfectionOffset = 8;

constexpr int kFeaturedPageSize = 20;

void paint(KugouCollectionItem &item, int index)
{
    const auto palettes = KugouStyle::current().collectionPalettes;
    const KugouCardPalette &p = palettes[std::size_t(((index % int(palettes.size())) + int(palettes.size())) % int(palettes.size()))];
    item.startColor = p.start;
    item.endColor = p.end;
    item.textColor = p.text;
}

std::optional<QString> nonEmpty(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString hex(quint32 colour) { return QStringLiteral("0x") + QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')); }

// Each entry's card, made with the entry's position in the list.
template <class T, class Map>
QList<KugouCollectionItem> cardsOf(const QList<T> &entries, Map card)
{
    QList<KugouCollectionItem> cards;
    for (int i = 0; i < entries.size(); ++i)
        cards.append(card(entries[i], i));
    return cards;
}

// What every album's card takes from the album as it is.
template <class Album>
KugouCollectionItem albumItem(const Album &album)
{
    KugouCollectionItem item;
    item.imageUrl = album.coverUrl;
    item.albumId = album.albumId;
    item.artistName = album.singerName;
    item.qualityLabel = KugouMusicHomeProvider::_normalizeQualityLabel(album.qualityLabel);
    item.intro = album.intro;
    item.publishTime = album.publishTime;
    item.artLabel = KugouMusicHomeProvider::_buildArtLabel(album.albumName);
    return item;
}

} // namespace

KugouMusicHomeProvider::KugouMusicHomeProvider(QObject *parent)
    : KugouMusicHomeProvider(std::make_unique<KugouMusicHomeService>(), std::make_unique<KugouAuthService>(), parent)
{
}

KugouMusicHomeProvider::KugouMusicHomeProvider(std::unique_ptr<KugouMusicHomeService> service, std::unique_ptr<KugouAuthService> auth,
                                               QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_auth(std::move(auth))
{
    // Nothing curated loads until a tab asks.
    m_featured.stop(false);
}

KugouMusicHomeProvider::~KugouMusicHomeProvider() = default;

bool KugouMusicHomeProvider::hasRecommendContent() const
{
    return !banners.isEmpty() || !hotAlbums.isEmpty() || !editorsPicks.isEmpty() || !perfectionAlbums.isEmpty()
        || !recommendPlaylists.isEmpty() || !playlistShowcases.isEmpty();
}

// Auth readiness

QCoro::Task<> KugouMusicHomeProvider::_runAuthRestore(bool syncDevice)
{
    if (m_authRestore) {
        co_await m_authRestore(syncDevice);
        co_return;
    }
    if (!m_auth)
        co_return;
    if (syncDevice) {
        const ServiceResult<KugouRuntimeAuthRestoreResult> restored = co_await m_auth->restoreRuntimeAuthIfPossible(true);
        // The restore's failure is the readiness's own: the callers waiting on it get it as theirs.
        if (!restored)
            throw ServiceError(restored.failure());
        const KugouRuntimeAuthRestoreResult &result = restored.value();
        LogUtils::i(QStringLiteral("[KugouMineAuth] device sync finished hasAuth=") + (result.hasUserAuth ? QStringLiteral("true") : QStringLiteral("false"))
                    + QStringLiteral(" succeeded=") + (result.deviceSyncSucceeded ? QStringLiteral("true") : QStringLiteral("false")));
    } else {
        const bool loggedIn = co_await m_auth->isLoggedIn();
        LogUtils::i(QStringLiteral("[KugouMineAuth] initial restore finished loggedIn=") + (loggedIn ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

QCoro::Task<> KugouMusicHomeProvider::_ensureRuntimeAuthReady(bool syncDevice)
{
    QPointer<KugouMusicHomeProvider> self(this);
    if (runtimeAuthReady && !syncDevice)
        co_return;
    // A restore that has ended but whose callers have not resumed yet is over: a new caller starts afresh.
    if (std::shared_ptr<AsyncOnce> pending = m_pendingRestore; pending && !pending->isDone()) {
        const bool pendingSyncs = pendingAuthRestoreSyncsDevice;
        co_await pending->wait();
        if (!self)
            co_return;
        if (syncDevice && !pendingSyncs) {
            if (m_pendingRestore == pending) {
                m_pendingRestore.reset();
                pendingAuthRestoreSyncsDevice = false;
            }
            co_await _ensureRuntimeAuthReady(true);
        }
        co_return;
    }
    auto flight = AsyncOnce::start([self, syncDevice]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->_runAuthRestore(syncDevice);
        // Ready as the restore ends, before anyone who waited for it resumes.
        if (self)
            self->runtimeAuthReady = true;
    });
    m_pendingRestore = flight;
    pendingAuthRestoreSyncsDevice = syncDevice;
    std::exception_ptr failure;
    try {
        co_await flight->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (m_pendingRestore == flight) {
        m_pendingRestore.reset();
        pendingAuthRestoreSyncsDevice = false;
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<ServiceResult<void>> KugouMusicHomeProvider::_runtimeAuthReady(bool syncDevice)
{
    return serviceResultOf(_ensureRuntimeAuthReady(syncDevice));
}

// Recommend

QCoro::Task<> KugouMusicHomeProvider::loadHomeRecommend(bool force)
{
    QPointer<KugouMusicHomeProvider> self(this);
    if (homeLoading || (homeLoaded && !force))
        co_return;
    homeLoading = true;
    homeError.reset();
    notify();
    std::optional<QString> failure;
    const ServiceResult<void> ready = co_await _runtimeAuthReady();
    if (!self)
        co_return;
    if (!ready) {
        failure = _normalizeErrorMessage(ready.failure(), QStringLiteral("推荐页接口加载失败"));
    } else {
        const ServiceResult<KugouHomeRecommendPayload> payload = co_await m_service->fetchHomeRecommend();
        if (!self)
            co_return;
        if (!payload) {
            failure = _normalizeErrorMessage(payload.failure(), QStringLiteral("推荐页接口加载失败"));
        } else {
            // The previews of every playlist from the fourth on run at once; a failed one is empty.
            const QList<KugouHomePlaylist> &playlists = payload.value().playlists;
            std::vector<QCoro::Task<ServiceResult<QList<KugouPlaylistSong>>>> running;
            for (qsizetype i = 3; i < playlists.size(); ++i)
                running.push_back(m_service->fetchPlaylistSongsPreview(playlists[i].playlistId, 8));
            QList<QList<KugouPlaylistSong>> previews;
            for (auto &task : running)
                previews.append((co_await std::move(task)).valueOr({}));
            if (!self)
                co_return;
            _applyRemoteHome(payload.value(), previews);
            homeLoaded = true;
        }
    }
    if (failure)
        homeError = failure;
    homeLoading = false;
    notify();
}

void KugouMusicHomeProvider::_applyRemoteHome(const KugouHomeRecommendPayload &payload, const QList<QList<KugouPlaylistSong>> &previews)
{
    banners.clear();
    for (const KugouHomeBanner &banner : payload.banners)
        banners.append(_mapBanner(banner));
    hotAlbums = cardsOf(payload.hotAlbums, &_mapHotAlbum);
    editorsPicks = cardsOf(payload.editorsPicks, &_mapEditorsPick);
    perfectionAlbums = cardsOf(payload.perfectionAlbums, &_mapPerfectionAlbum);
    recommendPlaylists = cardsOf(payload.playlists, &_mapPlaylist).mid(0, 3);
    playlistShowcases.clear();
    for (int i = 3; i < payload.playlists.size(); ++i)
        playlistShowcases.append(_mapPlaylistShowcase(payload.playlists[i], i - 3 < previews.size() ? previews[i - 3] : QList<KugouPlaylistSong>()));
}

// Categories

QCoro::Task<> KugouMusicHomeProvider::loadCategoryList(bool force)
{
    QPointer<KugouMusicHomeProvider> self(this);
    if (categoryLoading || (categoryLoaded && !force))
        co_return;
    categoryLoading = true;
    categoryError.reset();
    notify();
    std::optional<QString> failure;
    const ServiceResult<void> ready = co_await _runtimeAuthReady();
    if (!self)
        co_return;
    const ServiceResult<QList<KugouCategory>> result =
        ready ? ServiceResult<QList<KugouCategory>>(co_await m_service->fetchCategoryList()) : ready.failure();
    if (!self)
        co_return;
    if (!result) {
        failure = _normalizeErrorMessage(result.failure(), QStringLiteral("分类曲库加载失败"));
    } else {
        const QList<KugouCategory> &list = result.value();
        QList<KugouCategoryItem> items;
        QStringList logged;
        for (int i = 0; i < list.size(); ++i) {
            const KugouGradientPair &g = KugouStyle::current().categoryGradients[std::size_t(i % 12)];
            KugouCategoryItem item{list[i].categoryId, ifEmpty(list[i].name, QStringLiteral("未命名分类")), list[i].coverUrl, g.start, g.end};
            logged.append(QStringLiteral("{id: %1, title: %2, imagePath: %3, startColor: %4, endColor: %5}")
                              .arg(item.id, item.title, item.imagePath, hex(item.startColor), hex(item.endColor)));
            items.append(item);
        }
        categories = items;
        LogUtils::i(QStringLiteral("[KugouCategory][UI] count=") + QString::number(items.size()) + QStringLiteral(" items=[")
                    + logged.join(QStringLiteral(", ")) + QStringLiteral("]"));
        categoryLoaded = true;
    }
    if (failure)
        categoryError = failure;
    categoryLoading = false;
    notify();
}

// Curated albums

QCoro::Task<> KugouMusicHomeProvider::loadFeaturedAlbums(bool force)
{
    if (m_featured.hasActiveRequest() || (m_featured.hasLoaded() && !force))
        co_return;
    co_await _loadFeaturedAlbums(true);
}

QCoro::Task<> KugouMusicHomeProvider::loadMoreFeaturedAlbums()
{
    if (!m_featured.hasLoaded())
        co_return;
    co_await _loadFeaturedAlbums(false);
}

QCoro::Task<> KugouMusicHomeProvider::_loadFeaturedAlbums(bool reset)
{
    QPointer<KugouMusicHomeProvider> self(this);
    std::optional<PagedLoader::Request> request;
    if (reset) {
        request = m_featured.startFirst();
        m_featured.showLoading();
    } else if (!(request = m_featured.startMore())) {
        co_return;
    }
    notify();
    std::optional<QString> failure;
    const ServiceResult<void> ready = co_await _runtimeAuthReady();
    if (!self)
        co_return;
    const int page = request->page + 1;
    const ServiceResult<KugouFeaturedAlbumPayload> result =
        ready ? ServiceResult<KugouFeaturedAlbumPayload>(co_await m_service->fetchFeaturedAlbums(page, featuredFilterSelections))
              : ready.failure();
    if (!self)
        co_return;
    if (!result)
        failure = _normalizeErrorMessage(result.failure(), QStringLiteral("甄选专辑加载失败"));
    // A newer load (a filter applied meanwhile) owns the list now.
    if (!m_featured.finish(*request))
        co_return;
    if (failure) {
        m_featured.stop(!featuredAlbums.isEmpty());
        // A failed first page leaves nothing more to read: a next page would follow rows of
        // another filter, or repeat the first.
        if (!request->more)
            m_featured.end();
        m_featured.setError(failure);
    } else {
        const KugouFeaturedAlbumPayload &payload = result.value();
        const int base = reset ? 0 : int(featuredAlbums.size());
        const QList<KugouCollectionItem> mapped =
            cardsOf(payload.albums, [base](const KugouFeaturedAlbum &album, int i) { return _mapFeaturedAlbum(album, base + i); });
        if (reset)
            featuredAlbums = mapped;
        else
            featuredAlbums += mapped;
        const bool more = payload.total > 0 ? qint64(page) * kFeaturedPageSize < payload.total : payload.albums.size() >= kFeaturedPageSize;
        if (!featuredTagsLoaded && !featuredTagsLoading)
            runDetached(loadFeaturedAlbumTags(), QStringLiteral("[KugouMusicHome] tags"));
        m_featured.arrived(*request, payload.albums.size(), kFeaturedPageSize, more);
    }
    notify();
}

QCoro::Task<> KugouMusicHomeProvider::loadFeaturedAlbumTags()
{
    QPointer<KugouMusicHomeProvider> self(this);
    if (featuredTagsLoading || featuredTagsLoaded)
        co_return;
    featuredTagsLoading = true;
    const ServiceResult<void> ready = co_await _runtimeAuthReady();
    if (!self)
        co_return;
    // A failure is silent: the next call tries again.
    if (ready) {
        ServiceResult<QList<KugouFeaturedAlbumTagGroup>> groups = co_await m_service->fetchFeaturedAlbumTagGroups();
        if (!self)
            co_return;
        if (groups) {
            featuredTagGroups = std::move(groups).value();
            featuredTagsLoaded = true;
        }
    }
    featuredTagsLoading = false;
    notify();
}

KugouFeaturedAlbumFilters KugouMusicHomeProvider::_normalizeFilters(const KugouFeaturedAlbumFilters &selections)
{
    KugouFeaturedAlbumFilters out;
    for (const auto &[group, ids] : selections) {
        const QString key = group.trimmed();
        QStringList kept;
        for (const QString &id : ids) {
            const QString t = id.trimmed();
            if (!t.isEmpty() && !kept.contains(t))
                kept.append(t);
        }
        if (key.isEmpty() || kept.isEmpty())
            continue;
        bool merged = false;
        for (auto &entry : out) {
            if (entry.first == key) {
                for (const QString &t : kept)
                    if (!entry.second.contains(t))
                        entry.second.append(t);
                merged = true;
            }
        }
        if (!merged)
            out.append({key, kept});
    }
    return out;
}

bool KugouMusicHomeProvider::_featuredAlbumFiltersEqual(const KugouFeaturedAlbumFilters &a, const KugouFeaturedAlbumFilters &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &entry : a) {
        bool found = false;
        for (const auto &other : b) {
            if (other.first == entry.first) {
                found = other.second == entry.second;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

QCoro::Task<> KugouMusicHomeProvider::applyFeaturedAlbumFilters(KugouFeaturedAlbumFilters selections)
{
    const KugouFeaturedAlbumFilters normalized = _normalizeFilters(selections);
    if (_featuredAlbumFiltersEqual(featuredFilterSelections, normalized))
        co_return;
    featuredFilterSelections = normalized;
    co_await _loadFeaturedAlbums(true);
}

bool KugouMusicHomeProvider::hasFeaturedAlbumFilters() const
{
    for (const auto &entry : featuredFilterSelections)
        if (!entry.second.isEmpty())
            return true;
    return false;
}

QString KugouMusicHomeProvider::_buildFeaturedAlbumFilterLabel() const
{
    const QString none = QStringLiteral("专辑筛选");
    if (!hasFeaturedAlbumFilters())
        return none;
    auto selectedIn = [this](const QString &group) -> QStringList {
        for (const auto &entry : featuredFilterSelections)
            if (entry.first == group)
                return entry.second;
        return {};
    };
    QStringList names;
    for (const KugouFeaturedAlbumTagGroup &group : featuredTagGroups) {
        const QStringList selected = selectedIn(group.groupId);
        if (selected.isEmpty())
            continue;
        for (const KugouFeaturedAlbumTag &tag : group.tags)
            if (selected.contains(tag.tagId) && !tag.tagName.trimmed().isEmpty())
                names.append(tag.tagName.trimmed());
    }
    if (names.isEmpty())
        for (const auto &entry : featuredFilterSelections)
            names += entry.second;
    const QString joined = names.join(QStringLiteral("、"));
    return joined.trimmed().isEmpty() ? none : joined;
}

// Mine

QStringList KugouMusicHomeProvider::defaultMineCovers()
{
    return {QStringLiteral("assets/images/icon_album_details_three.png"), QStringLiteral("assets/images/icon_album_details_one.png"),
            QStringLiteral("assets/images/icon_home_album.png"), QStringLiteral("assets/images/icon_album_play.png"),
            QStringLiteral("assets/images/icon_music_cover.webp")};
}

QCoro::Task<> KugouMusicHomeProvider::loadMineData(bool force, bool forceRecentPlayed, bool syncDeviceAuth)
{
    m_mineLoadCalls.append({force, forceRecentPlayed, syncDeviceAuth});
    if (mineLoading) {
        if (force || forceRecentPlayed || syncDeviceAuth)
            mineReloadPending = true;
        if (forceRecentPlayed)
            pendingForceRecentPlayed = true;
        if (syncDeviceAuth)
            pendingSyncDeviceAuth = true;
        co_return;
    }
    if (mineLoaded && !force && !forceRecentPlayed)
        co_return;
    mineLoading = true;
    mineError.reset();
    const int generation = mineGeneration;
    notify();
    QPointer<KugouMusicHomeProvider> self(this);
    bool expired = false;
    std::optional<QString> failure;
    const auto failed = [&expired, &failure](const ServiceFailure &f) {
        if (f.kind == ServiceFailureKind::signedOut)
            expired = true;
        else
            failure = _normalizeErrorMessage(f, QStringLiteral("我的页面加载失败"));
    };
    const ServiceResult<void> ready = co_await _runtimeAuthReady(syncDeviceAuth);
    if (!self)
        co_return;
    if (!ready) {
        failed(ready.failure());
    } else {
        LogUtils::i(QStringLiteral("[KugouMineAuth] overview request begin hasAuth=") + flagText(KugouVipLocalConfig::hasUserAuth())
                    + QStringLiteral(" syncDevice=") + flagText(syncDeviceAuth));
        if (generation == mineGeneration && KugouVipLocalConfig::hasUserAuth() && !mineLoggedIn) {
            mineLoggedIn = true;
            notify();
        }
        auto describe = [](const KugouMineOverviewPayload &p) -> QString {
            return QStringLiteral("loggedIn=") + flagText(p.user.isLoggedIn) + QStringLiteral(" favoriteSongs=") + QString::number(p.favoriteSongs.total)
                + QStringLiteral(" selfPlaylists=") + QString::number(p.selfPlaylists.total) + QStringLiteral(" favoritePlaylists=")
                + QString::number(p.favoritePlaylists.total);
        };
        auto interim = [self, generation, describe](const KugouMineOverviewPayload &payload) {
            if (!self || generation != self->mineGeneration)
                return;
            self->_applyMinePayload(payload);
            LogUtils::i(QStringLiteral("[KugouMine] core overview loaded ") + describe(payload));
            self->notify();
        };
        auto fetch = m_service->fetchMineOverview(forceRecentPlayed, interim);
        const ServiceResult<KugouMineOverviewPayload> overview = co_await std::move(fetch);
        if (!self)
            co_return;
        if (!overview) {
            failed(overview.failure());
        } else if (generation != mineGeneration) {
            LogUtils::i(QStringLiteral("[KugouMineAuth] ignored stale overview response requestGeneration=") + QString::number(generation)
                        + QStringLiteral(" currentGeneration=") + QString::number(mineGeneration));
        } else {
            _applyMinePayload(overview.value());
            LogUtils::i(QStringLiteral("[KugouMine] overview loaded ") + describe(overview.value()));
            if (mineLoggedIn) {
                // The player's quality follows the membership; a player that refuses leaves a log line.
                auto sync = m_qualitySync ? m_qualitySync(mineVipType) : m_auth->syncAutomaticQualityForVipType(mineVipType);
                const ServiceResult<void> synced = co_await std::move(sync);
                if (!synced)
                    LogUtils::w(QStringLiteral("[KugouQuality] 自动音质同步失败: ") + synced.failure().message);
                if (!self)
                    co_return;
            }
            if (generation == mineGeneration)
                mineLoaded = true;
        }
    }
    if (generation == mineGeneration) {
        if (expired) {
            _applyMinePayload(KugouMineOverviewPayload{});
            mineLoaded = true;
            mineError.reset();
            ++mineAuthExpiredSignal;
        } else if (failure) {
            mineError = failure;
        }
    }
    mineLoading = false;
    notify();
    if (mineReloadPending) {
        const bool recent = pendingForceRecentPlayed;
        const bool sync = pendingSyncDeviceAuth;
        mineReloadPending = false;
        pendingForceRecentPlayed = false;
        pendingSyncDeviceAuth = false;
        co_await loadMineData(true, recent, sync);
    }
}

void KugouMusicHomeProvider::_applyMinePayload(const KugouMineOverviewPayload &payload)
{
    mineNickname = payload.user.nickname.trimmed().isEmpty() ? QStringLiteral("USER NAME") : payload.user.nickname;
    mineAvatarUrl = payload.user.avatarUrl;
    mineLoggedIn = payload.user.isLoggedIn;
    const QString type = payload.user.vipType.trimmed().toLower();
    mineVipType = type.isEmpty() ? QStringLiteral("free") : type;
    mineIsVip = mineVipType != QLatin1String("free");
    mineVipExpireText = _formatVipExpireText(payload.user.vipEndTime);
    mineFavoriteSongCount = payload.favoriteSongs.total;
    mineFavoriteSongCovers = payload.favoriteSongs.coverUrls.isEmpty() ? defaultMineCovers() : payload.favoriteSongs.coverUrls;
    mineSelfPlaylistCount = payload.selfPlaylists.total;
    mineFavoritePlaylistCount = payload.favoritePlaylists.total;
    mineFavoriteSingerCount = payload.favoriteSingerCount.count;
    mineFavoriteAlbumCount = payload.favoriteAlbumCount.count;
    mineRecentPlayedCount = payload.recentPlayedCount.count;
    mineSelfPlaylists = cardsOf(payload.selfPlaylists.playlists, [](const KugouMinePlaylist &p, int i) { return _mapMinePlaylist(p, i, false); });
    mineFavoritePlaylists =
        cardsOf(payload.favoritePlaylists.playlists, [](const KugouMinePlaylist &p, int i) { return _mapMinePlaylist(p, i, true); });
}

void KugouMusicHomeProvider::_clearMineDataForAuthTransition()
{
    _applyMinePayload(KugouMineOverviewPayload{});
    mineLoggedIn = KugouVipLocalConfig::hasUserAuth();
}

QCoro::Task<> KugouMusicHomeProvider::refreshMineAfterAuthChanged()
{
    ++mineGeneration;
    runtimeAuthReady = false;
    mineLoaded = false;
    mineError.reset();
    _clearMineDataForAuthTransition();
    notify();
    co_await loadMineData(true, true, true);
}

void KugouMusicHomeProvider::setMinePlaylistMode(bool favorite)
{
    const MinePlaylistMode mode = favorite ? MinePlaylistMode::favorite : MinePlaylistMode::self;
    if (mode == minePlaylistMode)
        return;
    minePlaylistMode = mode;
    notify();
}

QString KugouMusicHomeProvider::_formatVipExpireText(const QString &endTime)
{
    const QString text = endTime.trimmed();
    if (text.isEmpty())
        return QString();
    const QString suffix = QStringLiteral("前有效");
    auto dateOf = [&suffix](const QDateTime &moment) -> QString { return moment.toLocalTime().date().toString(QStringLiteral("yyyy.MM.dd")) + suffix; };
    // A bare epoch shows the date it denotes, before the date pattern could read its digits.
    static const QRegularExpression bare(QStringLiteral("^(\\d{10}|\\d{13})$"));
    if (bare.match(text).hasMatch()) {
        const qint64 value = text.toLongLong();
        return dateOf(text.size() == 13 ? QDateTime::fromMSecsSinceEpoch(value) : QDateTime::fromSecsSinceEpoch(value));
    }
    static const QRegularExpression date(QStringLiteral("(\\d{4})[./-]?(\\d{2})[./-]?(\\d{2})"));
    const QRegularExpressionMatch match = date.match(text);
    if (match.hasMatch())
        return match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') + match.captured(3) + suffix;
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.size() >= 10 && digits.left(10).toLongLong() > 0)
        return dateOf(QDateTime::fromSecsSinceEpoch(digits.left(10).toLongLong()));
    if (digits.size() <= 7)
        return QString();
    return digits.left(4) + QLatin1Char('.') + digits.mid(4, 2) + QLatin1Char('.') + digits.mid(6, 2) + suffix;
}

KugouCollectionItem KugouMusicHomeProvider::_mapMinePlaylist(const KugouMinePlaylist &playlist, int position, bool favorite)
{
    KugouCollectionItem item;
    item.title = playlist.playlistName.trimmed().isEmpty() ? QStringLiteral("我的歌单") : playlist.playlistName;
    item.imageUrl = playlist.coverUrl;
    item.playlistId = playlist.playlistId;
    item.playlistExtraId = playlist.playlistExtraId;
    item.description = playlist.intro;
    item.artLabel = _buildArtLabel(item.title);
    item.songCount = qMax<qint64>(0, playlist.songCount);
    paint(item, (position + (favorite ? 7 : 2)) % 10);
    return item;
}

// Shared rules

QString KugouMusicHomeProvider::ifEmpty(const QString &text, const QString &fallback)
{
    return text.trimmed().isEmpty() ? fallback : text;
}

QString KugouMusicHomeProvider::_joinNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part);
    return kept.join(QStringLiteral(" · "));
}

QString KugouMusicHomeProvider::_normalizeErrorMessage(const ServiceFailure &failure, const QString &prefix)
{
    QString text = failure.message;
    const QString typePrefix = QStringLiteral("HttpException: ");
    const qsizetype at = text.indexOf(typePrefix);
    if (at >= 0)
        text.remove(at, typePrefix.size());
    text = text.trimmed();
    return text.isEmpty() ? prefix : prefix + QStringLiteral("：") + text;
}

QString KugouMusicHomeProvider::_buildArtLabel(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("HiFi");
    static const QRegularExpression separators(QStringLiteral("[\\s\\-_/]+"));
    QStringList parts;
    for (const QString &part : trimmed.split(separators))
        if (!part.trimmed().isEmpty())
            parts.append(part);
    QString result;
    if (parts.size() >= 2)
        result = parts[0].left(1) + parts[1].left(1);
    else if (parts.size() == 1)
        result = parts[0].left(6);
    else
        result = trimmed.left(6);
    return result.toUpper();
}

QString KugouMusicHomeProvider::_normalizeQualityLabel(const QString &label)
{
    return KugouValueRules::_normalizeQualityLabel(label, KugouValueRules::QualityLabelMode::list);
}

QStringList KugouMusicHomeProvider::_buildAlbumChips(const QString &qualityLabel, const QStringList &further)
{
    QStringList chips;
    QStringList all{qualityLabel};
    all += further;
    for (const QString &raw : all) {
        const QString label = _normalizeQualityLabel(raw);
        if (label.isEmpty() || chips.contains(label))
            continue;
        chips.append(label);
        if (chips.size() == 2)
            break;
    }
    return chips;
}

QString KugouMusicHomeProvider::_typeLabel(qint64 resourceType)
{
    switch (resourceType) {
    case 2:
        return QStringLiteral("推荐单曲");
    case 3:
        return QStringLiteral("推荐歌单");
    case 4:
        return QStringLiteral("推荐专辑");
    case 5:
        return QStringLiteral("推荐歌手");
    default:
        return QStringLiteral("KUGOU HiFi 推荐");
    }
}

KugouBannerItem KugouMusicHomeProvider::_mapBanner(const KugouHomeBanner &banner)
{
    return KugouBannerItem{ifEmpty(banner.title, QStringLiteral("推荐内容")), ifEmpty(banner.intro, _typeLabel(banner.resourceType)),
                           banner.imageUrl, banner.resourceId, banner.resourceType};
}

KugouCollectionItem KugouMusicHomeProvider::_mapHotAlbum(const KugouHomeAlbum &album, int position)
{
    KugouCollectionItem item = albumItem(album);
    item.title = ifEmpty(album.albumName, QStringLiteral("未知专辑"));
    item.subtitle = ifEmpty(album.singerName, QStringLiteral("未知歌手"));
    item.description = album.intro;
    item.chips = _buildAlbumChips(album.qualityLabel, album.supportQualities);
    paint(item, position + kHotAlbumOffset);
    return item;
}

KugouCollectionItem KugouMusicHomeProvider::_mapEditorsPick(const KugouHomeEditorPick &pick, int position)
{
    KugouCollectionItem item;
    item.title = ifEmpty(pick.title, QStringLiteral("编辑精选"));
    item.subtitle = ifEmpty(pick.intro, _typeLabel(pick.resourceType));
    item.imageUrl = pick.imageUrl;
    if (pick.resourceType == 4)
        item.albumId = pick.resourceId;
    if (pick.resourceType == 3)
        item.playlistId = pick.resourceId;
    item.resourceId = pick.resourceId;
    item.resourceType = pick.resourceType;
    item.description = item.subtitle;
    item.artLabel = _buildArtLabel(pick.title);
    paint(item, position + kEditorsPickOffset);
    return item;
}

KugouCollectionItem KugouMusicHomeProvider::_mapPerfectionAlbum(const KugouAlbum &album, int position)
{
    KugouCollectionItem item = albumItem(album);
    const QString joined = _joinNonEmpty({album.singerName, album.publishYear});
    item.title = ifEmpty(album.albumName, QStringLiteral("甄选专辑"));
    item.subtitle = ifEmpty(joined, QStringLiteral("甄选专辑"));
    item.qualityBadge = nonEmpty(*item.qualityLabel);
    item.description = ifEmpty(album.intro, joined);
    item.chips = _buildAlbumChips(album.qualityLabel);
    paint(item, position + kPerfectionOffset);
    return item;
}

KugouCollectionItem KugouMusicHomeProvider::_mapPlaylist(const KugouHomePlaylist &playlist, int position)
{
    KugouCollectionItem item;
    item.title = ifEmpty(playlist.playlistName, QStringLiteral("推荐歌单"));
    item.subtitle = ifEmpty(playlist.intro, QStringLiteral("推荐歌单"));
    item.imageUrl = playlist.coverUrl;
    item.playlistId = playlist.playlistId;
    item.description = item.subtitle;
    item.artLabel = _buildArtLabel(item.title);
    paint(item, position + kPlaylistOffset);
    return item;
}

KugouCollectionItem KugouMusicHomeProvider::_mapFeaturedAlbum(const KugouFeaturedAlbum &album, int position)
{
    KugouCollectionItem item = albumItem(album);
    const QString joined = _joinNonEmpty({album.singerName, album.publishYear});
    item.title = ifEmpty(album.albumName, QStringLiteral("甄选专辑"));
    item.subtitle = ifEmpty(joined, ifEmpty(album.styleTag, QStringLiteral("甄选专辑")));
    item.qualityBadge = nonEmpty(*item.qualityLabel);
    item.description = ifEmpty(album.intro, ifEmpty(album.rankName, ifEmpty(album.styleTag, item.subtitle)));
    item.chips = _buildAlbumChips(album.qualityLabel);
    paint(item, position + kCuratedOffset);
    return item;
}

KugouPlaylistShowcase KugouMusicHomeProvider::_mapPlaylistShowcase(const KugouHomePlaylist &playlist, const QList<KugouPlaylistSong> &songs)
{
    KugouPlaylistShowcase showcase;
    for (const KugouPlaylistSong &song : songs) {
        if (song.songName.trimmed().isEmpty())
            continue;
        const KugouGradientPair &g = KugouStyle::current().trackPalettes[std::size_t(showcase.tracks.size() % 5)];
        showcase.tracks.append(KugouTrackPreview{ifEmpty(song.songName, QStringLiteral("未知歌曲")),
                                                 ifEmpty(song.singerName, ifEmpty(song.albumName, QStringLiteral("未知歌手"))), song.coverUrl,
                                                 _buildArtLabel(song.songName), g.start, g.end});
        if (showcase.tracks.size() == 5)
            break;
    }
    showcase.title = ifEmpty(playlist.playlistName, QStringLiteral("推荐歌单"));
    showcase.playlistId = playlist.playlistId;
    showcase.imageUrl = playlist.coverUrl;
    showcase.subtitle = ifEmpty(playlist.intro, QStringLiteral("沉浸式推荐歌单"));
    return showcase;
}
