#include "applemusic/presentation/state/apple_music_search_provider.h"

#include "applemusic/data/config/apple_music_local_config.h"
#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"
#include "core/utils/task_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace {

const QString kConfigMessage = QStringLiteral("请先在 lib/applemusic/data/config/apple_music_local_config 配置 Developer Token");
const QString kLibraryTokenMessage = QStringLiteral("资料库搜索需要 Music-User-Token，请先在 lib/applemusic/data/config/apple_music_local_config 配置");

class QtHintTimer final : public AppleMusicHintTimer {
public:
    QtHintTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The callback may start the timer again: run a copy.
            std::function<void()> fire = m_fire;
            if (fire)
                fire();
        });
    }
    void start(int ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

QList<AppleMusicItem> &listOf(AppleMusicSearchPayload &result, AppleMusicSearchType type)
{
    switch (type) {
    case AppleMusicSearchType::bestMatch:
        return result.bestMatch;
    case AppleMusicSearchType::artists:
        return result.artists;
    case AppleMusicSearchType::albums:
        return result.albums;
    case AppleMusicSearchType::songs:
        return result.songs;
    case AppleMusicSearchType::playlists:
        return result.playlists;
    case AppleMusicSearchType::musicVideos:
        return result.musicVideos;
    }
    return result.bestMatch;
}

template <typename T>
QCoro::Task<QList<T>> orEmpty(QCoro::Task<ServiceResult<QList<T>>> load)
{
    ServiceResult<QList<T>> result = co_await std::move(load);
    co_return result.valueOr(QList<T>());
}

} // namespace

AppleMusicSearchProvider::AppleMusicSearchProvider(std::unique_ptr<AppleMusicHintTimer> timer, std::shared_ptr<AppleMusicService> service,
                                                   PreferencesUtils *preferences, QObject *parent)
    : QObject(parent)
    , m_service(service ? std::move(service) : std::make_shared<AppleMusicService>())
    , m_preferencesSource(preferences)
    , m_hintDebounceTimer(timer ? std::move(timer) : std::make_unique<QtHintTimer>())
    , m_catalogResult(AppleMusicSearchPayload::empty())
    , m_libraryResult(AppleMusicSearchPayload::empty())
{
}

AppleMusicSearchProvider::~AppleMusicSearchProvider() { dispose(); }

void AppleMusicSearchProvider::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void AppleMusicSearchProvider::dispose()
{
    cancelHintTimer();
    m_disposed = true;
}

void AppleMusicSearchProvider::cancelHintTimer()
{
    if (m_hintDebounceTimer)
        m_hintDebounceTimer->stop();
}

QString AppleMusicSearchProvider::getTypeLabel(AppleMusicSearchType type)
{
    switch (type) {
    case AppleMusicSearchType::bestMatch:
        return QStringLiteral("最佳结果");
    case AppleMusicSearchType::artists:
        return QStringLiteral("艺人");
    case AppleMusicSearchType::albums:
        return QStringLiteral("专辑");
    case AppleMusicSearchType::songs:
        return QStringLiteral("歌曲");
    case AppleMusicSearchType::playlists:
        return QStringLiteral("播放列表");
    case AppleMusicSearchType::musicVideos:
        return QStringLiteral("音乐视频");
    }
    return QString();
}

QString AppleMusicSearchProvider::getDomainLabel(AppleMusicSearchDomain domain)
{
    return domain == AppleMusicSearchDomain::appleMusic ? QStringLiteral("Apple Music") : QStringLiteral("你的资料库");
}

QList<AppleMusicSearchType> AppleMusicSearchProvider::typesFor(AppleMusicSearchDomain domain)
{
    QList<AppleMusicSearchType> types{AppleMusicSearchType::bestMatch, AppleMusicSearchType::artists, AppleMusicSearchType::albums,
                                      AppleMusicSearchType::songs, AppleMusicSearchType::playlists};
    if (domain == AppleMusicSearchDomain::appleMusic)
        types.append(AppleMusicSearchType::musicVideos);
    return types;
}

bool AppleMusicSearchProvider::containsIgnoringCase(const QString &text, const QString &part)
{
    return text.toLower().contains(part.toLower());
}

// Initialising

QCoro::Task<> AppleMusicSearchProvider::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    if (AppleMusicLocalConfig::hasDeveloperToken()) {
        m_configErrorMessage.reset();
        if (!m_preferences)
            m_preferences = m_preferencesSource ? m_preferencesSource : &PreferencesUtils::instance();
        _readRecentKeywords();
    } else {
        // Without the token nothing is read or stored for this provider's life.
        m_configErrorMessage = kConfigMessage;
    }
    notify();
}

// Typing and hints

