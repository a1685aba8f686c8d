#pragma once

#include "features/unified_favorites/domain/favorite_source_gateway.h"
#include "features/unified_favorites/domain/favorite_source_state.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

// The state behind the favourites screen: per enabled source, whether it can be shown and the
// first entries of every section, loaded with time limits and at most two sections at a time;
// further pages on demand. Every load carries its source's generation, and a result whose
// generation is no longer current (or that arrives after dispose()) is dropped.
class FavoriteHubController : public QObject {
    Q_OBJECT
public:
    using Gateways = std::vector<std::pair<FavoriteSource, std::shared_ptr<FavoriteSourceGateway>>>;
    // The time limits of an availability check and of one page of a section.
    struct Limits {
        std::chrono::milliseconds availability;
        std::chrono::milliseconds section;
    };
    static constexpr Limits kDefaultLimits{std::chrono::milliseconds(12000), std::chrono::milliseconds(20000)};
    static constexpr int kRecentPreviewSize = 100;
    static constexpr int kSongPreviewSize = 9;
    static constexpr int kPreviewSize = 10;
    static constexpr int kPageSize = 100;

    explicit FavoriteHubController(Gateways gateways, Limits limits = kDefaultLimits, QObject *parent = nullptr);
    ~FavoriteHubController() override;

    // Only for an enabled source.
    FavoriteSourceGateway &gatewayFor(FavoriteSource source) const;
    // The same, shared: for a page that may outlive this controller (none for a source not enabled).
    std::shared_ptr<FavoriteSourceGateway> sharedGatewayFor(FavoriteSource source) const { return _gateway(source); }
    QList<FavoriteSource> enabledSources() const;
    FavoriteSourceState stateFor(FavoriteSource source) const;
    FavoriteSourceState currentState() const { return stateFor(m_selected); }
    FavoriteSource selectedSource() const { return m_selected; }
    int generationOf(FavoriteSource source) const;
    bool isDisposed() const { return m_disposed; }

    QCoro::Task<> loadSource(FavoriteSource source, bool force = false);
    QCoro::Task<> refreshCurrentSource() { return loadSource(m_selected, true); }
    QCoro::Task<> selectSource(FavoriteSource source);
    QCoro::Task<> invalidateSource(FavoriteSource source);
    QCoro::Task<> retrySection(FavoriteSource source, FavoriteSectionDefinition definition);
    QCoro::Task<> loadMoreSection(FavoriteSource source, FavoriteSectionDefinition definition);
    QCoro::Task<> synchronizeEnvironment(QString key);
    // Nothing is told afterwards, and every running load's result is dropped.
    void dispose();

    // The user's words for a failure: a time-out, a gateway failure's message, else the text.
    static QString errorMessage(const std::exception_ptr &error, const QString &fallback);
    static int previewSizeOf(const FavoriteSectionDefinition &definition);
    // `held` followed by the entries of `page` whose stable key is new, repeats inside the page
    // dropped too.
    static FavoriteItemList mergeByStableKey(FavoriteItemList held, QList<FavoriteItem> page);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<FavoriteSourceGateway> _gateway(FavoriteSource source) const;
    bool _isCurrent(FavoriteSource source, int generation) const;
    void _store(FavoriteSource source, FavoriteSourceState state);
    void _replaceSection(FavoriteSource source, const QString &id, FavoriteSectionState section);
    QCoro::Task<> _loadPreview(FavoriteSource source, std::shared_ptr<FavoriteSourceGateway> gateway,
                               FavoriteSectionDefinition definition, int generation);
    QCoro::Task<> _previewWorker(FavoriteSource source, std::shared_ptr<FavoriteSourceGateway> gateway,
                                 QList<FavoriteSectionDefinition> definitions, std::shared_ptr<int> next, int generation);
    static FavoriteSectionState _loadingForm(const FavoriteSectionState &section);

    Gateways m_gateways;
    Limits m_limits;
    std::vector<std::pair<FavoriteSource, FavoriteSourceState>> m_states;
    std::vector<std::pair<FavoriteSource, int>> m_generations;
    FavoriteSource m_selected = FavoriteSource::local;
    QString m_environmentKey;
    bool m_disposed = false;
};
