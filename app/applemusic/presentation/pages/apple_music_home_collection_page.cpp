#include "applemusic/presentation/pages/apple_music_home_collection_page.h"

#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_module_section.h"
#include "applemusic/presentation/widgets/apple_music_song_links.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "core/utils/task_utils.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtCore/QSet>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kStylePrefix = QStringLiteral("home_style_");

AppleMusicGridLook homeGridLook()
{
    AppleMusicGridLook look;
    look.textBlock = 52;
    return look;
}

} // namespace

AppleMusicHomeCollectionPage::AppleMusicHomeCollectionPage(const QString &sectionKey, const QString &title, QWidget *parent)
    : AppleMusicGridCollectionPage(titleFor(title), homeGridLook(), QStringLiteral("apple-home-collection-grid"), 320, QStringLiteral("加载失败: "),
                                   [this] { runDetached(_loadData(true), kApplePageTag + QStringLiteral("home collection retry")); }, parent)
    , m_sectionKey(sectionKey)
    , m_title(title)
{
    setObjectName(QStringLiteral("appleMusicHomeCollectionPage"));
    m_moreSpinner = addMoreSpinner(QStringLiteral("apple-home-collection-more"));

    m_pull = new AppleMusicPullRefresh(scrollArea(), [this] { return _loadData(true); });
    StreamingServicePage::addShortcut(this, QKeySequence(Qt::Key_F5), [this] { refresh(); });
    loadMoreNearEnd(kLoadMoreExtent, [this] { runDetached(_loadData(false), kApplePageTag + QStringLiteral("home collection more")); });

    render();
    runDetached(_loadData(true), kApplePageTag + QStringLiteral("home collection load"));
}

AppleMusicHomeCollectionPage::~AppleMusicHomeCollectionPage() = default;

void AppleMusicHomeCollectionPage::open(QWidget *context, const QString &sectionKey, const QString &title)
{
    AppNavigator::push(context, [sectionKey, title] { return new AppleMusicHomeCollectionPage(sectionKey, title); });
}

QString AppleMusicHomeCollectionPage::titleFor(const QString &title)
{
    return title.trimmed().isEmpty() ? QStringLiteral("二级页面") : title;
}

QString AppleMusicHomeCollectionPage::_extractStyleGenreId(const QString &sectionKey)
{
    if (!sectionKey.startsWith(kStylePrefix))
        return QString();
    const QString rest = sectionKey.mid(kStylePrefix.size()).trimmed();
    if (rest.isEmpty())
        return QString();
    const qsizetype cut = rest.lastIndexOf(u'_');
    if (cut <= 0)
        return rest;
    return AppleMusicSongLinks::allDigits(rest.mid(cut + 1)) ? rest.left(cut) : rest;
}

QString AppleMusicHomeCollectionPage::dedupeKey(const AppleMusicItem &item)
{
    const QString id = item.id.trimmed();
    if (id.isEmpty())
        return item.type + u'_' + item.title + u'_' + item.subtitle;
    // The hot artists are made from songs, their id naming the song they came through: the same
    // artist on a later page would otherwise come back under another id.
    if (id.startsWith(QLatin1String("artist_")))
        return QStringLiteral("artist_") + item.title.trimmed().toLower();
    return id;
}

QList<AppleMusicItem> AppleMusicHomeCollectionPage::_dedupeItems(const QList<AppleMusicItem> &items, QSet<QString> *seen)
{
    QList<AppleMusicItem> kept;
    QSet<QString> fresh;
    QSet<QString> &keys = seen ? *seen : fresh;
    for (const AppleMusicItem &item : items) {
        const QString key = dedupeKey(item);
        if (keys.contains(key))
            continue;
        keys.insert(key);
        kept.append(item);
    }
    return kept;
}

