/*
 * Loads the content of the Home, ranking and genres tabs from AppleMusicService and tells the
 * views through changed(). A loadAll first checks for a developer token; each load then takes a
 * PagedLoader request, awaits the service, and writes its answer only if the provider still exists
 * and no newer load of that part has begun. Home keeps a separate read per row, so rows fail and
 * reload alone, while ranking and genres use one read for the whole tab through beginLoad and
 * endLoad. Failed answers pass through settleValue, so the loaders branch on an error field.
 */
#include "applemusic/presentation/state/apple_music_catalog_provider.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/state/apple_music_home_provider.h"
#include "applemusic/presentation/state/apple_music_ranking_provider.h"
#include "applemusic/presentation/state/apple_music_whole_catalog_provider.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "applemusic/data/services/apple_music_service.h"
#include "core/utils/log_utils.h"

#include <QtCore/QPointer>

#include <vector>

namespace {

constexpr int kRowLimit = 15;
// The error prefixes of the four catalogue rows, in the order of AppleMusicHomeProvider::Row.
const char *const kPrefixes[] = {"专题推荐加载失败: ", "热门艺人加载失败: ", "热门歌曲加载失败: ", "最新发布加载失败: "};

// A request that has run to its end: its answer, or how it failed.
template<typename T>
struct SettledValue {
    // Stays default-constructed when the request fails, so a list is then empty; previewOrEmpty
    // relies on this.
    T value;
    std::optional<ServiceFailure> error;
};

// A list request's: its items, or how it failed.
struct Settled {
    QList<AppleMusicItem> items;
    std::optional<ServiceFailure> error;
};

// Takes the task by value so that the coroutine frame owns it for as long as the await is
// suspended.
template<typename T>
QCoro::Task<SettledValue<T>> settleValue(QCoro::Task<ServiceResult<T>> task)
{
    SettledValue<T> settled;
    ServiceResult<T> result = co_await std::move(task);
    if (result)
        settled.value = std::move(result).value();
    else
        settled.error = result.failure();
    co_return settled;
}

QCoro::Task<Settled> settle(QCoro::Task<ServiceResult<QList<AppleMusicItem>>> task)
{
    auto settling = settleValue(std::move(task));
    SettledValue<QList<AppleMusicItem>> settled = co_await std::move(settling);
    co_return Settled{settled.value, settled.error};
}

QString prefixed(const char *prefix, const QString &text) { return QString::fromUtf8(prefix) + text; }

void logPreviewFailure(const QString &id, const QString &error)
{
    LogUtils::d(QStringLiteral("[AppleMusicHomeProvider] style preview failed genre=") + id + QStringLiteral(" error=") + error);
}

void logPersonalizedFailure(const QString &error)
{
    LogUtils::d(QStringLiteral("[AppleMusicHomeProvider] personalized load failed error=") + error);
    LogUtils::d(QStringLiteral("[AppleMusicHomeProvider] personalized load failed stack=") + QStringLiteral("(not recorded)"));
}

// The id and title are taken by value because the caller passes a reference into a list that grows
// while this coroutine is suspended. A failure is logged and becomes an empty list, which
// _rebuildStyleSections later skips, so one bad genre does not fail the others.
QCoro::Task<QList<AppleMusicItem>> previewOrEmpty(AppleMusicService *service, QString id, QString title)
{
    auto request = settle(service->getHomeGenrePreview(id, title));
    const Settled settled = co_await std::move(request);
    if (settled.error)
        logPreviewFailure(id, settled.error->message);
    co_return settled.items;
}

// Keeps the service's order and stops once 15 items are kept. With 20 items of which the first two
// are not primary, items 3 to 17 are returned and the last three are never looked at.
QList<AppleMusicItem> firstPrimaryItems(const QList<AppleMusicItem> &items)
{
    QList<AppleMusicItem> kept;
    for (const AppleMusicItem &item : items) {
        if (AppleMusicHomeProvider::_isPrimaryDisplayType(item))
            kept.append(item);
        if (kept.size() >= kRowLimit)
            break;
    }
    return kept;
}

} // namespace

// Catalogue

AppleMusicCatalogProvider::AppleMusicCatalogProvider(QObject *parent)
    : QObject(parent)
    , m_service(new AppleMusicService(this))
{
}

AppleMusicCatalogProvider::~AppleMusicCatalogProvider() = default;

