/*
 * Times two things the music provider does often: finding the playing song in a long queue, and
 * taking in a track frame from the device. The search benchmarks build the queue and set the
 * provider's current track before the loop, so only the lookup is timed, over a list that does not
 * change. The frame benchmark opens no connection: it emits the WebSocket service's signal itself,
 * and the provider built on that service receives it.
 */
#include "data/services/websocket_service.h"
#include "providers/music_provider.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

QList<MusicModel> queue(int size)
{
    QList<MusicModel> list;
    list.reserve(size);
    for (int i = 0; i < size; ++i) {
        // Twelve songs share an album and artist names repeat after 97, while path, title and
        // duration are unique. Song 25 is "Song 25" by "Artist 25" at /music/Album 2/25.flac.
        MusicModel::Builder b(QStringLiteral("Song %1").arg(i), QStringLiteral("/music/Album %1/%2.flac").arg(i / 12).arg(i));
        b.set(MusicModel::Text::title, QStringLiteral("Song %1").arg(i));
        b.set(MusicModel::Text::artist, QStringLiteral("Artist %1").arg(i % 97));
        b.set(MusicModel::Int::duration, 180000 + i);
        list.append(b.build());
    }
    return list;
}

// The playing song is the last of the list: every strategy walks the whole queue.
void BM_FindCurrentPlaylistMusicIndex(benchmark::State &state)
{
    const QList<MusicModel> list = queue(int(state.range(0)));
    MusicProvider provider;
    provider.setCurrentPlayingMusic(list.last());
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.findCurrentPlaylistMusicIndex(list));
}
BENCHMARK(BM_FindCurrentPlaylistMusicIndex)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A current track that is not in the list at all: the unique-metadata search runs too.
void BM_FindMissingTrackOnSnapshotRoad(benchmark::State &state)
{
    // Titles in the queue read "Song n" and paths start with /music/, so neither the current track
    // nor the snapshot's title below has a match.
    const QList<MusicModel> list = queue(int(state.range(0)));
    MusicProvider provider;
    provider.setCurrentPlayingMusic(MusicModel(QStringLiteral("Elsewhere"), QStringLiteral("vlmmedia://x/elsewhere")));
    NowPlayingSnapshot snapshot;
    snapshot.hasActivePlayback = true;
    snapshot.packageName = QStringLiteral("com.velmora.vlmplayer");
    snapshot.title = QStringLiteral("Elsewhere");
    provider.applyNowPlayingV2Contract(snapshot);
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.findCurrentPlaylistMusicIndex(list));
}
BENCHMARK(BM_FindMissingTrackOnSnapshotRoad)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The device repeats its player's track frame several times a second; each one goes through the
// WebSocket client's signal into the provider, as in the app.
void BM_DevicePlayerTrackFrame(benchmark::State &state)
{
    // Declared before the provider that holds its address, so it is destroyed after it.
    WebSocketService service;
    MusicProvider provider(nullptr, &service);
    // Both frames describe the same track; the second leaves out sample rate, channels, bit depth
    // and cover. Alternating them means that no message equals the one before it.
    const QString frames[] = {
        QStringLiteral(R"({"type":"hirdPartyMusicTypeVLM","metadata_key_source":"com.velmora.vlmplayer","source":"local",)"
                       R"("metadata_key_title":"Song","metadata_key_artist":"Artist","metadata_key_album":"Album",)"
                       R"("metadata_key_duration":240000,"song_path":"/music/Live.cue","trackId":3,"format":"FLAC",)"
                       R"("sampleRate":96000,"channels":2,"bitDepth":24,"metadata_key_art":"http://127.0.0.1:5000/c.jpg"})"),
        QStringLiteral(R"({"type":"hirdPartyMusicTypeVLM","metadata_key_source":"com.velmora.vlmplayer","source":"local",)"
                       R"("metadata_key_title":"Song","metadata_key_artist":"Artist","metadata_key_album":"Album",)"
                       R"("metadata_key_duration":240000,"song_path":"/music/Live.cue","trackId":3,"format":"FLAC"})"),
    };
    int i = 0;
    // Slots connected directly run inside the emit, so their work falls within the measured time.
    for (auto _ : state)
        Q_EMIT service.messageReceived(frames[i++ % 2]);
}
BENCHMARK(BM_DevicePlayerTrackFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
