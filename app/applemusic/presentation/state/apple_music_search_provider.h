#pragma once

#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"
#include "applemusic/data/services/apple_music_service.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class PreferencesUtils;

enum class AppleMusicSearchPhase { landing, preview, committed };
enum class AppleMusicSearchDomain { appleMusic, library };
enum class AppleMusicSearchType { bestMatch, artists, albums, songs, playlists, musicVideos };

// The one-shot timer behind the typing pause before hints are asked for. Tests hand in their own
// and fire it themselves.
class AppleMusicHintTimer {
public:
    virtual ~AppleMusicHintTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// The user's library as the search reads it: songs, albums, artists, playlists.
struct _AppleMusicLibrarySearchIndex {
    QList<AppleMusicItem> songs;
    QList<AppleMusicItem> albums;
    QList<AppleMusicItem> artists;
    QList<AppleMusicItem> playlists;
};

// The state behind the Apple Music search page: what is typed, the hints for it after a pause,
// the committed search in the catalogue or the user's library, the chosen result type, the
// recent keywords kept in the preferences, and the messages for what there is not.
class AppleMusicSearchProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kHintDelayMs = 250;
    static constexpr int kMaxHints = 10;
    static constexpr int kMaxRecentKeywords = 20;
    static constexpr int kResultLimit = 50;
    static constexpr int kLibraryIndexLimit = 200;

    // Without a timer the provider makes its own; without a client it makes its own too; the
    // preferences are the app's unless others are named (taken only by initialize).
    explicit AppleMusicSearchProvider(std::unique_ptr<AppleMusicHintTimer> timer = nullptr,
                                      std::shared_ptr<AppleMusicService> service = nullptr, PreferencesUtils *preferences = nullptr,
                                      QObject *parent = nullptr);
    bool hasPreferences() const { return m_preferences != nullptr; }
    ~AppleMusicSearchProvider() override;

    QCoro::Task<> initialize();
    void onKeywordChanged(const QString &text);
    QCoro::Task<> submitSearch(QString text);
    void clearKeyword();
    void clearHistory();
    QCoro::Task<> selectDomain(AppleMusicSearchDomain domain);
    void selectType(AppleMusicSearchType type);
    QCoro::Task<> retry();
    // Cancels the pending hint request; listeners are told nothing more.
    void dispose();

    static QString getTypeLabel(AppleMusicSearchType type);
    static QString getDomainLabel(AppleMusicSearchDomain domain);
    // The types offered in a domain, in their order.
    static QList<AppleMusicSearchType> typesFor(AppleMusicSearchDomain domain);
    QString getEmptyMessage() const;
    bool hasCommittedResults() const;
    bool showDomainTabs() const;
    bool hasNoHistory() const;
    // The selected type's list of the current domain's last result.
    const QList<AppleMusicItem> &shownItems() const;

    AppleMusicSearchPhase phase() const { return m_phase; }
    AppleMusicSearchDomain domain() const { return m_domain; }
    AppleMusicSearchType selectedType() const { return m_selectedType; }
    const QString &keyword() const { return m_keyword; }
    const QString &committedKeyword() const { return m_committedKeyword; }
    const QStringList &recentKeywords() const { return m_recentKeywords; }
    const QStringList &hints() const { return m_hints; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &configErrorMessage() const { return m_configErrorMessage; }
    const AppleMusicSearchPayload &catalogResult() const { return m_catalogResult; }
    const AppleMusicSearchPayload &libraryResult() const { return m_libraryResult; }

    // The library's matches of a keyword; the index is handed in (benchmarks and tests use it too).
    static AppleMusicSearchPayload _searchLibrary(const _AppleMusicLibrarySearchIndex &index, const QString &keyword);
    static QList<AppleMusicItem> _filterByKeyword(const QList<AppleMusicItem> &items, const QString &keyword);
    static QStringList _buildLibraryHintsFrom(const _AppleMusicLibrarySearchIndex &index, const QString &keyword);
    static AppleMusicItem _trackToItem(const AppleMusicTrack &track);
    // The lower-cased first contains the lower-cased second.
    static bool containsIgnoringCase(const QString &text, const QString &part);
    // The hint list of one request: recent matches, then the domain's own, then the keyword.
    static QStringList mergeHints(const QStringList &recentKeywords, const QStringList &fetched, const QString &keyword);

Q_SIGNALS:
    void changed();

private:
    void notify();
    void _scheduleHintRequest();
    void cancelHintTimer();
    QCoro::Task<> _runHintRequest(int serial, QString keyword);
    QCoro::Task<QStringList> _buildLibraryHints(QString keyword);
    QCoro::Task<_AppleMusicLibrarySearchIndex> _ensureLibraryIndexLoaded(bool forceReload);
    QCoro::Task<> _loadCommittedSearchResult();
    void _readRecentKeywords();
    void _addRecentKeyword(const QString &keyword);
    void _persistRecentKeywords();

    std::shared_ptr<AppleMusicService> m_service;
    PreferencesUtils *m_preferencesSource = nullptr;
    PreferencesUtils *m_preferences = nullptr;
    bool m_initialized = false;
    bool m_disposed = false;
    int m_hintRequestSerial = 0;
    int m_searchRequestSerial = 0;
    std::unique_ptr<AppleMusicHintTimer> m_hintDebounceTimer;
    std::optional<QString> m_configErrorMessage;
    QString m_keyword;
    QString m_committedKeyword;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    AppleMusicSearchPhase m_phase = AppleMusicSearchPhase::landing;
    AppleMusicSearchDomain m_domain = AppleMusicSearchDomain::appleMusic;
    AppleMusicSearchType m_selectedType = AppleMusicSearchType::bestMatch;
    QStringList m_recentKeywords;
    QStringList m_hints;
    AppleMusicSearchPayload m_catalogResult;
    AppleMusicSearchPayload m_libraryResult;
    std::optional<_AppleMusicLibrarySearchIndex> m_libraryIndex;
};
