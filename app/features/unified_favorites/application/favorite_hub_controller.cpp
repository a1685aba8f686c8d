/*
 * Keeps one state and one generation number per favorites source and fills the states from
 * asynchronous gateways. A load checks availability, puts the sections into a loading form, then
 * fetches previews through a small pool of workers; paging and retry work on a single section
 * afterwards. Each coroutine notes the source's generation before it suspends and drops its result
 * if that number has moved on, or if the controller was disposed or destroyed meanwhile. Results
 * reach listeners through `_store`, which writes first and then emits `changed`.
 */
#include "features/unified_favorites/application/favorite_hub_controller.h"

#include "core/utils/error_text.h"
#include "core/utils/timeout_exception.h"
#include "features/unified_favorites/domain/favorite_gateway_failure.h"
#include "features/unified_favorites/domain/favorite_timed_wait.h"

#include <QtCore/QPointer>

FavoriteHubController::FavoriteHubController(Gateways gateways, Limits limits, QObject *parent)
    : QObject(parent), m_gateways(std::move(gateways)), m_limits(limits)
{
    // Seeding a state and generation 0 for each gateway means later lookups of an enabled source
    // find an entry, and the vectors need not grow.
    for (const auto &[source, gateway] : m_gateways) {
        m_states.emplace_back(source, FavoriteSourceState{});
        m_generations.emplace_back(source, 0);
    }
    const QList<FavoriteSource> sources = enabledSources();
    // `local` wins when it is enabled, and also stands in when no gateway was given; otherwise the
    // first gateway's source is selected.
    m_selected = sources.contains(FavoriteSource::local) || sources.isEmpty() ? FavoriteSource::local : sources.first();
}

FavoriteHubController::~FavoriteHubController() = default;

// Returns null for a source that is not enabled. The shared pointer is a copy, so a coroutine
// holding it keeps the gateway alive across a suspension even if the controller goes away.
std::shared_ptr<FavoriteSourceGateway> FavoriteHubController::_gateway(FavoriteSource source) const
{
    for (const auto &[key, gateway] : m_gateways)
        if (key == source)
            return gateway;
    return nullptr;
}

// The source must be enabled: the assertion is compiled out of builds without Qt asserts, and the
// dereference has no other guard. The reference is borrowed from `m_gateways`, which owns the
// gateway after the local pointer is gone.
FavoriteSourceGateway &FavoriteHubController::gatewayFor(FavoriteSource source) const
{
    const std::shared_ptr<FavoriteSourceGateway> gateway = _gateway(source);
    Q_ASSERT_X(gateway, "FavoriteHubController::gatewayFor", "the source is not enabled");
    return *gateway;
}

QList<FavoriteSource> FavoriteHubController::enabledSources() const
{
    QList<FavoriteSource> out;
    for (const auto &[source, gateway] : m_gateways)
        out.append(source);
    return out;
}

// Returns a copy, or a default state for an unknown source. Callers keep that copy in a named
// local because the pointers they get from `section()` refer into it.
FavoriteSourceState FavoriteHubController::stateFor(FavoriteSource source) const
{
    for (const auto &[key, state] : m_states)
        if (key == source)
            return state;
    return {};
}

int FavoriteHubController::generationOf(FavoriteSource source) const
{
    for (const auto &[key, generation] : m_generations)
        if (key == source)
            return generation;
    return 0;
}

// Decides whether a suspended operation may still write. For example, a load that started at
// generation 3 finds 4 after an invalidation, so its late answer is ignored. It reads members, so
// callers test their `QPointer` first.
bool FavoriteHubController::_isCurrent(FavoriteSource source, int generation) const
{
    return !m_disposed && generationOf(source) == generation;
}

namespace {

// Gives write access to the counter, adding it at 0 if absent. The reference holds only until the
// vector next grows.
int &generationSlot(std::vector<std::pair<FavoriteSource, int>> &generations, FavoriteSource source)
{
    for (auto &[key, generation] : generations)
        if (key == source)
            return generation;
    generations.emplace_back(source, 0);
    return generations.back().second;
}

} // namespace

// After disposal the state is still written, but no signal goes out.
void FavoriteHubController::_store(FavoriteSource source, FavoriteSourceState state)
{
    bool stored = false;
    for (auto &[key, held] : m_states)
        if (key == source) {
            held = std::move(state);
            stored = true;
            break;
        }
    if (!stored)
        m_states.emplace_back(source, std::move(state));
    if (!m_disposed)
        Q_EMIT changed();
}

