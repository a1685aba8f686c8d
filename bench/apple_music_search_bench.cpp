/*
 * Times the library search and its hints on an index held in memory, and counts how typing drives
 * the hint timer. The first three benchmarks call the provider's static functions directly on
 * indexes filled before the timed loop. The last one runs a real provider whose timer is replaced
 * by one that records being armed and never fires, so no real waiting enters the measurement.
 */
#include "applemusic/presentation/state/apple_music_search_provider.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <functional>
#include <memory>

namespace {

AppleMusicItem entry(const QString &id, const QString &type, const QString &title, const QString &subtitle)
{
    AppleMusicItem item;
    item.id = id;
    item.type = type;
    item.title = title;
    item.subtitle = subtitle;
    return item;
}

// A full index as the search loads it: 200 songs and 100 each of albums, artists and playlists.
_AppleMusicLibrarySearchIndex fullIndex()
{
    // Ten words spread the matches evenly. Songs combine two of them: i = 123 gives "Morning River
    // Song 123". "Blue" comes first in 20 songs and second in 20, with songs 0 and 100 having
    // both, so 38 of the 200 titles contain it.
    static const char *words[] = {"Blue", "Night", "River", "Morning", "Autumn", "Moon", "Train", "Green", "Kind", "Quiet"};
    _AppleMusicLibrarySearchIndex index;
    for (int i = 0; i < 200; ++i)
        index.songs.append(entry(QStringLiteral("i.%1").arg(i), QStringLiteral("songs"),
                                 QStringLiteral("%1 %2 Song %3").arg(QString::fromLatin1(words[i % 10]), QString::fromLatin1(words[(i / 10) % 10])).arg(i),
                                 QStringLiteral("Artist %1").arg(i % 37)));
    for (int i = 0; i < 100; ++i) {
        index.albums.append(entry(QStringLiteral("l.a%1").arg(i), QStringLiteral("library-albums"),
                                  QStringLiteral("%1 Album %2").arg(QString::fromLatin1(words[i % 10])).arg(i), QStringLiteral("Artist %1").arg(i % 37)));
        index.artists.append(entry(QStringLiteral("l.r%1").arg(i), QStringLiteral("library-artists"), QStringLiteral("Artist %1").arg(i), QString()));
        // Every ninth playlist, 12 of the 100, has an empty id, so the index also holds entries
        // that can't be told apart by id. The shift by 3 gives playlist i another first word than
        // album i.
        index.playlists.append(entry(i % 9 == 0 ? QString() : QStringLiteral("l.p%1").arg(i), QStringLiteral("library-playlists"),
                                     QStringLiteral("%1 Mix %2").arg(QString::fromLatin1(words[(i + 3) % 10])).arg(i), QString()));
    }
    return index;
}

// One keystroke in the library domain: the matches of every list and the best-match merge.
void BM_AppleMusicLibrarySearchKeystroke(benchmark::State &state)
{
    const _AppleMusicLibrarySearchIndex index = fullIndex();
    const QStringList keywords{QStringLiteral("b"), QStringLiteral("bl"), QStringLiteral("blu"), QStringLiteral("blue"), QStringLiteral("artist 1")};
    qsizetype k = 0;
    for (auto _ : state) {
        // The keywords take turns, so the reported time is a mean over short and long input, not
        // the cost of one particular keyword.
        const AppleMusicSearchPayload result = AppleMusicSearchProvider::_searchLibrary(index, keywords[k++ % keywords.size()]);
        benchmark::DoNotOptimize(result.bestMatch.size());
    }
}
BENCHMARK(BM_AppleMusicLibrarySearchKeystroke)->Unit(benchmark::kMicrosecond);

// The library's own hints for one keystroke.
void BM_AppleMusicLibraryHints(benchmark::State &state)
{
    const _AppleMusicLibrarySearchIndex index = fullIndex();
    for (auto _ : state) {
        const QStringList hints = AppleMusicSearchProvider::_buildLibraryHintsFrom(index, QStringLiteral("moon"));
        benchmark::DoNotOptimize(hints.size());
    }
}
BENCHMARK(BM_AppleMusicLibraryHints)->Unit(benchmark::kMicrosecond);

// The best-match merge alone: four full lists of 50 matches, duplicates by identity key.
void BM_AppleMusicBestMatchMerge(benchmark::State &state)
{
    // Overlaps are built in on purpose. Songs use ids x0 to x49 and artists x25 to x74, so 25 ids
    // occur under both types. Albums have no id and only 20 different titles: "Blue 0" comes at i
    // = 0, 20 and 40 with the same subtitle. Every title contains "Blue", the keyword searched
    // for.
    _AppleMusicLibrarySearchIndex index;
    for (int i = 0; i < 50; ++i) {
        index.songs.append(entry(QStringLiteral("x%1").arg(i), QStringLiteral("songs"), QStringLiteral("Blue %1").arg(i), QString()));
        index.artists.append(entry(QStringLiteral("x%1").arg(i + 25), QStringLiteral("artists"), QStringLiteral("Blue %1").arg(i), QString()));
        index.albums.append(entry(QString(), QStringLiteral("albums"), QStringLiteral("Blue %1").arg(i % 20), QStringLiteral("A")));
        index.playlists.append(entry(QStringLiteral("p%1").arg(i), QStringLiteral("playlists"), QStringLiteral("Blue %1").arg(i), QString()));
    }
    for (auto _ : state) {
        const AppleMusicSearchPayload result = AppleMusicSearchProvider::_searchLibrary(index, QStringLiteral("blue"));
        benchmark::DoNotOptimize(result.bestMatch.size());
    }
}
BENCHMARK(BM_AppleMusicBestMatchMerge)->Unit(benchmark::kMicrosecond);

// Fast typing: twenty keystrokes inside one pause start the timer twenty times, and only the last
// start is still armed when the pause ends. Counters: hint requests per pause (must be 1).
class CountingTimer : public AppleMusicHintTimer {
public:
    // Both pointers refer to variables of the benchmark, because the provider takes ownership of
    // the timer and the results must be readable from outside it. The variables must outlive the
    // timer.
    int *starts;
    bool *armed;
    CountingTimer(int *s, bool *a)
        : starts(s)
        , armed(a)
    {
    }
    // The delay and the callback are dropped, so the timer never runs out by itself; it stays
    // armed until stop is called.
    void start(int, std::function<void()>) override
    {
        ++*starts;
        *armed = true;
    }
    void stop() override { *armed = false; }
    bool isActive() const override { return *armed; }
};

void BM_AppleMusicTypingPause(benchmark::State &state)
{
    int starts = 0;
    bool armed = false;
    // Declared after the two variables its timer points to, so it is destroyed before them.
    AppleMusicSearchProvider provider(std::make_unique<CountingTimer>(&starts, &armed));
    int pauses = 0;
    for (auto _ : state) {
        QString typed;
        for (int i = 0; i < 20; ++i) {
            typed.append(QChar(u'a' + i % 26));
            provider.onKeywordChanged(typed);
        }
        // Read before the keyword is cleared, while the state left by the twentieth keystroke
        // still stands. A round adds at most 1, however often the timer was started.
        pauses += armed ? 1 : 0;
        // Clears the input so that the next round types from an empty keyword again; this call is
        // part of the measured time.
        provider.onKeywordChanged(QString());
    }
    // The mean over all rounds: exactly 1 when every round ended with the timer armed, less if
    // some did not.
    state.counters["requests_per_pause"] = benchmark::Counter(double(pauses) / double(state.iterations()));
}
BENCHMARK(BM_AppleMusicTypingPause)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