// The flag is not cleared when the load fails or the token is missing, so a retry has to call
// loadAll directly. A second call made while the first load is still running returns at once and
// does not wait for it.
QCoro::Task<> AppleMusicCatalogProvider::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    auto load = loadAll();
    co_await std::move(load);
}

// Emits changed() only on failure. On success the old failure is dropped silently, and the loadAll
// that asked must notify: Home emits straight after, the other tabs emit in beginLoad.
bool AppleMusicCatalogProvider::hasConfig()
{
    if (!AppleMusicLocalConfig::hasDeveloperToken()) {
        m_configFailure = ServiceFailure{ServiceFailureKind::config, std::nullopt, QString::fromUtf8(kAppleMusicConfigMessage)};
        Q_EMIT changed();
        return false;
    }
    m_configFailure.reset();
    return true;
}

AppleMusicWholeCatalogProvider::AppleMusicWholeCatalogProvider(QString (*failureText)(const ServiceFailure &), QObject *parent)
    : AppleMusicCatalogProvider(parent)
    , m_failureText(failureText)
{
    m_load.reset(false);
}

// The text is built from the stored failure at each call, so m_failure keeps its kind as well as
// its message.
std::optional<QString> AppleMusicWholeCatalogProvider::errorMessage() const
{
    return m_failure ? std::optional<QString>(m_failureText(*m_failure)) : std::nullopt;
}

// The returned request identifies this load: the caller tests it with isStale after its awaits and
// hands it to endLoad. Content from the previous load is not cleared here, so it stays readable
// while the new one runs.
PagedLoader::Request AppleMusicWholeCatalogProvider::beginLoad()
{
    const PagedLoader::Request request = m_load.startFirst();
    m_failure.reset();
    m_load.showLoading();
    Q_EMIT changed();
    return request;
}

// Does not test for staleness itself. The caller must have checked isStale first and stored its
// lists already, because an outdated call would overwrite the newer load's failure, and views read
// the lists as soon as changed() is emitted.
void AppleMusicWholeCatalogProvider::endLoad(const PagedLoader::Request &request, const std::optional<ServiceFailure> &failure)
{
    m_failure = failure;
    m_load.release(request);
    m_load.showLoaded();
    Q_EMIT changed();
}

// Home

AppleMusicHomeProvider::AppleMusicHomeProvider(QObject *parent)
    : AppleMusicCatalogProvider(parent)
{
    // Puts all six reads of the tab in the same starting state; a row added later needs its read
    // listed here too.
    for (PagedLoader *load : {&m_personalizedLoad, &m_genresLoad, &m_topic.load, &m_hotArtists.load, &m_hotSongs.load, &m_newReleases.load})
        load->reset(false);
}

AppleMusicHomeProvider::~AppleMusicHomeProvider() = default;

bool AppleMusicHomeProvider::_isPrimaryDisplayType(const AppleMusicItem &item) { return AppleMusicService::_isPrimaryDisplayType(item); }

AppleMusicHomeProvider::Section &AppleMusicHomeProvider::_section(Row row)
{
    // The last row leaves the switch by break, so the function ends in a return on every path
    // while the switch still names each value.
    switch (row) {
    case Row::topic:
        return m_topic;
    case Row::hotArtists:
        return m_hotArtists;
    case Row::hotSongs:
        return m_hotSongs;
    case Row::newReleases:
        break;
    }
    return m_newReleases;
}

// QCoro tasks start running when they are created, so filling the vector already sends the
// requests side by side, and the loop below merely waits for them all. Each loader updates its own
// row as it finishes, without waiting for the slower ones.
QCoro::Task<> AppleMusicHomeProvider::loadAll()
{
    if (!hasConfig())
        co_return;
    Q_EMIT changed();
    QPointer<AppleMusicHomeProvider> self(this);
    std::vector<QCoro::Task<>> loaders;
    loaders.push_back(loadPersonalized());
    loaders.push_back(loadTopic());
    // The hot artists are made from the hot songs: this load asks the songs chart once for both.
    loaders.push_back(_loadHotRows());
    loaders.push_back(loadNewReleases());
    loaders.push_back(loadGenres());
    for (auto &loader : loaders)
        co_await std::move(loader);
    // The provider may have been destroyed during the awaits, hence the guard. This last rebuild
    // emits changed() only if the style sections differ from those already shown.
    if (self)
        self->_rebuildStyleSections(true);
}