// Reads the source's whole state, changes one section and stores it back without suspending in
// between, so two preview workers cannot overwrite each other's sections. A known id is replaced
// in place, which keeps the section order; an unknown one goes to the end.
void FavoriteHubController::_replaceSection(FavoriteSource source, const QString &id, FavoriteSectionState section)
{
    const FavoriteSourceState state = stateFor(source);
    auto sections = state.sections;
    bool replaced = false;
    for (auto &[key, held] : sections)
        if (key == id) {
            held = section;
            replaced = true;
            break;
        }
    if (!replaced)
        sections.emplace_back(id, std::move(section));
    _store(source, state.copyWith({.sections = std::move(sections)}));
}

int FavoriteHubController::previewSizeOf(const FavoriteSectionDefinition &definition)
{
    // The source is tested before the resource type, so songs in a `recent` section still get the
    // recent size.
    if (definition.source == FavoriteSource::recent)
        return kRecentPreviewSize;
    return definition.resourceType == FavoriteResourceType::song ? kSongPreviewSize : kPreviewSize;
}

// `error` must hold an exception, since it is rethrown to pick the text by type. A gateway failure
// with a blank message falls through to the general text below.
QString FavoriteHubController::errorMessage(const std::exception_ptr &error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return QStringLiteral("请求超时，请重试");
    } catch (const FavoriteGatewayFailure &failure) {
        if (!failure.message().trimmed().isEmpty())
            return failure.message();
    } catch (...) {
    }
    QString text = errorText(error);
    // Only the first marker is cut out: "Exception: offline" becomes "offline". If nothing but
    // whitespace remains, the caller's fallback is used.
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0)
        text.remove(at, int(qstrlen("Exception: ")));
    text = text.trimmed();
    return text.isEmpty() ? fallback : text;
}

// A section that already has items becomes `refreshing` and keeps them on show; only an empty one
// becomes `loading`. Any earlier error text is reset.
FavoriteSectionState FavoriteHubController::_loadingForm(const FavoriteSectionState &section)
{
    return section.copyWith({.status = section.items.isEmpty() ? FavoriteSectionStatus::loading : FavoriteSectionStatus::refreshing,
                             .errorMessage = QString()});
}

QCoro::Task<> FavoriteHubController::loadSource(FavoriteSource source, bool force)
{
    const std::shared_ptr<FavoriteSourceGateway> gateway = _gateway(source);
    if (!gateway || m_disposed)
        co_return;
    const FavoriteSourceState before = stateFor(source);
    // Without `force`, a running load or sections already held end the call here. With it, a new
    // run starts even during a load, and the generation step below makes the older run stale.
    if ((before.isLoading && !force) || (!force && !before.sections.empty()))
        co_return;
    const int generation = ++generationSlot(m_generations, source);
    // A forced refresh of an available source keeps that answer during the check instead of
    // falling back to `checking`.
    const bool keepAvailable = force && before.availability.status == FavoriteAvailabilityStatus::available;
    _store(source, before.copyWith({.availability = keepAvailable ? before.availability : FavoriteAvailability::checking(),
                                    .isLoading = true}));

    QPointer<FavoriteHubController> self(this);
    std::optional<FavoriteAvailability> availability;
    std::exception_ptr failure;
    try {
        availability = co_await favoriteWithin(gateway->checkAvailability(), m_limits.availability,
                                               QStringLiteral("收藏状态检查超时"));
    } catch (...) {
        failure = std::current_exception();
    }
    // `self` comes first because the controller may have been destroyed during the await, and
    // `_isCurrent` would then read freed memory.
    if (!self || !_isCurrent(source, generation))
        co_return;
    if (failure) {
        _store(source, before.copyWith({.availability = FavoriteAvailability{FavoriteAvailabilityStatus::error,
                                                                             errorMessage(failure, QStringLiteral("收藏状态检查失败"))},
                                        .isLoading = false}));
        co_return;
    }
    if (availability->status != FavoriteAvailabilityStatus::available) {
        // Older sections stay in the state under the new answer.
        _store(source, before.copyWith({.availability = *availability, .isLoading = false}));
        co_return;
    }
    const QList<FavoriteSectionDefinition> definitions = gateway->sections();
    std::vector<std::pair<QString, FavoriteSectionState>> sections;
    // The list is rebuilt in the gateway's order: held sections carry over their items, new ones
    // start empty, and ids the gateway no longer names drop out.
    const FavoriteSourceState current = stateFor(source);
    for (const FavoriteSectionDefinition &definition : definitions) {
        const FavoriteSectionState *held = current.section(definition.id);
        sections.emplace_back(definition.id, _loadingForm(held ? *held : FavoriteSectionState{}));
    }
    _store(source, FavoriteSourceState{*availability, true, std::move(sections)});

    // Two workers share the next section: at most two in flight, started in section order.
    auto next = std::make_shared<int>(0);
    const int workers = std::min<int>(2, int(definitions.size()));
    std::vector<QCoro::Task<>> running;
    // A QCoro task runs as soon as it is called, so both workers are under way before the first
    // await. With three sections they take indexes 0 and 1, and whichever finishes first takes 2.
    // With none, no worker starts and loading ends at once.
    for (int i = 0; i < workers; ++i)
        running.push_back(_previewWorker(source, gateway, definitions, next, generation));
    for (QCoro::Task<> &worker : running)
        co_await std::move(worker);
    // A superseded run must leave `isLoading` alone, as the flag now belongs to the newer run.
    if (!self || !_isCurrent(source, generation))
        co_return;
    // The state is read again because the workers have filled its sections; building on `before`
    // or `current` would discard the previews.
    _store(source, stateFor(source).copyWith({.isLoading = false}));
}