void AppleMusicSearchProvider::onKeywordChanged(const QString &text)
{
    m_keyword = text.trimmed();
    m_errorMessage.reset();
    if (!m_keyword.isEmpty()) {
        m_phase = AppleMusicSearchPhase::preview;
        notify();
        _scheduleHintRequest();
        return;
    }
    cancelHintTimer();
    m_phase = AppleMusicSearchPhase::landing;
    m_hints.clear();
    notify();
}

void AppleMusicSearchProvider::_scheduleHintRequest()
{
    cancelHintTimer();
    const int serial = ++m_hintRequestSerial;
    const QString keyword = m_keyword;
    QPointer<AppleMusicSearchProvider> self(this);
    m_hintDebounceTimer->start(kHintDelayMs, [self, serial, keyword] {
        if (!self)
            return;
        runDetached(self->_runHintRequest(serial, keyword), QStringLiteral("[AppleMusicPage] search hints"));
    });
}

QStringList AppleMusicSearchProvider::mergeHints(const QStringList &recentKeywords, const QStringList &fetched, const QString &keyword)
{
    QStringList candidates;
    for (const QString &recent : recentKeywords) {
        if (candidates.size() >= kMaxHints)
            break;
        if (containsIgnoringCase(recent, keyword))
            candidates.append(recent);
    }
    candidates += fetched;
    candidates.append(keyword);
    QStringList hints;
    QSet<QString> seen;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString text = candidate.trimmed();
        if (text.isEmpty() || seen.contains(text))
            continue;
        seen.insert(text);
        hints.append(text);
        if (hints.size() >= kMaxHints)
            break;
    }
    return hints;
}

QCoro::Task<> AppleMusicSearchProvider::_runHintRequest(int serial, QString keyword)
{
    QPointer<AppleMusicSearchProvider> self(this);
    QStringList fetched;
    if (m_domain == AppleMusicSearchDomain::appleMusic) {
        std::shared_ptr<AppleMusicService> service = m_service;
        auto ask = service->getSearchHints(keyword);
        // A failed request still leaves the recent matches and the keyword itself.
        fetched = (co_await std::move(ask)).valueOr(QStringList());
    } else {
        auto build = _buildLibraryHints(keyword);
        fetched = co_await std::move(build);
    }
    if (!self)
        co_return;
    const QStringList hints = mergeHints(m_recentKeywords, fetched, keyword);
    if (serial != m_hintRequestSerial || m_phase != AppleMusicSearchPhase::preview || m_keyword != keyword)
        co_return;
    m_hints = hints;
    notify();
}

QStringList AppleMusicSearchProvider::_buildLibraryHintsFrom(const _AppleMusicLibrarySearchIndex &index, const QString &keyword)
{
    QStringList titles;
    QSet<QString> seen;
    const QString lowered = keyword.toLower();
    for (const QList<AppleMusicItem> *list : {&index.songs, &index.albums, &index.artists, &index.playlists}) {
        for (const AppleMusicItem &item : *list) {
            const QString title = item.title.trimmed();
            if (title.isEmpty() || !title.toLower().contains(lowered) || seen.contains(title))
                continue;
            seen.insert(title);
            titles.append(title);
            if (titles.size() >= kMaxHints)
                return titles;
        }
    }
    return titles;
}

QCoro::Task<QStringList> AppleMusicSearchProvider::_buildLibraryHints(QString keyword)
{
    auto load = _ensureLibraryIndexLoaded(false);
    const _AppleMusicLibrarySearchIndex index = co_await std::move(load);
    co_return _buildLibraryHintsFrom(index, keyword);
}

// The library index

AppleMusicItem AppleMusicSearchProvider::_trackToItem(const AppleMusicTrack &track)
{
    AppleMusicItem item;
    item.id = track.id;
    item.type = QStringLiteral("songs");
    item.title = track.title;
    const QString artist = track.artistName.trimmed();
    item.subtitle = artist.isEmpty() ? track.subtitle.trimmed() : artist;
    item.artworkUrl = track.artworkUrl;
    item.url = track.targetUrl;
    item.typeLabel = QStringLiteral("歌曲");
    return item;
}

QCoro::Task<_AppleMusicLibrarySearchIndex> AppleMusicSearchProvider::_ensureLibraryIndexLoaded(bool forceReload)
{
    // A copy: a task's co_return moves from what it is given, and the kept index serves the next hints.
    if (!forceReload && m_libraryIndex)
        co_return _AppleMusicLibrarySearchIndex(*m_libraryIndex);
    if (!AppleMusicLocalConfig::hasMusicUserToken())
        co_return _AppleMusicLibrarySearchIndex{};
    QPointer<AppleMusicSearchProvider> self(this);
    std::shared_ptr<AppleMusicService> service = m_service;
    // The four start together and are awaited together; overlapping builds both run and the
    // last to finish is the one kept.
    auto songs = orEmpty(service->getLibrarySongs(kLibraryIndexLimit, 0));
    auto albums = orEmpty(service->getLibraryAlbums(kLibraryIndexLimit, 0));
    auto artists = orEmpty(service->getLibraryArtists(kLibraryIndexLimit, 0));
    auto playlists = orEmpty(service->getLibraryPlaylists(kLibraryIndexLimit, 0));
    const QList<AppleMusicTrack> tracks = co_await std::move(songs);
    _AppleMusicLibrarySearchIndex index;
    index.songs.reserve(tracks.size());
    for (const AppleMusicTrack &track : tracks)
        index.songs.append(_trackToItem(track));
    index.albums = co_await std::move(albums);
    index.artists = co_await std::move(artists);
    index.playlists = co_await std::move(playlists);
    if (self)
        self->m_libraryIndex = index;
    co_return index;
}

