/*
 * Declares the provider that turns playback state into a cover image and matching colours. Input
 * arrives through watch(), which subscribes to a playback object, or directly through
 * updateNowPlaying(); results are read from the getters after changed(). Cover lookup and palette
 * extraction are replaceable functions that run as coroutines. The private state splits into what
 * was last seen, what is being requested and what is shown, and these can differ while a request
 * runs.
 */
#pragma once

#include "providers/playback/cover_palette_extractor.h"
#include "data/models/third_party_music_info.h"
#include "data/models/music_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGui/QRgb>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DeviceHttpClient;
class QTimer;

// Turns what the device plays into visuals: one resolved cover image and a two-colour palette taken
// from it, with the colours screens derive from them. Listens to the playback state and emits
// changed() whenever the image, the palette or hasNowPlaying() changes. UI thread only.
class NowPlayingVisualProvider : public QObject {
    Q_OBJECT

public:
    using PaletteExtractor =
        std::function<QCoro::Task<std::optional<QList<QRgb>>>(CoverImageSource, std::optional<QString>)>;
    using ArtworkResolver = std::function<QCoro::Task<std::optional<CoverImageSource>>(QString)>;
    using CachedLocalArtworkPathResolver = std::function<QCoro::Task<std::optional<QString>>(MusicModel)>;

    // Seams for tests; an empty member takes the app's own.
    struct Dependencies {
        // Gets the image and its identity. An exception, no result or fewer than two colours leads
        // to a retry.
        PaletteExtractor paletteExtractor;
        // No result or an exception passes the turn to the next cover source.
        ArtworkResolver artworkResolver;
        // The returned path is used only if it names an existing file.
        CachedLocalArtworkPathResolver cachedLocalArtworkPathResolver;
        // The device client's address for library cover URLs.
        std::function<QString()> deviceBaseUrl;
        // Waits in milliseconds, one for each retry, so the length limits the number of retries.
        // An empty list takes the default delays and therefore does not turn retries off.
        QList<int> retryDelaysMs;
    };

    // These colours are 0xAARRGGBB and fully opaque; they stand in while something plays without a
    // palette.
    static constexpr QRgb kDefaultBase = 0xFF2E2E2E;
    static constexpr QRgb kDefaultMiddle = 0xFF3A3A3A;
    static constexpr QRgb kDefaultDark = 0xFF121212;
    static constexpr QRgb kDarkOverlay = 0xFF0B0D10;

    explicit NowPlayingVisualProvider(Dependencies deps = {}, QObject *parent = nullptr);
    // Watches a playback state that offers currentMusic(), thirdPartyMusicInfo() and changed().
    template <typename Provider>
    explicit NowPlayingVisualProvider(Provider *musicProvider, Dependencies deps = {}, QObject *parent = nullptr)
        : NowPlayingVisualProvider(std::move(deps), parent)
    {
        // The delegated constructor has already filled _deps, which the first update needs. A
        // changed() emitted in here has no listeners yet, so the creator has to read the getters
        // once.
        watch(musicProvider);
    }
    ~NowPlayingVisualProvider() override;
    // The device's transport the default base address is read from; builds nothing.
    static void handOver(DeviceHttpClient &http);

    template <typename Provider>
    void watch(Provider *musicProvider)
    {
        if (!musicProvider)
            return;
        // If the playback object is gone, the reader returns an empty pair, which updateNowPlaying
        // takes as nothing playing.
        QPointer<Provider> guarded(musicProvider);
        // Hides the Provider type behind a plain function, so the class itself needs no template
        // parameter.
        _readInputs = [guarded]() -> std::pair<std::optional<MusicModel>, std::shared_ptr<const ThirdPartyMusicInfo>> {
            if (!guarded)
                return {};
            return {guarded->currentMusic(), guarded->thirdPartyMusicInfo()};
        };
        _musicConnection = connect(musicProvider, &Provider::changed, this, &NowPlayingVisualProvider::_handleMusicChanged);
        // Picks up what already plays instead of waiting for the next change.
        _handleMusicChanged();
    }

    // Either pointer may be null, and both null means nothing plays. Neither is kept after the
    // call; the track and the cover strings are copied.
    void updateNowPlaying(const MusicModel *track, const ThirdPartyMusicInfo *info);
    // May be called more than once; the destructor calls it too. Later updates are ignored and
    // changed() is no longer emitted.
    void dispose();

    bool hasNowPlaying() const { return _hasNowPlaying; }
    // Refers to the live member, which the next update may replace or clear; copy it to keep it.
    const std::optional<CoverImageSource> &artworkProvider() const { return _artworkProvider; }
    std::optional<QString> artworkIdentity() const { return _artworkIdentity; }

