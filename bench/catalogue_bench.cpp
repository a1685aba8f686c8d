#include "generated/l10n/app_localizations.h"

#include <benchmark/benchmark.h>

namespace {

// A fresh catalogue instance, as the NetEase service asks for one per call.
void BM_LookupS(benchmark::State &state)
{
    const QString language = QStringLiteral("zh");
    const QString country = QStringLiteral("TW");
    for (auto _ : state)
        benchmark::DoNotOptimize(lookupS(language, country));
}
BENCHMARK(BM_LookupS);

// The active catalogue and one fixed text: what every label reads.
void BM_OfGetter(benchmark::State &state)
{
    S::activate(QStringLiteral("de"));
    for (auto _ : state)
        benchmark::DoNotOptimize(S::of().retry());
}
BENCHMARK(BM_OfGetter);

// A message with three inserted values.
void BM_FormattedMessage(benchmark::State &state)
{
    const SEn en;
    const QString input = QStringLiteral("UMIK-1");
    for (auto _ : state)
        benchmark::DoNotOptimize(en.roomAcousticsInfoSummary(3, input, 4096, 40, 300, 48.0));
}
BENCHMARK(BM_FormattedMessage);

// A plural message under CLDR rules.
void BM_PluralMessage(benchmark::State &state)
{
    const SPl pl;
    qint64 count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(pl.kugouSongsCount(count++ % 200));
}
BENCHMARK(BM_PluralMessage);

} // namespace

BENCHMARK_MAIN();