// Committed searches

QCoro::Task<> AppleMusicSearchProvider::submitSearch(QString text)
{
    const QString keyword = text.trimmed();
    if (keyword.isEmpty())
        co_return;
    cancelHintTimer();
    m_keyword = keyword;
    m_committedKeyword = keyword;
    m_phase = AppleMusicSearchPhase::committed;
    m_selectedType = AppleMusicSearchType::bestMatch;
    m_hints.clear();
    m_errorMessage.reset();
    _addRecentKeyword(keyword);
    notify();
    auto load = _loadCommittedSearchResult();
    co_await std::move(load);
}

QCoro::Task<> AppleMusicSearchProvider::_loadCommittedSearchResult()
{
    const int serial = ++m_searchRequestSerial;
    const AppleMusicSearchDomain domain = m_domain;
    const QString keyword = m_committedKeyword;
    if (domain == AppleMusicSearchDomain::library && !AppleMusicLocalConfig::hasMusicUserToken()) {
        m_isLoading = false;
        m_errorMessage = kLibraryTokenMessage;
        m_libraryResult = AppleMusicSearchPayload::empty();
        notify();
        co_return;
    }
    m_isLoading = true;
    m_errorMessage.reset();
    notify();
    QPointer<AppleMusicSearchProvider> self(this);
    std::optional<AppleMusicSearchPayload> result;
    QString failure;
    if (domain == AppleMusicSearchDomain::appleMusic) {
        std::shared_ptr<AppleMusicService> service = m_service;
        auto search = service->searchCatalog(keyword, kResultLimit);
        ServiceResult<AppleMusicSearchPayload> found = co_await std::move(search);
        if (found)
            result = std::move(found).value();
        else
            failure = found.failure().message;
    } else {
        auto load = _ensureLibraryIndexLoaded(true);
        const _AppleMusicLibrarySearchIndex index = co_await std::move(load);
        result = _searchLibrary(index, keyword);
    }
    if (!self || serial != self->m_searchRequestSerial)
        co_return;
    if (result) {
        (domain == AppleMusicSearchDomain::appleMusic ? m_catalogResult : m_libraryResult) = *result;
    } else {
        m_errorMessage = QStringLiteral("搜索失败: ") + failure;
        (m_domain == AppleMusicSearchDomain::appleMusic ? m_catalogResult : m_libraryResult) = AppleMusicSearchPayload::empty();
    }
    m_isLoading = false;
    notify();
}

QList<AppleMusicItem> AppleMusicSearchProvider::_filterByKeyword(const QList<AppleMusicItem> &items, const QString &keyword)
{
    QList<AppleMusicItem> matches;
    const QString lowered = keyword.trimmed().toLower();
    if (lowered.isEmpty())
        return matches;
    for (const AppleMusicItem &item : items) {
        if (item.title.toLower().contains(lowered) || item.subtitle.toLower().contains(lowered)) {
            matches.append(item);
            if (matches.size() >= kResultLimit)
                break;
        }
    }
    return matches;
}

AppleMusicSearchPayload AppleMusicSearchProvider::_searchLibrary(const _AppleMusicLibrarySearchIndex &index, const QString &keyword)
{
    AppleMusicSearchPayload result;
    result.songs = _filterByKeyword(index.songs, keyword);
    result.artists = _filterByKeyword(index.artists, keyword);
    result.albums = _filterByKeyword(index.albums, keyword);
    result.playlists = _filterByKeyword(index.playlists, keyword);
    result.bestMatch = AppleMusicApiClient::_buildBestMatchItems({result.songs, result.artists, result.albums, result.playlists}, kResultLimit);
    return result;
}

// Recent keywords

void AppleMusicSearchProvider::_readRecentKeywords()
{
    m_recentKeywords.clear();
    if (!m_preferences)
        return;
    QSet<QString> taken;
    const QStringList stored = m_preferences->getStringList(QString::fromLatin1(PreferenceKeys::appleMusicRecentSearchKeywords));
    for (const QString &entry : stored) {
        const QString keyword = entry.trimmed();
        if (keyword.isEmpty())
            continue;
        const QString folded = keyword.toLower();
        if (taken.contains(folded))
            continue;
        taken.insert(folded);
        m_recentKeywords.append(keyword);
        if (m_recentKeywords.size() >= kMaxRecentKeywords)
            break;
    }
}