QCoro::Task<ServiceResult<QList<AppleMusicItem>>> AppleMusicHomeCollectionPage::_fetchSectionData(int offset)
{
    const QString key = m_sectionKey.trimmed();
    std::shared_ptr<AppleMusicService> service = m_service;
    if (key == QLatin1String("home_personalized")) {
        if (offset > 0)
            co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>());
        auto load = service->getHomePersonalizedRecommendations(kPageSize);
        co_return co_await std::move(load);
    }
    using Read = QCoro::Task<ServiceResult<QList<AppleMusicItem>>> (*)(AppleMusicService &, int offset);
    static const std::pair<const char *, Read> kReads[] = {
        {"home_recommend_topic", [](AppleMusicService &s, int offset) { return s.getHomeTopicRecommendations(kPageSize, offset); }},
        {"home_hot_artist", [](AppleMusicService &s, int offset) { return s.getHomeHotArtists(kPageSize, offset); }},
        {"home_hot_song", [](AppleMusicService &s, int offset) { return s.getHomeHotSongs(kPageSize, offset); }},
        {"home_new_publish", [](AppleMusicService &s, int offset) { return s.getHomeNewReleases(kPageSize, offset); }},
    };
    for (const auto &[name, read] : kReads) {
        if (key == QLatin1String(name)) {
            auto load = read(*service, offset);
            co_return co_await std::move(load);
        }
    }
    if (key.startsWith(kStylePrefix)) {
        const QString genreId = _extractStyleGenreId(key);
        if (genreId.isEmpty())
            co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>());
        auto load = service->getGenreSectionContent(genreId, m_title, kPageSize, offset);
        co_return co_await std::move(load);
    }
    co_return ServiceResult<QList<AppleMusicItem>>(QList<AppleMusicItem>());
}

QCoro::Task<> AppleMusicHomeCollectionPage::_loadData(bool reset)
{
    if (m_load.isLoading())
        co_return;
    std::optional<PagedLoader::Request> request;
    if (reset) {
        request = m_load.startFirst();
        m_load.showLoading();
        m_failure.reset();
    } else {
        request = m_load.startMore();
        if (!request)
            co_return;
    }
    QPointer<AppleMusicHomeCollectionPage> self(this);
    render();
    auto fetch = _fetchSectionData(request->page * kPageSize);
    ServiceResult<QList<AppleMusicItem>> read = co_await std::move(fetch);
    if (!self || m_load.isStale(*request))
        co_return;
    const std::optional<QList<AppleMusicItem>> page = read ? std::optional<QList<AppleMusicItem>>(std::move(read).value()) : std::nullopt;
    if (page) {
        if (reset) {
            m_keys.clear();
            m_items = _dedupeItems(*page, &m_keys);
            m_grid->setItems(m_items);
        } else {
            // Only the new page is weighed against the keys already listed, not the whole list.
            const QList<AppleMusicItem> added = _dedupeItems(*page, &m_keys);
            m_items.append(added);
            // A further page only adds rows: the grid keeps its place and paints the new ones.
            m_grid->appendItems(added);
        }
        m_load.arrived(*request, page->size(), kPageSize);
        m_failure.reset();
    } else {
        if (reset) {
            m_items.clear();
            m_keys.clear();
            m_grid->setItems({});
            m_failure = read.failure();
        } else {
            ServiceFailureRoute::showActionFailure(read.failure(), read.failure().message, [this](const QString &text) { showLoadMoreFailure(text); });
        }
        m_load.arrived(*request, 0, kPageSize, false);
    }
    m_load.release(*request);
    render();
}

void AppleMusicHomeCollectionPage::render()
{
    m_states->showLoad(!m_items.isEmpty(), m_load.isLoading(), m_failure, QStringLiteral("暂无内容"));
    m_moreSpinner->setVisible(m_load.isLoadingMore());
}

void AppleMusicHomeCollectionPage::refresh() { m_pull->refresh(); }

PullToRefresh *AppleMusicHomeCollectionPage::pullToRefresh() const { return m_pull; }

void AppleMusicHomeCollectionPage::showLoadMoreFailure(const QString &failure)
{
    // The failure is translated on its own: the prefix's pattern keeps what follows it as it is.
    const QString reason = localizedUiText(this, AppleMusicModuleSection::userErrorText(failure));
    AppleMusicItemRoutes::showPlaybackSnackBar(m_snackBar, this, false, QStringLiteral("加载更多失败: ") + reason);
}

SnackBar *AppleMusicHomeCollectionPage::snackBar() const { return static_cast<SnackBar *>(m_snackBar.data()); }