QCoro::Task<> AppleMusicHomeProvider::loadTopic() { return _loadSection(Row::topic); }
QCoro::Task<> AppleMusicHomeProvider::loadHotArtists() { return _loadSection(Row::hotArtists); }
QCoro::Task<> AppleMusicHomeProvider::loadHotSongs() { return _loadSection(Row::hotSongs); }
QCoro::Task<> AppleMusicHomeProvider::loadNewReleases() { return _loadSection(Row::newReleases); }

QCoro::Task<ServiceResult<QList<AppleMusicItem>>> AppleMusicHomeProvider::_requestFor(Row row)
{
    switch (row) {
    case Row::topic:
        return m_service->getHomeTopicRecommendations(kRowLimit);
    case Row::hotArtists:
        return m_service->getHomeHotArtists(kRowLimit);
    case Row::hotSongs:
        return m_service->getHomeHotSongs(kRowLimit);
    case Row::newReleases:
        break;
    }
    return m_service->getHomeNewReleases(kRowLimit);
}

// The row's old items are left in place, so they can stay on screen until _finishSection replaces
// or clears them.
PagedLoader::Request AppleMusicHomeProvider::_beginSection(Row row)
{
    PagedLoader &load = _section(row).load;
    const PagedLoader::Request request = load.startFirst();
    load.showLoading();
    Q_EMIT changed();
    return request;
}

void AppleMusicHomeProvider::_finishSection(Row row, const PagedLoader::Request &request, const QList<AppleMusicItem> &items, const std::optional<ServiceFailure> &error)
{
    Section &section = _section(row);
    if (!section.load.finish(request))
        return;
    if (error) {
        // The row's number picks the prefix, so Row and kPrefixes must change together. For
        // hotSongs, number 2, the message "timeout" gives "热门歌曲加载失败: timeout".
        section.load.setError(prefixed(kPrefixes[int(row)], error->message));
        section.items.clear();
    } else {
        section.items = firstPrimaryItems(items);
    }
    section.load.showLoaded();
    Q_EMIT changed();
}

// The request is taken before the service is asked, so a later call for the same row outdates this
// one whichever answer arrives first. After the await only self may be used, since the provider
// can be gone by then.
QCoro::Task<> AppleMusicHomeProvider::_loadSection(Row row)
{
    QPointer<AppleMusicHomeProvider> self(this);
    const PagedLoader::Request request = _beginSection(row);
    auto settling = settle(_requestFor(row));
    const Settled settled = co_await std::move(settling);
    if (self)
        self->_finishSection(row, request, settled.items, settled.error);
}

QCoro::Task<> AppleMusicHomeProvider::_loadHotRows()
{
    QPointer<AppleMusicHomeProvider> self(this);
    const PagedLoader::Request artists = _beginSection(Row::hotArtists);
    const PagedLoader::Request songs = _beginSection(Row::hotSongs);
    auto settling = settleValue(m_service->getHomeHotSongsAndArtists(kRowLimit));
    const SettledValue<AppleMusicService::HotSongsAndArtists> settled = co_await std::move(settling);
    if (!self)
        co_return;
    // Each row keeps its own read: a retry of one row meanwhile drops only that row's part.
    self->_finishSection(Row::hotArtists, artists, settled.value.artists, settled.error);
    // Tested again because finishing the artists row emits changed(), and a slot may have deleted
    // the provider.
    if (self)
        self->_finishSection(Row::hotSongs, songs, settled.value.songs, settled.error);
}

QCoro::Task<> AppleMusicHomeProvider::loadPersonalized()
{
    QPointer<AppleMusicHomeProvider> self(this);
    const PagedLoader::Request request = m_personalizedLoad.startFirst();
    m_personalizedLoad.showLoading();
    m_hasPersonalizedContent = false;
    Q_EMIT changed();
    // Without a user token the service is not asked: the row ends as loaded and empty, with no
    // error.
    if (!AppleMusicLocalConfig::hasMusicUserToken()) {
        m_personalizedItems.clear();
        m_personalizedLoad.release(request);
        m_personalizedLoad.showLoaded();
        m_hasPersonalizedContent = false;
        Q_EMIT changed();
        co_return;
    }
    auto read = settle(m_service->getHomePersonalizedRecommendations());
    const Settled settled = co_await std::move(read);
    // A stale answer must also leave the loading state alone, since that now belongs to the newer
    // read.
    if (!self || self->m_personalizedLoad.isStale(request))
        co_return;
    // A failure is only logged and the row emptied; no error text is set, so to a view it looks
    // the same as an account with nothing to recommend.
    if (settled.error) {
        logPersonalizedFailure(settled.error->message);
        self->m_personalizedItems.clear();
        self->m_hasPersonalizedContent = false;
    } else {
        self->m_personalizedItems = settled.items;
        self->m_hasPersonalizedContent = !settled.items.isEmpty();
    }
    self->m_personalizedLoad.release(request);
    self->m_personalizedLoad.showLoaded();
    Q_EMIT self->changed();
}

