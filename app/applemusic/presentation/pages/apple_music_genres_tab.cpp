#include "applemusic/presentation/pages/apple_music_genres_tab.h"

#include "applemusic/presentation/pages/apple_music_pull_refresh.h"
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/services/apple_music_service.h"
#include "applemusic/presentation/pages/apple_music_home_tab.h"
#include "applemusic/presentation/pages/apple_music_item_routes.h"
#include "applemusic/presentation/state/apple_music_genres_provider.h"
#include "applemusic/presentation/widgets/apple_music_collection_grid.h"
#include "applemusic/presentation/widgets/apple_music_grid_cells.h"
#include "applemusic/presentation/widgets/apple_music_state_looks.h"
#include "core/utils/task_utils.h"
#include "data/repositories/paged_loader.h"
#include "data/services/service_result.h"
#include "kit/navigation/app_navigator.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/state_view.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/streaming_service_page.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {


AppleMusicGridLook genreCardLook()
{
    AppleMusicGridLook look;
    look.textBlock = 8 + 20;
    look.subtitleLine = false;
    look.localizeTitle = false;
    look.fallback = AppleMusicGridLook::Fallback::genrePalette;
    return look;
}

AppleMusicGridLook genreItemLook()
{
    AppleMusicGridLook look;
    look.textBlock = 8 + 22 + 4 + 18;
    return look;
}

} // namespace

// Genres tab

AppleMusicGenresTab::AppleMusicGenresTab(AppleMusicGenresProvider *provider, QWidget *parent)
    : AppleMusicCatalogTab(provider, QStringLiteral("apple-genres-tab"), QStringLiteral("apple-genres-list"), kApplePageTag + QStringLiteral("genres reload"), parent)
    , m_provider(provider)
{
    addFailureRow(&AppleMusicGenresProvider::failureText);
    m_grid = new AppleMusicGridView(genreCardLook(), content());
    m_grid->setObjectName(QStringLiteral("apple-genres-grid"));
    connect(m_grid, &AppleMusicGridView::itemActivated, this, [this](const AppleMusicItem &genre) { _openGenreDetail(this, genre); });
    m_states = new StateView(AppleMusicStates::list(320, 260), m_grid, StateView::Shown::content, content());
    column()->addWidget(m_states);
    finish();
}

void AppleMusicGenresTab::rebuild()
{
    const AppleMusicGenresProvider &p = *m_provider;
    showFailureRow(p);
    // A failure shows in the row above; the grid keeps its last genres under the spinner.
    if (!p.isLoading() || !p.genres().isEmpty())
        m_grid->setItems(p.genres());
    m_states->showLoad(!p.genres().isEmpty(), p.isLoading(), std::nullopt, QStringLiteral("暂无音乐类型"));
}

void AppleMusicGenresTab::_openGenreDetail(QWidget *context, const AppleMusicItem &item)
{
    const QString id = item.id.trimmed();
    if (id.isEmpty() || !context)
        return;
    const QString name = item.title;
    AppNavigator::push(context, [id, name] { return new AppleMusicGenreCollectionPage(id, name); });
}

// Genre collection page

AppleMusicGenreCollectionPage::AppleMusicGenreCollectionPage(const QString &genreId, const QString &genreName, QWidget *parent)
    : AppleMusicGridCollectionPage(titleFor(genreName), genreItemLook(), QStringLiteral("apple-genre-collection-grid"), 320, QStringLiteral("加载失败: "),
                                   [this] { runDetached(_loadData(), kApplePageTag + QStringLiteral("genre retry")); }, parent)
    , m_genreId(genreId.trimmed())
    , m_genreName(genreName)
{
    setObjectName(QStringLiteral("appleMusicGenreCollectionPage"));
    m_pull = new AppleMusicPullRefresh(scrollArea(), [this] { return _loadData(); });
    StreamingServicePage::addShortcut(this, QKeySequence(Qt::Key_F5), [this] { refresh(); });
    render();
    runDetached(_loadData(), kApplePageTag + QStringLiteral("genre load"));
}

AppleMusicGenreCollectionPage::~AppleMusicGenreCollectionPage() = default;

QString AppleMusicGenreCollectionPage::titleFor(const QString &genreName)
{
    return genreName.trimmed().isEmpty() ? QStringLiteral("音乐类型") : genreName.trimmed();
}

QCoro::Task<> AppleMusicGenreCollectionPage::_loadData()
{
    if (m_load.isLoading())
        co_return;
    QPointer<AppleMusicGenreCollectionPage> self(this);
    std::shared_ptr<AppleMusicService> service = m_service;
    const PagedLoader::Request request = m_load.startFirst();
    m_load.showLoading();
    m_failure.reset();
    render();
    auto load = service->getGenreSectionContent(m_genreId, m_genreName, kLimit);
    ServiceResult<QList<AppleMusicItem>> loaded = co_await std::move(load);
    if (!self)
        co_return;
    if (loaded) {
        m_items = std::move(loaded).value();
        m_failure.reset();
    } else {
        m_items.clear();
        m_failure = loaded.failure();
    }
    m_load.showLoaded();
    m_load.release(request);
    render();
}

void AppleMusicGenreCollectionPage::render()
{
    m_grid->setItems(m_items);
    m_states->showLoad(!m_items.isEmpty(), m_load.isLoading(), m_failure, QStringLiteral("暂无内容"));
}

void AppleMusicGenreCollectionPage::refresh() { m_pull->refresh(); }

PullToRefresh *AppleMusicGenreCollectionPage::pullToRefresh() const { return m_pull; }
