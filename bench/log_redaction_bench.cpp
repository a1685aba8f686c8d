// Logging with redaction: 10,000 typical lines (mixed lengths, some JSON, some with secrets).
// Compares a full record() with redaction against the same line written unredacted.
#include "core/services/diagnostic_log_service.h"
#include "core/utils/log_redaction.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kLines = 10000;

// Builds the same 10,000 lines on each call: the shapes are taken in turn and the number in them
// comes from a generator with a fixed seed. Runs therefore compare like with like, and so do the
// benchmarks here that use this list.
QStringList plainLines()
{
    QStringList lines;
    std::mt19937 random(42);
    const QStringList shapes = {
        QStringLiteral("[ApiService] 请求成功 /music/status code=200 耗时 %1ms"),
        QStringLiteral("[StartupTiming] splash ready after %1 ms"),
        QStringLiteral("[MusicProvider] 播放状态更新: playing=true position=%1 duration=245000"),
        QStringLiteral("[ConnectingDialog] hide retry %1 of 10"),
        QStringLiteral("[ApiService] 当前曲目 {\"title\":\"Song %1\",\"artist\":\"Artist\",\"album\":\"Album\",\"duration\":245}"),
        QStringLiteral("[RootNavigator] push /library/albums depth=%1"),
    };
    for (int n = 0; n < kLines; ++n) {
        QString line = shapes[n % shapes.size()].arg(int(random() % 5000));
        // Mixed lengths: every tenth line carries a long JSON reply.
        if (n % 10 == 9) {
            line += QStringLiteral(" reply=[");
            for (int k = 0; k < 20; ++k)
                line += QStringLiteral("{\"id\":%1,\"path\":\"/mnt/usb/music/track%1.flac\",\"name\":\"曲目 %1\"},").arg(k);
            line += u']';
        }
        lines << line;
    }
    return lines;
}

// Overwrites lines of the plain list instead of adding to it, so both lists hold 10,000. The
// replaced indexes are multiples of 5 and the long replies sit at 9, 19, 29 and so on, so no long
// reply is lost: 2,000 lines hold a secret and 1,000 are long.
QStringList mixedLines()
{
    QStringList lines = plainLines();
    const QStringList secrets = {
        QStringLiteral("[KugouBridge] reply {\"access_token\":\"eyJhbGciOi.abc\",\"expire\":7200}"),
        QStringLiteral("[ApiService] 获取到设备SN码: A4:5E:60:C1:22:0F"),
        QStringLiteral("[AppleMusic] Authorization: Bearer eyJ0eXAi.developer"),
        QStringLiteral("[ApiService] GET http://192.168.1.20:5000/music/command?action=play&token=abc"),
        QStringLiteral("[Storage] mount {\"folder_pwd\":\"p@ss\",\"user\":\"guest\"}"),
    };
    // One line in five holds a secret.
    for (int n = 0; n < lines.size(); n += 5)
        lines[n] = secrets[(n / 5) % secrets.size()] + QStringLiteral(" #") + QString::number(n);
    return lines;
}

// Measures record() over the whole list, with a new log in an empty directory on each iteration,
// so no pass begins with a file left by the one before. The log is declared after the directory
// and is destroyed first. Both go at the end of the body, after the clock has resumed, so their
// teardown is part of the time.
void recordAll(benchmark::State &state, const QStringList &lines)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        DiagnosticLogService log;
        log.initialize(dir.path());
        state.ResumeTiming();
        for (const QString &line : lines)
            log.record(QStringLiteral("DEBUG"), line);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

// The list is built as the argument, before the timed loop starts, and lives until recordAll
// returns.
void BM_RecordMixedLines(benchmark::State &state) { recordAll(state, mixedLines()); }

void BM_RecordLinesWithoutSecrets(benchmark::State &state) { recordAll(state, plainLines()); }

// The baseline: the same lines cut, stamped and appended, without masking.
void BM_WriteLinesUnredacted(benchmark::State &state)
{
    const QStringList lines = plainLines();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(QStringLiteral("app.log")));
        // Unbuffered makes each line a write of its own instead of letting QFile gather several.
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        state.ResumeTiming();
        qint64 size = 0;
        for (const QString &line : lines) {
            // The entry is cut first, then stamped, then encoded, so the size below counts UTF-8
            // bytes and not characters; a Chinese character in these lines takes three.
            const QByteArray bytes = DiagnosticLogService::formatLine(QDateTime::currentDateTime(), QStringLiteral("DEBUG"),
                DiagnosticLogService::truncateLogEntry(line)).toUtf8();
            // Only the running count starts again at the limit; the file stays open and keeps
            // growing.
            if (size + bytes.size() > DiagnosticLogService::kMaxFileBytes)
                size = 0;
            size += file.write(bytes);
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

// Masking alone, without stamp or file, to show its share of BM_RecordMixedLines. DoNotOptimize
// keeps the compiler from dropping a result nobody reads.
void BM_RedactOnlyMixedLines(benchmark::State &state)
{
    const QStringList lines = mixedLines();
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(redactSensitiveLogText(line));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

void BM_RedactOnlyLinesWithoutSecrets(benchmark::State &state)
{
    const QStringList lines = plainLines();
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(redactSensitiveLogText(line));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

} // namespace

// The time shown is for one pass over the list, not for one line: 50 ms would mean 5 µs a line.
BENCHMARK(BM_RecordMixedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLinesWithoutSecrets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLinesUnredacted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactOnlyMixedLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactOnlyLinesWithoutSecrets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
