/*
 * Times turning JSON bodies into song and album records, and measures how much resident memory
 * 50,000 held songs add. The bodies are generated from an index and serialized before the loop, so
 * the parse benchmarks time parsing the text and filling the records, not making the input. The
 * memory benchmark starts from JSON objects built beforehand and compares the process's resident
 * size before and after the conversion.
 */
#include "data/models/album_summary_list_response.h"
#include "data/models/music_model.h"
#include "data/models/music_response.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Ten songs share an album and forty an artist, so song 57 is on Album 5 by Artist 1.
Json song(int i)
{
    const std::string n = std::to_string(i);
    return {{"id", i}, {"music_id", "9f2c" + n}, {"created_at", "2024-05-01T10:00:00Z"}, {"updated_at", "2024-05-01T10:00:00Z"},
            {"album", "Album " + std::to_string(i / 10)}, {"artist", "Artist " + std::to_string(i / 40)},
            {"bit_depth", 24}, {"bit_rate", 2304}, {"channels", 2}, {"coverArt", "/cover/" + std::to_string(i / 10) + ".jpg"},
            {"duration", 215000}, {"format", "flac"}, {"genre", "Jazz"}, {"isFavorite", 0}, {"is_artist_followed", 0},
            {"last_modified", 1714557600000LL}, {"add_play", 0}, {"addalbum", 0}, {"name", "Track " + n + ".flac"},
            {"path", "/mnt/sdcard/Music/Artist " + std::to_string(i / 40) + "/Album " + std::to_string(i / 10) + "/Track " + n + ".flac"},
            {"release_year", 2011}, {"sample_rate", 96000}, {"size", 43000000}, {"title", "Track " + n}};
}

std::string pageBody(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back(song(i));
    return Json{{"code", 1}, {"message", "success"}, {"data", data}, {"sn", "VLM1"}, {"update", false}, {"dataVersion", 1}}.dump();
}

std::string albumBody(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back({{"name", "Album " + std::to_string(i)}, {"trackCount", 12}, {"coverArt", "/cover/" + std::to_string(i) + ".jpg"},
                        {"artist", "Artist " + std::to_string(i / 3)}, {"firstLetter", "A"}});
    return Json{{"code", 1}, {"message", "success"}, {"data", data}, {"total", count}}.dump();
}

// Reads the second number of statm, the resident pages; the first is read only to get past it. The
// factor 4 takes a page as 4 KiB, so 2,500 pages give 10,000 KB. If the file cannot be opened the
// result is 0.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void BM_ParseSongPage200(benchmark::State &state)
{
    const std::string body = pageBody(200);
    for (auto _ : state) {
        const MusicResponse r = MusicResponse::fromJson(Json::parse(body));
        benchmark::DoNotOptimize(r.data.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ParseSongPage200)->Unit(benchmark::kMillisecond);

// One body parsed once and read into records without copying it.
void BM_ParseAlbumSummary20000(benchmark::State &state)
{
    const std::string body = albumBody(20000);
    for (auto _ : state) {
        const AlbumSummaryListResponse r = AlbumSummaryListResponse::fromJson(Json::parse(body));
        benchmark::DoNotOptimize(r.data.size());
    }
}
BENCHMARK(BM_ParseAlbumSummary20000)->Unit(benchmark::kMillisecond);

// Reads 50,000 songs into records and reports what holding them costs.
void BM_MusicModel50000(benchmark::State &state)
{
    // Built before the first reading of the resident size, so the JSON objects are not counted as
    // part of the records.
    std::vector<Json> songs;
    songs.reserve(50000);
    for (int i = 0; i < 50000; ++i)
        songs.push_back(song(i));
    double heldMb = 0;
    for (auto _ : state) {
        // Taken before the reserve, so the list's own array counts as well as what the records
        // allocate.
        const long before = residentKb();
        QList<MusicModel> held;
        held.reserve(50000);
        for (const Json &j : songs)
            held.append(MusicModel::fromJson(j));
        // Must be read while the list is alive; it is freed at the end of the iteration.
        heldMb = double(residentKb() - before) / 1024.0;
        benchmark::DoNotOptimize(held.size());
    }
    state.counters["held_MB"] = heldMb;
}
// One iteration only: a second could reuse memory freed by the first, and the growth would then
// read too low.
BENCHMARK(BM_MusicModel50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