// Runs in two stages under one request: the genre list, then the previews of its genres. A newer
// load can start during either await, so staleness is checked after both, and the request is
// released only when the previews are done. The old previews and sections go at once, but m_genres
// stays until the answer comes.
QCoro::Task<> AppleMusicHomeProvider::loadGenres()
{
    QPointer<AppleMusicHomeProvider> self(this);
    const PagedLoader::Request request = m_genresLoad.startFirst();
    m_genresLoad.showLoading();
    m_genreStylePreviews.clear();
    m_styleSections.clear();
    Q_EMIT changed();
    auto read = settle(m_service->getHomeGenres());
    const Settled settled = co_await std::move(read);
    if (!self || self->m_genresLoad.isStale(request))
        co_return;
    if (settled.error) {
        self->m_genres.clear();
        self->m_genreStylePreviews.clear();
        self->m_styleSections.clear();
    } else {
        self->m_genres = settled.items;
        auto previews = self->_loadGenreStylePreviews(request);
        co_await std::move(previews);
        if (!self || self->m_genresLoad.isStale(request))
            co_return;
    }
    self->m_genresLoad.release(request);
    self->m_genresLoad.showLoaded();
    self->_rebuildStyleSections(false);
    Q_EMIT self->changed();
}

// Asks for previews three genres at a time and publishes after each batch, so sections appear step
// by step. Seven genres give batches starting at 0, 3 and 6, the last with one genre. Genres with
// a blank id are left out, as they cannot be asked for or used as a key.
QCoro::Task<> AppleMusicHomeProvider::_loadGenreStylePreviews(PagedLoader::Request request)
{
    QList<AppleMusicItem> withIds;
    for (const AppleMusicItem &genre : m_genres) {
        if (!genre.id.trimmed().isEmpty())
            withIds.append(genre);
    }
    if (withIds.isEmpty()) {
        m_genreStylePreviews.clear();
        _rebuildStyleSections(false);
        co_return;
    }
    QPointer<AppleMusicHomeProvider> self(this);
    // Local to this load, so previews gathered by an outdated load never mix with those of a newer
    // one.
    QHash<QString, QList<AppleMusicItem>> accumulated;
    constexpr qsizetype kBatch = 3;
    for (qsizetype start = 0; start < withIds.size(); start += kBatch) {
        QStringList ids;
        std::vector<QCoro::Task<QList<AppleMusicItem>>> running;
        for (qsizetype i = start; i < qMin(start + kBatch, withIds.size()); ++i) {
            ids.append(withIds[i].id.trimmed());
            running.push_back(previewOrEmpty(m_service, ids.last(), withIds[i].title));
        }
        QList<QList<AppleMusicItem>> answers;
        // Awaited in starting order, whichever finishes first, so answers[i] belongs to ids[i]
        // below.
        for (auto &task : running) {
            QList<AppleMusicItem> items = co_await std::move(task);
            answers.append(items);
        }
        if (!self || self->m_genresLoad.isStale(request))
            co_return;
        for (qsizetype i = 0; i < ids.size(); ++i)
            accumulated.insert(ids[i], answers[i]);
        self->m_genreStylePreviews = accumulated;
        self->_rebuildStyleSections(false);
        Q_EMIT self->changed();
    }
}

// Order counts, and items are compared by id alone: a changed item title under the same id does
// not count as a difference.
bool AppleMusicHomeProvider::_sameStyleSections(const QList<AppleMusicStyleSection> &a, const QList<AppleMusicStyleSection> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].title != b[i].title || a[i].items.size() != b[i].items.size())
            return false;
        for (qsizetype j = 0; j < a[i].items.size(); ++j) {
            if (a[i].items[j].id != b[i].items[j].id)
                return false;
        }
    }
    return true;
}