void AppleMusicSearchProvider::_addRecentKeyword(const QString &keyword)
{
    const QString text = keyword.trimmed();
    if (text.isEmpty())
        return;
    const QString folded = text.toLower();
    QStringList next{text};
    for (const QString &old : std::as_const(m_recentKeywords)) {
        if (old.trimmed().toLower() != folded)
            next.append(old);
    }
    if (next.size() > kMaxRecentKeywords)
        next = next.mid(0, kMaxRecentKeywords);
    m_recentKeywords = next;
    _persistRecentKeywords();
}

void AppleMusicSearchProvider::_persistRecentKeywords()
{
    if (m_preferences)
        m_preferences->setStringList(QString::fromLatin1(PreferenceKeys::appleMusicRecentSearchKeywords), m_recentKeywords);
}

void AppleMusicSearchProvider::clearHistory()
{
    if (m_recentKeywords.isEmpty())
        return;
    m_recentKeywords.clear();
    _persistRecentKeywords();
    notify();
}

// Other operations

void AppleMusicSearchProvider::clearKeyword()
{
    ++m_hintRequestSerial;
    ++m_searchRequestSerial;
    cancelHintTimer();
    m_keyword.clear();
    m_committedKeyword.clear();
    m_phase = AppleMusicSearchPhase::landing;
    m_isLoading = false;
    m_errorMessage.reset();
    m_hints.clear();
    notify();
}

QCoro::Task<> AppleMusicSearchProvider::selectDomain(AppleMusicSearchDomain domain)
{
    if (domain == m_domain)
        co_return;
    m_domain = domain;
    m_selectedType = AppleMusicSearchType::bestMatch;
    m_errorMessage.reset();
    notify();
    if (m_phase == AppleMusicSearchPhase::preview && !m_keyword.isEmpty()) {
        _scheduleHintRequest();
    } else if (m_phase == AppleMusicSearchPhase::committed && !m_committedKeyword.isEmpty()) {
        auto load = _loadCommittedSearchResult();
        co_await std::move(load);
    }
}

void AppleMusicSearchProvider::selectType(AppleMusicSearchType type)
{
    if (type == m_selectedType || !typesFor(m_domain).contains(type))
        return;
    m_selectedType = type;
    notify();
}

QCoro::Task<> AppleMusicSearchProvider::retry()
{
    if (m_phase == AppleMusicSearchPhase::committed && !m_committedKeyword.isEmpty()) {
        auto load = _loadCommittedSearchResult();
        co_await std::move(load);
    } else if (m_phase == AppleMusicSearchPhase::preview && !m_keyword.isEmpty()) {
        _scheduleHintRequest();
    }
}

// Derived values

const QList<AppleMusicItem> &AppleMusicSearchProvider::shownItems() const
{
    auto &result = const_cast<AppleMusicSearchPayload &>(m_domain == AppleMusicSearchDomain::appleMusic ? m_catalogResult : m_libraryResult);
    return listOf(result, m_selectedType);
}

bool AppleMusicSearchProvider::hasNoHistory() const { return m_phase == AppleMusicSearchPhase::landing && m_recentKeywords.isEmpty(); }

bool AppleMusicSearchProvider::hasCommittedResults() const
{
    return m_phase == AppleMusicSearchPhase::committed && !m_isLoading && !m_errorMessage && !shownItems().isEmpty();
}

bool AppleMusicSearchProvider::showDomainTabs() const
{
    if (hasCommittedResults())
        return false;
    if (m_phase == AppleMusicSearchPhase::committed
        && (m_selectedType == AppleMusicSearchType::playlists || m_selectedType == AppleMusicSearchType::musicVideos))
        return false;
    return true;
}

QString AppleMusicSearchProvider::getEmptyMessage() const
{
    switch (m_phase) {
    case AppleMusicSearchPhase::landing:
        return m_recentKeywords.isEmpty() ? QStringLiteral("暂无搜索内容") : QString();
    case AppleMusicSearchPhase::preview:
        return m_keyword.isEmpty() ? QStringLiteral("请输入关键词") : QStringLiteral("暂无搜索建议");
    case AppleMusicSearchPhase::committed:
        if (m_committedKeyword.isEmpty())
            return QStringLiteral("暂无搜索结果");
        if (m_domain == AppleMusicSearchDomain::library)
            return QStringLiteral("未在资料库中找到“") + m_committedKeyword + QStringLiteral("”相关内容");
        return QStringLiteral("未找到“") + m_committedKeyword + QStringLiteral("”相关内容");
    }
    return QString();
}