    // None only while nothing plays; without a palette it is the default base. The other colour
    // getters below follow the same rule.
    std::optional<QRgb> baseColor() const;
    std::optional<QList<QRgb>> gradientColors() const;
    std::optional<QRgb> cardBackgroundColor() const;
    std::optional<QRgb> primaryContentColor() const;
    std::optional<QRgb> secondaryContentColor() const;
    static QRgb blendWithDarkOverlay(QRgb color);

    // The pieces of the update, public for tests and the benchmark.
    static std::optional<QString> _buildSongIdentity(const MusicModel *track, const ThirdPartyMusicInfo *info);
    static QString _buildVisualInputSignature(const MusicModel *track, const ThirdPartyMusicInfo *info);
    static std::optional<QString> _preferredRealtimeArtwork(const ThirdPartyMusicInfo *info);
    static QString _normalizeArtworkIdentity(const QString &text);
    static QString _thirdPartyArtworkIdentity(const QString &url, const ThirdPartyMusicInfo *info);
    static QCoro::Task<std::optional<CoverImageSource>> _resolveArtworkProvider(QString text);
    // An app track's network cover through the cloud-music image resolver: its first candidate
    // address with the image host's request headers; none when the address has no host.
    static std::optional<CoverImageSource> networkCover(const QString &url);

Q_SIGNALS:
    // Emitted after the fields are set, so listeners can read the getters directly. One cover
    // usually brings two signals, first for the image and then for its palette.
    void changed();

private:
    struct Resolved {
        QString identity;
        CoverImageSource image;
    };
    // Constant once built and shared between the provider and its running coroutine. resolve is
    // called again for each retry.
    struct Candidate {
        QString key;
        std::function<QCoro::Task<std::optional<Resolved>>()> resolve;
    };
    using CandidatePtr = std::shared_ptr<const Candidate>;
    // A snapshot of the inputs with no pointer back to the provider, so the static
    // _resolveCandidate can go on after the provider is gone.
    struct CandidateInputs {
        QString local;
        std::optional<QString> realtime;
        std::optional<QString> coverUrl;
        QString coverArt;
        bool hasName = false;
        std::optional<MusicModel> track;
        QString identity;
        QString realtimeArtIdentity;
        ArtworkResolver resolver;
        CachedLocalArtworkPathResolver cachedResolver;
    };
    static QCoro::Task<std::optional<Resolved>> _resolveCandidate(CandidateInputs in);
    static std::optional<Resolved> makeResolved(const QString &identity, const CoverImageSource &image);
    static QString localIdentity(const CandidateInputs &in);
    static QString artIdentity(const CandidateInputs &in);
    static QString coverArtIdentity(const CandidateInputs &in);
    static QString cachedIdentity(const CandidateInputs &in, const QString &path);
    static std::optional<Resolved> resolvedFromStep(const CandidateInputs &in, int step, const CoverImageSource &image);

    void _handleMusicChanged();
    void _notify();
    CandidatePtr _selectArtwork(const MusicModel *track, const ThirdPartyMusicInfo *info, const QString &signature) const;
    void _startResolution(const CandidatePtr &candidate);
    bool _isCurrentRequest(const CandidatePtr &candidate, int generation) const;
    QCoro::Task<> _resolvePalette(CandidatePtr candidate, int generation);
    void _applyResolvedArtwork(const Resolved &resolved);
    void _applyResolvedPalette(const std::optional<QList<QRgb>> &palette);
    void _finishResolution(const CandidatePtr &candidate, int generation, bool retry);
    void _scheduleRetry(const CandidatePtr &candidate);
    void _cancelRetry();
    bool _clearResolvedArtwork();
    bool _clearVisualState();

    Dependencies _deps;
    // Empty until watch() is called and again after dispose().
    std::function<std::pair<std::optional<MusicModel>, std::shared_ptr<const ThirdPartyMusicInfo>>()> _readInputs;
    QMetaObject::Connection _musicConnection;

    bool _hasNowPlaying = false;
    std::optional<QString> _songIdentity;
    // The last inputs seen. Differs from _requestKey when a song loses its realtime cover, as the
    // earlier request then stays in force.
    std::optional<QString> _visualInputSignature;
    // Set while the current song has had a realtime cover; this is what makes updateNowPlaying
    // ignore its loss.
    std::optional<QString> _realtimeArtworkIdentity;
    std::optional<QString> _requestKey;
    CandidatePtr _candidate;
    std::optional<QString> _artworkIdentity;
    std::optional<CoverImageSource> _artworkProvider;
    // Holds exactly two colours when set; baseColor() relies on that.
    std::optional<QList<QRgb>> _palette;
    QTimer *_retryTimer = nullptr;
    int _retryCount = 0;
    // Goes up with each started run and each clearing, and a run compares it with the number it
    // was given.
    int _resolveGeneration = 0;
    bool _isResolving = false;
    bool _isDisposed = false;
};
