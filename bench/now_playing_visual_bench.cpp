/*
 * Times what a track update costs the now-playing visuals: building the input signature alone,
 * repeating an update with an unchanged track, and passing device frames through the socket's
 * signal. The first two cases share a generated track with a very long cover text; the last uses
 * short JSON frames with a cover URL. Both provider cases get a palette stub that returns nothing,
 * which keeps colour extraction out of the figures.
 */
#include "data/services/websocket_service.h"
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// A cover pushed inline by an app: a data URL of about 500 KB.
ThirdPartyMusicInfo inlineCoverTrack()
{
    ThirdPartyMusicInfo info;
    info.title = QStringLiteral("Track with an inline cover");
    info.artist = QStringLiteral("Artist");
    info.metadataKeySource = QStringLiteral("com.velmora.vlmcloudmusic");
    QString data = QStringLiteral("data:image/jpeg;base64,");
    data.reserve(500 * 1024 + data.size());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // Deterministic filler, the same in every run. Steps of 7 visit all 64 characters before
    // repeating, and i / 64 shifts each block by one: i = 1 gives H, i = 64 gives 449 % 64 = 1, so
    // B.
    for (int i = 0; i < 500 * 1024; ++i)
        data.append(alphabet.at((i * 7 + i / 64) % 64));
    info.artworkUrl = data;
    return info;
}

QCoro::Task<std::optional<QList<QRgb>>> noPalette(CoverImageSource, std::optional<QString>) { co_return std::nullopt; }

void BM_VisualSignatureInlineCover(benchmark::State &state)
{
    const ThirdPartyMusicInfo info = inlineCoverTrack();
    for (auto _ : state)
        benchmark::DoNotOptimize(NowPlayingVisualProvider::_buildVisualInputSignature(nullptr, &info));
}
BENCHMARK(BM_VisualSignatureInlineCover)->Unit(benchmark::kMicrosecond);

// The path every change notification of the playback state takes when the visual input is unchanged.
void BM_UpdateNowPlayingUnchangedInlineCover(benchmark::State &state)
{
    NowPlayingVisualProvider::Dependencies deps;
    deps.paletteExtractor = &noPalette;
    deps.deviceBaseUrl = [] { return QString(); };
    NowPlayingVisualProvider visuals(deps);
    const ThirdPartyMusicInfo info = inlineCoverTrack();
    // Primes the provider outside the timing, so that the loop measures repeats only.
    visuals.updateNowPlaying(nullptr, &info);
    for (auto _ : state)
        visuals.updateNowPlaying(nullptr, &info);
}
BENCHMARK(BM_UpdateNowPlayingUnchangedInlineCover)->Unit(benchmark::kMicrosecond);

// One pushed device-player frame through the playback state and the visuals listening to it, as the
// device repeats it about ten times a second: alternately a repeat and a richer re-description.
void BM_TrackFramePathWithVisuals(benchmark::State &state)
{
    WebSocketService socket;
    // Locals are destroyed in reverse order: the visuals go before the playback state they point
    // to, and that goes before the socket.
    MusicProvider music(nullptr, &socket);
    NowPlayingVisualProvider::Dependencies deps;
    deps.paletteExtractor = &noPalette;
    deps.deviceBaseUrl = [] { return QString(); };
    NowPlayingVisualProvider visuals(&music, deps);
    nlohmann::ordered_json frame = {{"type", "hirdPartyMusicTypeVLM"}, {"title", "Track"}, {"artist", "Artist"},
                                    {"album", "Album"}, {"durationMs", 215000}, {"song_path", "/mnt/usb/Music/Track.flac"},
                                    {"metadata_key_source", "local"}, {"format", "flac"}, {"sampleRate", 96000},
                                    {"channels", 2}, {"coverUrl", "http://127.0.0.1:5000/media/metadata/art_cover/1.jpg"}};
    const QString repeat = QString::fromStdString(frame.dump());
    // Added after the first dump, so only the second text carries it.
    frame["bitDepth"] = 24;
    const QString richer = QString::fromStdString(frame.dump());
    // Makes the track known before timing starts; as flip begins false, the first timed frame is
    // this same text again.
    Q_EMIT socket.messageReceived(repeat);
    bool flip = false;
    for (auto _ : state) {
        Q_EMIT socket.messageReceived(flip ? richer : repeat);
        flip = !flip;
    }
}
BENCHMARK(BM_TrackFramePathWithVisuals)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