// The sections follow the order of m_genres, because the hash has none of its own. The stored
// sections are replaced in any case; with notify false, nothing is emitted and callers that
// changed more than the sections emit once themselves.
void AppleMusicHomeProvider::_rebuildStyleSections(bool notify)
{
    QList<AppleMusicStyleSection> rebuilt;
    for (const AppleMusicItem &genre : m_genres) {
        const QString id = genre.id.trimmed();
        if (id.isEmpty())
            continue;
        const auto preview = m_genreStylePreviews.constFind(id);
        if (preview == m_genreStylePreviews.constEnd() || preview->isEmpty())
            continue;
        rebuilt.append({QStringLiteral("home_style_") + id, genre.title.isEmpty() ? QStringLiteral("未命名类别") : genre.title, *preview});
    }
    const bool changedContent = !_sameStyleSections(m_styleSections, rebuilt);
    m_styleSections = rebuilt;
    if (notify && changedContent)
        Q_EMIT changed();
}

// Ranking

AppleMusicRankingProvider::AppleMusicRankingProvider(QObject *parent)
    : AppleMusicWholeCatalogProvider(&AppleMusicRankingProvider::failureText, parent)
{
}

AppleMusicRankingProvider::~AppleMusicRankingProvider() = default;

QString AppleMusicRankingProvider::failureText(const ServiceFailure &failure) { return prefixed("排行榜加载失败: ", failure.message); }

// All or nothing: one failed request empties all six lists, and the tab shows a single error. The
// requests run side by side, so the wait is about as long as the slowest.
QCoro::Task<> AppleMusicRankingProvider::loadAll()
{
    if (!hasConfig())
        co_return;
    QPointer<AppleMusicRankingProvider> self(this);
    const PagedLoader::Request request = beginLoad();
    // The hot artists are made from the hot songs: one request of the songs chart gives both.
    auto hotRows = settleValue(m_service->getHomeHotSongsAndArtists(kRowLimit));
    std::vector<QCoro::Task<Settled>> running;
    running.push_back(settle(m_service->getHomeNewReleases(kRowLimit)));
    running.push_back(settle(m_service->getHomeTopicRecommendations(kRowLimit)));
    running.push_back(settle(m_service->getRankingCityCharts(kRowLimit)));
    running.push_back(settle(m_service->getRankingWeekly(kRowLimit)));
    const SettledValue<AppleMusicService::HotSongsAndArtists> hot = co_await std::move(hotRows);
    QList<Settled> answers{{hot.value.songs, hot.error}};
    for (auto &task : running) {
        Settled settled = co_await std::move(task);
        answers.append(settled);
    }
    // Puts the artists behind the new releases, giving songs 0, new releases 1, artists 2, topic
    // playlists 3, city charts 4 and weekly 5. The indexes read below depend on this order.
    answers.insert(2, Settled{hot.value.artists, hot.error});
    if (!self || self->isStale(request))
        co_return;
    std::optional<ServiceFailure> failure;
    // The first failure in list order wins, not the first in time, so a failed songs chart hides a
    // failed weekly chart.
    for (const Settled &answer : answers) {
        if (answer.error && !failure)
            failure = answer.error;
    }
    if (failure) {
        self->m_hotSongs.clear();
        self->m_newReleases.clear();
        self->m_hotArtists.clear();
        self->m_topicPlaylists.clear();
        self->m_cityCharts.clear();
        self->m_weeklyTop100.clear();
    } else {
        // Up to 15 songs were asked for but ten are kept; a shorter list is taken whole.
        self->m_hotSongs = answers[0].items.mid(0, 10);
        self->m_newReleases = answers[1].items;
        self->m_hotArtists = answers[2].items;
        self->m_topicPlaylists = answers[3].items;
        self->m_cityCharts = answers[4].items;
        self->m_weeklyTop100 = answers[5].items;
    }
    self->endLoad(request, failure);
}

// Genres

AppleMusicGenresProvider::AppleMusicGenresProvider(QObject *parent)
    : AppleMusicWholeCatalogProvider(&AppleMusicGenresProvider::failureText, parent)
{
}

AppleMusicGenresProvider::~AppleMusicGenresProvider() = default;

QString AppleMusicGenresProvider::failureText(const ServiceFailure &failure) { return prefixed("音乐类型加载失败: ", failure.message); }

QCoro::Task<> AppleMusicGenresProvider::loadAll()
{
    if (!hasConfig())
        co_return;
    QPointer<AppleMusicGenresProvider> self(this);
    const PagedLoader::Request request = beginLoad();
    auto read = settle(m_service->getGenresWithArtwork());
    const Settled settled = co_await std::move(read);
    if (!self || self->isStale(request))
        co_return;
    // Stored before endLoad, which emits changed(); a failure empties the genres of an earlier
    // load.
    self->m_genres = settled.error ? QList<AppleMusicItem>() : settled.items;
    self->endLoad(request, settled.error);
}
