/*
 * Times the turning of Apple Music song JSON into the app's item and track records. Both
 * benchmarks draw on one generator, whose resources are built before the timed loop starts. The
 * first measures only the conversion of a ready JSON tree, while the second also parses the reply
 * text in each pass, so the two times cover different work.
 */
#include "applemusic/data/models/apple_music_item.h"
#include "applemusic/data/models/apple_music_track.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

using Json = nlohmann::ordered_json;

namespace {

Json songResource(int i)
{
    const std::string n = std::to_string(i);
    // A braced list becomes an object when its elements are all pairs led by a string; genreNames
    // stays an array because its elements are plain strings. For i = 25 the id is 1440857725, on
    // Album 2, Artist 0, track 2.
    return {{"id", "14408577" + n},
            {"type", "songs"},
            {"href", "/v1/catalog/us/songs/14408577" + n},
            {"attributes",
             {{"albumName", "Album " + std::to_string(i / 12)},
              {"artistName", "Artist " + std::to_string(i / 40)},
              {"artwork", {{"width", 3000}, {"height", 3000}, {"url", "https://is1-ssl.example/image/thumb/" + n + "/{w}x{h}bb.{f}"}}},
              {"durationInMillis", 185000 + i},
              {"genreNames", {"Jazz", "Music"}},
              {"isrc", "USSM1590" + n},
              {"name", "Track " + n},
              {"playParams", {{"id", "14408577" + n}, {"kind", "song"}}},
              {"releaseDate", "1959-08-17"},
              {"trackNumber", i % 12 + 1},
              {"url", "https://music.example/us/album/" + n}}}};
}

Json songList(int count)
{
    // Starts as an explicit array, so a count of 0 gives [] and not null.
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(songResource(i));
    return list;
}

// The largest list a screen loads: 300 song resources read as items.
void BM_AppleMusicItems300(benchmark::State &state)
{
    const Json list = songList(300);
    for (auto _ : state) {
        const QList<AppleMusicItem> items = AppleMusicItem::fromApiList(list);
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(BM_AppleMusicItems300)->Unit(benchmark::kMillisecond);

// A 200-track playlist reply, parsed from its text and read as tracks.
void BM_AppleMusicPlaylistReply200(benchmark::State &state)
{
    const std::string body = Json{{"data", songList(200)}, {"next", "/v1/catalog/us/playlists/pl.1/tracks?offset=200"}}.dump();
    for (auto _ : state) {
        const Json reply = Json::parse(body);
        const QList<AppleMusicTrack> tracks = AppleMusicTrack::fromApiList(reply.at("data"));
        benchmark::DoNotOptimize(tracks.size());
    }
    // Passes times body length lets the library report bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_AppleMusicPlaylistReply200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
