#include "providers/now_playing_visual_provider.h"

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
    visuals.updateNowPlaying(nullptr, &info);
    for (auto _ : state)
        visuals.updateNowPlaying(nullptr, &info);
}
BENCHMARK(BM_UpdateNowPlayingUnchangedInlineCover)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
