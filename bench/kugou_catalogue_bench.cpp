// The Kugou catalogue readers on the UI thread: a 200-song page with nested objects and singer
// lists parsed into records (goal under 3 ms), the search-hint walk over a 5,000-node reply
// (under 2 ms), and 500 recent plays from 10 history pages merged newest first (under 2 ms).
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_recent_played_merge.h"

#include <benchmark/benchmark.h>

#include <string>

using Json = nlohmann::ordered_json;

namespace {

// Builds three JSON fixtures in memory and times one reader over each: song records, hint texts
// and merged history. Every benchmark makes its fixture before the timed loop, so the building is
// not measured, and passes the result to DoNotOptimize so that the compiler cannot drop the work.
// The item and node counters are constants, not counts taken from the fixtures, so they have to
// change together with the loop bounds. No Qt application object or event loop is set up.
Json songPage()
{
    Json songs = Json::array();
    for (int i = 0; i < 200; ++i) {
        Json base;
        base["song_id"] = std::to_string(40000 + i);
        base["song_name"] = "曲目 " + std::to_string(i);
        base["album_id"] = std::to_string(900 + i / 10);
        base["album_name"] = "专辑 " + std::to_string(i / 10);
        base["album_img"] = "http://imge.kugou.com/stdmusic/{size}/" + std::to_string(i) + ".jpg";
        base["quality_label"] = "flac";
        base["support_quality"] = Json::array({"flac", "hires", "tape_192khz"});
        Json singers = Json::array();
        for (int s = 0; s < 3; ++s)
            singers.push_back(Json{{"singer_id", std::to_string(100 + s)}, {"singer_name", "歌手" + std::to_string(s)},
                                   {"singer_img", "http://img.test/s.jpg"}});
        base["singers"] = singers;
        songs.push_back(Json{{"base", base}, {"duration", 245000}, {"info", Json{{"hash", "abc"}}}});
    }
    return Json{{"list", Json{{"songs", songs}}}, {"total", 200}};
}

void BM_ParseSongPage(benchmark::State &state)
{
    using namespace KugouCatalogueParsers;
    const Json reply = songPage();
    for (auto _ : state) {
        // at() throws when the key is missing, while operator[] on a const json object would be
        // undefined behaviour there.
        const Json list = _readList(reply.at("list"), {"songs"});
        QList<KugouSong> out;
        out.reserve(qsizetype(list.size()));
        for (const Json &element : list)
            out.append(_parseCategorySong(element));
        benchmark::DoNotOptimize(out);
    }
    state.counters["items"] = 200;
}

// All texts are numbered by one running counter, 8 per entry: the first entry takes tips 0 to 6
// and hint 7, the second tips 8 to 14 and hint 15. The remainders leave 37 different tips and 53
// different hints among 4,000 strings, so the walk meets many repeats.
Json hintTree()
{
    // 5,000 nodes: 10 groups of 50 entries, each entry an object with its text and 7 nested tips.
    Json groups = Json::object();
    const char *keys[] = {"song_tips", "album_tips", "playlist_tips", "singer_tips", "correct_tips",
                          "all_tips", "tips", "list", "items", "songTips"};
    int node = 0;
    for (const char *key : keys) {
        Json entries = Json::array();
        for (int i = 0; i < 50; ++i) {
            Json nested = Json::array();
            for (int k = 0; k < 7; ++k)
                nested.push_back("提示 " + std::to_string(node++ % 37));
            // One entry counts as 10 nodes: the object, its hint text, the nested array and 7
            // tips. 500 entries give the 5,000; the group arrays and the root come on top.
            entries.push_back(Json{{"hint_info", "词 " + std::to_string(node++ % 53)}, {"items", nested}});
        }
        groups[key] = entries;
    }
    return groups;
}

void BM_HintWalk(benchmark::State &state)
{
    const Json reply = hintTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(KugouCatalogueParsers::_extractSearchTipTexts(reply));
    state.counters["nodes"] = 5000;
}

QList<Json> historyPages()
{
    QList<Json> pages;
    for (int p = 0; p < 10; ++p) {
        Json songs = Json::array();
        for (int i = 0; i < 60; ++i) {
            // Every tenth entry repeats a song of the page before, every fifteenth removes one.
            const int id = (i % 10 == 0 && p > 0) ? (p - 1) * 60 + i : p * 60 + i;
            // The time drops by 1 per entry and by 100 per page of 60, so the pages do not
            // overlap: page 0 ends at 1765699941 and page 1 starts at 1765699900.
            Json song{{"song_id", std::to_string(id)}, {"song_name", "歌 " + std::to_string(id)}, {"singer_name", "甲、乙"},
                      {"album_id", "7"}, {"operate_time", 1765700000 - p * 100 - i}};
            // Hits i = 7, 22, 37 and 52. None is a multiple of 10, so a marked entry is not one
            // that took its id from the page before.
            if (i % 15 == 7)
                song["action_type"] = 0;
            songs.push_back(Json{{"song", song}, {"operate_time", 1765700000 - p * 100 - i}});
        }
        pages.append(Json{{"songs", songs}, {"has_more", p < 9}, {"bp", "p" + std::to_string(p + 1)}});
    }
    return pages;
}

void BM_MergeRecentPlays(benchmark::State &state)
{
    const QList<Json> pages = historyPages();
    qsizetype kept = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so that no pass starts with the pages added by an earlier
        // one.
        KugouRecentPlayedMerge merge;
        for (const Json &page : pages)
            merge.addPage(page);
        const QList<KugouSong> songs = merge.newestFirst(500);
        kept = songs.size();
        benchmark::DoNotOptimize(songs);
    }
    state.counters["songs"] = double(kept);
}

} // namespace

BENCHMARK(BM_ParseSongPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeRecentPlays)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
