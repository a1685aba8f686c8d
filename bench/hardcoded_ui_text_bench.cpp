#include "core/localization/hardcoded_ui_text.h"

#include <benchmark/benchmark.h>

#include <QtCore/QStringList>

namespace {

const HardcodedUiLocale kGerman{QStringLiteral("de"), QString()};
const HardcodedUiLocale kTaiwan{QStringLiteral("zh"), QStringLiteral("TW")};

// A fixed text of the exact table.
void BM_Hit(benchmark::State &state)
{
    const QString text = QString::fromUtf8("设备未连接，请先连接设备");
    for (auto _ : state)
        benchmark::DoNotOptimize(localizeHardcodedUiText(kGerman, text));
}
BENCHMARK(BM_Hit);

// A text with a run-time part that the last pattern rows match.
void BM_PatternMiss(benchmark::State &state)
{
    const QString text = QString::fromUtf8("客厅音箱尚未安装");
    for (auto _ : state)
        benchmark::DoNotOptimize(localizeHardcodedUiText(kGerman, text));
}
BENCHMARK(BM_PatternMiss);

// A text that no table or pattern knows: every row is tried.
void BM_Unknown(benchmark::State &state)
{
    const QString text = QString::fromUtf8("这是一段没有翻译的文字");
    for (auto _ : state)
        benchmark::DoNotOptimize(localizeHardcodedUiText(kGerman, text));
}
BENCHMARK(BM_Unknown);

// About 10 KB of text that ends like a count subtitle, so the two-group rows run.
void BM_LongInput(benchmark::State &state)
{
    const QString text = QString::fromUtf8("歌手 ").repeated(1700) + QString::fromUtf8("12首");
    for (auto _ : state)
        benchmark::DoNotOptimize(localizeHardcodedUiText(kGerman, text));
}
BENCHMARK(BM_LongInput);

void BM_TraditionalLongInput(benchmark::State &state)
{
    const QString text = QString::fromUtf8("设备信息连接网络").repeated(640);
    for (auto _ : state)
        benchmark::DoNotOptimize(localizeHardcodedUiText(kTaiwan, text));
}
BENCHMARK(BM_TraditionalLongInput);

// 100,000 calls as screens make them: mostly fixed texts, some with run-time parts, a few unknown.
void BM_Mix100k(benchmark::State &state)
{
    QStringList texts;
    for (const char *s : {"确定", "取消", "保存", "加载失败", "暂无数据", "蓝牙", "设备信息", "播放全部"})
        texts << QString::fromUtf8(s);
    for (const char *s : {"周杰伦  12首", "播放失败: 连接失败", "正在连接到 客厅...", "未知的提示"})
        texts << QString::fromUtf8(s);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i)
            benchmark::DoNotOptimize(localizeHardcodedUiText(kGerman, texts.at(i % texts.size())));
    }
}
BENCHMARK(BM_Mix100k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