// The arguments are taken by value so that the coroutine frame owns them while it is suspended.
QCoro::Task<> FavoriteHubController::_previewWorker(FavoriteSource source, std::shared_ptr<FavoriteSourceGateway> gateway,
                                                    QList<FavoriteSectionDefinition> definitions, std::shared_ptr<int> next,
                                                    int generation)
{
    QPointer<FavoriteHubController> self(this);
    while (self && _isCurrent(source, generation)) {
        // Nothing suspends between reading and raising the shared index, so no section is drawn
        // twice.
        const int index = (*next)++;
        if (index >= definitions.size())
            co_return;
        co_await _loadPreview(source, gateway, definitions.at(index), generation);
    }
}

QCoro::Task<> FavoriteHubController::_loadPreview(FavoriteSource source, std::shared_ptr<FavoriteSourceGateway> gateway,
                                                  FavoriteSectionDefinition definition, int generation)
{
    QPointer<FavoriteHubController> self(this);
    std::optional<FavoritePage> page;
    std::exception_ptr failure;
    try {
        page = co_await favoriteWithin(gateway->loadSection(definition, previewSizeOf(definition)), m_limits.section,
                                       QStringLiteral("收藏内容加载超时"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !_isCurrent(source, generation))
        co_return;
    if (page) {
        // Success starts from a fresh section state, which drops old error texts along with the
        // old items and cursor.
        FavoriteSectionState loaded;
        loaded.status = page->items.isEmpty() ? FavoriteSectionStatus::empty : FavoriteSectionStatus::data;
        loaded.items = std::move(page->items);
        loaded.nextCursor = std::move(page->nextCursor);
        loaded.total = page->total;
        _replaceSection(source, definition.id, std::move(loaded));
        co_return;
    }
    const FavoriteSourceState state = stateFor(source);
    const FavoriteSectionState *held = state.section(definition.id);
    // Failure keeps the held items and cursor, so earlier content survives beside the error.
    FavoriteSectionState failed = held ? *held : FavoriteSectionState{};
    failed.status = FavoriteSectionStatus::error;
    failed.errorMessage = errorMessage(failure, QStringLiteral("收藏内容加载失败"));
    failed.isLoadingMore = false;
    failed.loadMoreErrorMessage.clear();
    _replaceSection(source, definition.id, std::move(failed));
}

QCoro::Task<> FavoriteHubController::loadMoreSection(FavoriteSource source, FavoriteSectionDefinition definition)
{
    const std::shared_ptr<FavoriteSourceGateway> gateway = _gateway(source);
    if (!gateway || m_disposed)
        co_return;
    const FavoriteSourceState state = stateFor(source);
    const FavoriteSectionState *held = state.section(definition.id);
    // Paging needs a loaded section with a cursor and no page already in flight; this also stops
    // repeated scroll events from fetching the same page twice.
    if (!held || !held->nextCursor || held->isLoadingMore)
        co_return;
    const FavoriteSectionState start = *held;
    // The generation is read, not raised: paging joins the current load, while a later reload or
    // invalidation still cancels it.
    const int generation = generationOf(source);
    _replaceSection(source, definition.id, start.copyWith({.isLoadingMore = true}));

    QPointer<FavoriteHubController> self(this);
    std::optional<FavoritePage> page;
    std::exception_ptr failure;
    try {
        page = co_await favoriteWithin(gateway->loadSection(definition, kPageSize, start.nextCursor), m_limits.section,
                                       QStringLiteral("收藏内容加载超时"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !_isCurrent(source, generation))
        co_return;
    // The section may have changed during the await, so the page is applied to its present form;
    // `start` serves only if the section is gone.
    const FavoriteSourceState now = stateFor(source);
    const FavoriteSectionState *present = now.section(definition.id);
    const FavoriteSectionState base = present ? *present : start;
    if (!page) {
        // The cursor stays in place, so the same page can be requested again. The text goes into
        // its own field, apart from the section's main error.
        _replaceSection(source, definition.id,
                        base.copyWith({.isLoadingMore = false, .loadMoreErrorMessage = errorMessage(failure, QStringLiteral("加载更多失败"))}));
        co_return;
    }
    FavoriteItemList merged = mergeByStableKey(base.items, std::move(page->items));
    // `clearCursor` is set exactly when the page brings no further cursor; with the cursor gone,
    // the guard at the top turns later calls away.
    FavoriteSectionState grown = base.copyWith({.status = FavoriteSectionStatus::data, .items = std::move(merged),
                                                .nextCursor = page->nextCursor, .total = page->total,
                                                .clearCursor = !page->nextCursor});
    _replaceSection(source, definition.id, std::move(grown));
}

FavoriteItemList FavoriteHubController::mergeByStableKey(FavoriteItemList held, QList<FavoriteItem> page)
{
    held.appendNew(std::move(page));
    return held;
}

QCoro::Task<> FavoriteHubController::retrySection(FavoriteSource source, FavoriteSectionDefinition definition)
{
    const std::shared_ptr<FavoriteSourceGateway> gateway = _gateway(source);
    if (!gateway || m_disposed)
        co_return;
    int &slot = generationSlot(m_generations, source);
    // A source that was never loaded moves from 0 to 1. Otherwise the current generation is
    // reused, so retrying one section does not cancel loads of the others.
    if (slot == 0)
        slot = 1;
    const int generation = slot;
    const FavoriteSourceState state = stateFor(source);
    const FavoriteSectionState *held = state.section(definition.id);
    _replaceSection(source, definition.id, _loadingForm(held ? *held : FavoriteSectionState{}));
    co_await _loadPreview(source, gateway, definition, generation);
}

QCoro::Task<> FavoriteHubController::selectSource(FavoriteSource source)
{
    if (!_gateway(source) || m_disposed)
        co_return;
    if (m_selected != source) {
        m_selected = source;
        Q_EMIT changed();
    }
    const FavoriteSourceState state = stateFor(source);
    // Selecting the same source again emits nothing, but retries the load if it has no sections,
    // for instance after a failed availability check.
    if (state.sections.empty() && !state.isLoading)
        co_await loadSource(source);
}

QCoro::Task<> FavoriteHubController::invalidateSource(FavoriteSource source)
{
    if (!_gateway(source) || m_disposed)
        co_return;
    // Raising the generation first makes answers in flight stale, so they cannot refill the
    // cleared state. The empty state also lets the unforced load below pass its guard; a source
    // that is not selected waits until `selectSource` picks it.
    ++generationSlot(m_generations, source);
    _store(source, FavoriteSourceState{});
    if (source == m_selected)
        co_await loadSource(source);
}

QCoro::Task<> FavoriteHubController::synchronizeEnvironment(QString key)
{
    if (m_disposed || key == m_environmentKey)
        co_return;
    m_environmentKey = key;
    // States are reset directly rather than through `_store`, so listeners get one signal after
    // all sources are cleared and never see a mix of old and new environment.
    for (const auto &[source, gateway] : m_gateways) {
        ++generationSlot(m_generations, source);
        for (auto &[held, state] : m_states)
            if (held == source)
                state = FavoriteSourceState{};
    }
    Q_EMIT changed();
    co_await loadSource(m_selected);
}

void FavoriteHubController::dispose()
{
    // The flag makes `_isCurrent` fail for every source, so suspended operations end without
    // writing when they resume. Dropping the `changed` connections silences listeners at once,
    // while the object stays readable until it is destroyed.
    m_disposed = true;
    disconnect(this, &FavoriteHubController::changed, nullptr, nullptr);
}
