// The material of the design: the reference sweep, the recordings decoded at 48 kHz, their sweep
// timing and the quality verdict of each recording.

#include "audio/room_correction_capture.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_dsp_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace room_correction_detail {
namespace {

// Positions are counted from 1 in messages, so index 0 reads "position 1".
QString label(const QString &channel, int index)
{
    return channel + QStringLiteral(" position ") + QString::number(index + 1);
}

QVariantList toVariantList(const std::vector<double> &values)
{
    QVariantList out;
    out.reserve(qsizetype(values.size()));
    for (double v : values)
        out.append(v);
    return out;
}

// Reads one full block without a bounds check; callers make sure that from + kNoiseBlockFrames
// stays within the samples.
double blockRms(const Samples &samples, qint64 from)
{
    double sum = 0.0;
    for (qint64 i = from; i < from + kNoiseBlockFrames; ++i)
        sum += samples[std::size_t(i)] * samples[std::size_t(i)];
    return std::sqrt(sum / double(kNoiseBlockFrames));
}

QString keyFor(const QString &channel, const char *suffix)
{
    return channel + QLatin1String(suffix);
}

// Reads one whole millisecond value per recording. An absent key gives the default for all of
// them, while a present key must hold exactly count valid numbers.
std::vector<int> readTimingList(const QVariantMap &input, const QString &key, int count, int absent,
    const QString &countError, const std::function<bool(qint64)> &valid, const QString &valueError)
{
    // The lower bound of 0 matters because a negative count cast to size_t would ask for a huge
    // vector.
    if (!input.contains(key))
        return std::vector<int>(std::size_t(std::max(count, 0)), absent);
    const QVariant value = input.value(key);
    if (!isList(value))
        throw AudioFormatError(countError);
    const QVariantList list = value.toList();
    if (list.size() != count)
        throw AudioFormatError(countError);
    std::vector<int> out;
    out.reserve(std::size_t(count));
    for (const QVariant &entry : list) {
        if (!isNumber(entry))
            throw AudioFormatError(QStringLiteral("Design input key %1 must hold numbers").arg(key));
        const double number = entry.toDouble();
        if (!std::isfinite(number))
            throw AudioFormatError(valueError);
        // The fraction is dropped before the range test, so 150.9 counts as 150 and -0.5 as 0.
        const qint64 truncated = qint64(std::trunc(number));
        // The limit of 44739242 ms keeps the value inside an int after multiplying by the 48
        // frames of a millisecond.
        if (!valid(truncated) || truncated > std::numeric_limits<int>::max() / 48)
            throw AudioFormatError(valueError);
        out.push_back(int(truncated));
    }
    return out;
}

} // namespace

// Lists of byte arrays and of strings have type ids of their own in a QVariant, so each is named
// here; testing for QVariantList alone would turn away a QByteArrayList of recordings.
bool isList(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QByteArrayList || type == QMetaType::QStringList;
}

// Looks at the stored type, not at whether a conversion would work: the string "48000" and a bool
// are no numbers here.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A missing key gives an invalid QVariant, which isNumber refuses, so absence and a wrong type end
// in the same error. Fractions are cut towards zero.
qint64 requireInteger(const QVariantMap &input, const QString &key)
{
    const QVariant value = input.value(key);
    if (!isNumber(value) || !std::isfinite(value.toDouble()))
        throw AudioFormatError(QStringLiteral("Design input key %1 is missing or not a number").arg(key));
    const double number = std::trunc(value.toDouble());
    // Checked on the double before the cast, so the result fits an int for callers that narrow it.
    if (std::fabs(number) > double(std::numeric_limits<int>::max()))
        throw AudioFormatError(QStringLiteral("Design input key %1 is out of range").arg(key));
    return qint64(number);
}

// Makes an exponential sine sweep. The momentary frequency is 20 * exp(time * l / t) Hz with l =
// ln(1000), so it starts at 20 Hz, passes about 632 Hz halfway and ends at 20 kHz. A duration of
// zero or less gives no samples.
Samples generateSweep(int durationMs)
{
    const qint64 n = qint64(durationMs) * kSampleRate / 1000;
    const double t = double(durationMs) / 1000.0;
    const double l = std::log(1000.0);
    Samples sweep(std::size_t(std::max<qint64>(n, 0)));
    for (qint64 i = 0; i < n; ++i) {
        const double time = double(i) / double(kSampleRate);
        double w = 1.0;
        // Raised-cosine fades of 1920 frames, 40 ms at 48 kHz, bring both ends to zero, so the
        // sweep neither starts nor stops with a click. In a sweep shorter than both fades together
        // the fade-in takes precedence.
        if (i < 1920)
            w = 0.5 - 0.5 * std::cos(M_PI * double(i) / 1920.0);
        else if (i >= n - 1920)
            w = 0.5 - 0.5 * std::cos(M_PI * double(n - 1 - i) / 1920.0);
        sweep[std::size_t(i)] = std::sin(2.0 * M_PI * 20.0 * t / l * (std::exp(time * l / t) - 1.0)) * w;
    }
    return sweep;
}

// Reads little-endian 16-bit mono samples; an odd last byte is dropped.
Samples decodePcm16(const QByteArray &bytes)
{
    const qsizetype frames = bytes.size() / 2;
    Samples out(static_cast<std::size_t>(frames));
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype k = 0; k < frames; ++k) {
        // The value is put together from unsigned bytes, which works on any host byte order and
        // avoids sign extension of the low byte. Bytes 00 80 give -32768, so -1.0; FF 7F gives
        // just under 1.0.
        const auto value = qint16(quint16(data[2 * k]) | (quint16(data[2 * k + 1]) << 8));
        out[std::size_t(k)] = double(value) / 32768.0;
    }
    return out;
}

// Converts to kSampleRate by linear interpolation between neighbouring samples. No low-pass filter
// is applied, so content above the new Nyquist frequency would fold back when the rate goes down.
Samples resample(const Samples &samples, int sampleRate)
{
    if (sampleRate == kSampleRate)
        return samples;
    // Keeps a zero or negative rate out of the divisions below and an empty recording from making
    // the last index -1. Samples already at the target rate have returned before this, even when
    // empty.
    if (samples.empty() || sampleRate <= 0)
        throw AudioFormatError(QStringLiteral("Invalid recording sample rate"));
    const double length = double(samples.size());
    // One second at 44100 Hz becomes 48000 frames with a step of 0.91875, so output frame 1 is
    // blended from input samples 0 and 1.
    const auto count = qint64(std::round(length * double(kSampleRate) / double(sampleRate)));
    const double step = double(sampleRate) / double(kSampleRate);
    const qint64 last = qint64(samples.size()) - 1;
    Samples out(std::size_t(std::max<qint64>(count, 0)));
    for (qint64 i = 0; i < count; ++i) {
        const double x = step * double(i);
        const qint64 k = std::clamp<qint64>(qint64(std::floor(x)), 0, last);
        // Past the last input sample both indices are the same, the difference is zero and the
        // last value is held.
        const qint64 k1 = std::clamp<qint64>(k + 1, 0, last);
        out[std::size_t(i)] = samples[k] + (samples[k1] - samples[k]) * (x - double(k));
    }
    return out;
}

// Loads a channel's recordings in input order. A list under the Pcms key wins over the single Pcm
// key, and the result's indices are the ones the delay and silence lists refer to.
std::vector<Samples> readCaptures(const QVariantMap &input, const QString &channel)
{
    QList<QByteArray> recordings;
    const QVariant pcms = input.value(keyFor(channel, "Pcms"));
    if (isList(pcms)) {
        for (const QVariant &entry : pcms.toList()) {
            if (entry.typeId() != QMetaType::QByteArray)
                throw AudioFormatError(QStringLiteral("Design input key %1Pcms must hold byte arrays").arg(channel));
            recordings.append(entry.toByteArray());
        }
    } else {
        const QVariant single = input.value(keyFor(channel, "Pcm"));
        if (single.typeId() != QMetaType::QByteArray)
            throw AudioFormatError(QStringLiteral("Design input key %1Pcm is missing or not a byte array").arg(channel));
        recordings.append(single.toByteArray());
    }

    std::vector<qint64> rates;
    const QVariant rateList = input.value(keyFor(channel, "SampleRates"));
    // The form of the rates is chosen apart from the form of the recordings, so a list of one
    // recording may come with a single SampleRate; the count check below ties the two together.
    if (isList(rateList)) {
        for (const QVariant &entry : rateList.toList()) {
            if (!isNumber(entry) || !std::isfinite(entry.toDouble()))
                throw AudioFormatError(QStringLiteral("Design input key %1SampleRates must hold numbers").arg(channel));
            // Clamping before the casts keeps huge values within an int. Zero and negative rates
            // survive as such, and resample refuses them.
            rates.push_back(qint64(std::clamp(std::trunc(entry.toDouble()), -1.0, 1e9)));
        }
    } else {
        rates.push_back(requireInteger(input, keyFor(channel, "SampleRate")));
    }
    if (rates.size() != std::size_t(recordings.size()))
        throw AudioFormatError(QStringLiteral("Measurement sample-rate count does not match"));

    std::vector<Samples> out;
    out.reserve(rates.size());
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        checkCancelled();
        out.push_back(resample(decodePcm16(recordings.at(i)), int(rates[std::size_t(i)])));
    }
    return out;
}

// Defaults to 700 ms. The minimum of 150 matters to checkQuality, which starts its window 100 ms
// before the sweep: 50 ms then remain, just one noise block.
std::vector<int> readSweepStartDelays(const QVariantMap &input, const QString &channel, int count)
{
    return readTimingList(input, keyFor(channel, "SweepStartDelayMs"), count, 700,
        QStringLiteral("Measurement sweep-delay count does not match"), [](qint64 v) { return v >= 150; },
        QStringLiteral("Measurement sweep delay is invalid"));
}

// Defaults to 500 ms; zero is accepted, a negative value is not.
std::vector<int> readSweepTailSilences(const QVariantMap &input, const QString &channel, int count)
{
    return readTimingList(input, keyFor(channel, "SweepTailSilenceMs"), count, 500,
        QStringLiteral("Measurement tail-silence count does not match"), [](qint64 v) { return v >= 0; },
        QStringLiteral("Measurement tail silence is invalid"));
}

// Measures the RMS of the whole blocks within [from, to) and leaves out a shorter remainder. The
// median keeps a single knock or click from raising the estimate as a mean would.
NoiseFloorEstimate estimateNoiseFloor(const Samples &samples, qint64 from, qint64 to)
{
    NoiseFloorEstimate estimate;
    for (qint64 block = from; block + kNoiseBlockFrames <= to; block += kNoiseBlockFrames)
        estimate.blockRms.push_back(blockRms(samples, block));
    // Also guarantees that the median, front and back below have an element to read.
    if (estimate.blockRms.empty())
        throw AudioFormatError(QStringLiteral("Recording does not contain a room-noise window"));
    // Sorts a copy, as blockRms goes into the report in time order.
    std::vector<double> sorted = estimate.blockRms;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t count = sorted.size();
    estimate.medianRms = count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
    estimate.minimumRms = sorted.front();
    estimate.maximumRms = sorted.back();
    return estimate;
}

// Judges one recording and returns its signal-to-noise ratio in dB. A failed verdict is reported
// before its exception is thrown, so listeners get the figures behind it. The samples are changed
// in one case, when the verdict is valid.
double checkQuality(Samples &samples, int durationMs, int index, const QString &channel,
    const QualityReporter &reporter, int startDelayMs, int tailSilenceMs)
{
    const qint64 n = qint64(samples.size());
    const QString where = label(channel, index);
    auto report = [&](const OrderedVariantMap &keys) {
        if (reporter)
            reporter(keys);
    };

    // At least one second is needed, which also keeps the start of the 300 ms tail window below
    // from being negative.
    if (n < kSampleRate) {
        report(orderedRecord({
            {QStringLiteral("sampleCount"), n},
            {QStringLiteral("status"), QStringLiteral("too_short")},
        }));
        throw AudioFormatError(QStringLiteral("Recording is too short (%1, samples=%2)").arg(where).arg(n));
    }

    // The window opens 100 ms before the expected sweep and closes 300 ms after it. With a 700 ms
    // delay and a 5000 ms sweep it covers frames 28800 to 288000, cut to the recording's length.
    const qint64 start = std::min(n, (qint64(startDelayMs) - 100) * kSampleRate / 1000);
    const qint64 end = std::min(n, (qint64(durationMs) + startDelayMs + 300) * kSampleRate / 1000);
    if (start >= end) {
        report(orderedRecord({
            {QStringLiteral("sampleCount"), n},
            {QStringLiteral("measurementStartFrame"), start},
            {QStringLiteral("measurementEndFrame"), end},
            {QStringLiteral("status"), QStringLiteral("too_short")},
        }));
        throw AudioFormatError(
            QStringLiteral("Recording does not contain the measurement window (%1, samples=%2)").arg(where).arg(n));
    }

    // The part before the window is measured separately, so a start-up thump shows in the report
    // without counting towards the clipping or peak verdict.
    double startupPeak = 0.0;
    qint64 startupClipped = 0;
    for (qint64 i = 0; i < start; ++i) {
        const double a = std::fabs(samples[std::size_t(i)]);
        startupPeak = std::max(startupPeak, a);
        startupClipped += a >= 0.995 ? 1 : 0;
    }
    double peak = 0.0;
    qint64 clipped = 0;
    for (qint64 i = start; i < end; ++i) {
        const double a = std::fabs(samples[std::size_t(i)]);
        peak = std::max(peak, a);
        clipped += a >= 0.995 ? 1 : 0;
    }
    // These figures go into the report; the ratio below uses the noise after the sweep.
    const NoiseFloorEstimate preSweep = estimateNoiseFloor(samples, 0, start);

    // The last 14400 frames, 300 ms, serve as the noise window.
    const qint64 noiseStart = n - 14400;
    const qint64 sweepEnd = std::min(n, (qint64(durationMs) + startDelayMs) * kSampleRate / 1000);
    // The window must lie behind the sweep and near the end of the requested silence. With a 5000
    // ms sweep, 700 ms delay and 500 ms silence it may start at frame 295200 at the earliest, so
    // 309600 frames are needed. For silences under 50 ms, sweepEnd is the bound.
    const qint64 minimumNoiseStart = std::min(n,
        std::max(sweepEnd, (qint64(durationMs) + startDelayMs + tailSilenceMs - 50) * kSampleRate / 1000));
    if (noiseStart < minimumNoiseStart) {
        report(orderedRecord({
            {QStringLiteral("sampleCount"), n},
            {QStringLiteral("sweepStartDelayMs"), startDelayMs},
            {QStringLiteral("sweepTailSilenceMs"), tailSilenceMs},
            {QStringLiteral("sweepEndFrame"), sweepEnd},
            {QStringLiteral("noiseWindowStartFrame"), noiseStart},
            {QStringLiteral("noiseWindowEndFrame"), n},
            {QStringLiteral("minimumNoiseStartFrame"), minimumNoiseStart},
            {QStringLiteral("status"), QStringLiteral("tail_too_short")},
        }));
        throw AudioFormatError(
            QStringLiteral("Recording does not contain enough post-sweep silence (%1, samples=%2)").arg(where).arg(n));
    }
    checkCancelled();

    const NoiseFloorEstimate noise = estimateNoiseFloor(samples, noiseStart, n);
    // The loudest block stands for the signal, so quiet stretches of the sweep do not pull the
    // ratio down.
    double signalRms = 0.0;
    for (qint64 block = start; block + kNoiseBlockFrames <= end; block += kNoiseBlockFrames)
        signalRms = std::max(signalRms, blockRms(samples, block));
    // The floor of 1e-7 avoids dividing by zero when the tail is digital silence. A signal four
    // times the noise gives about 12.04 dB, just over the limit of 12.
    const double snr = std::log(signalRms / std::max(noise.medianRms, 1e-7)) * 20.0 / kLn10;

    const qint64 measurementCount = end - start;
    const double clippedRatio = double(clipped) / double(measurementCount);
    QString status;
    // The first matching verdict wins, so a recording that is both clipped and noisy is called
    // clipping. Up to one clipped sample in a thousand is tolerated: of 259200 samples 259 may
    // clip, 260 may not. A ratio that is not finite ends as too_noisy.
    if (peak < 0.004)
        status = QStringLiteral("too_quiet");
    else if (clipped > measurementCount / 1000)
        status = QStringLiteral("clipping");
    else if (std::isfinite(snr) && snr >= 12.0)
        status = QStringLiteral("valid");
    else
        status = QStringLiteral("too_noisy");
    const bool valid = status == QLatin1String("valid");
    // Silences everything before the window so start-up noise does not reach later steps. It has
    // to come after the pre-sweep noise estimate, which reads those same samples.
    if (valid)
        std::fill(samples.begin(), samples.begin() + start, 0.0);

    report(orderedRecord({
        {QStringLiteral("sampleCount"), n},
        {QStringLiteral("startupPeak"), startupPeak},
        {QStringLiteral("startupClippedSamples"), startupClipped},
        {QStringLiteral("sweepStartDelayMs"), startDelayMs},
        {QStringLiteral("sweepTailSilenceMs"), tailSilenceMs},
        {QStringLiteral("sweepEndFrame"), sweepEnd},
        {QStringLiteral("preSweepNoiseWindowStartFrame"), 0},
        {QStringLiteral("preSweepNoiseWindowEndFrame"), start},
        {QStringLiteral("preSweepNoiseRms"), preSweep.medianRms},
        {QStringLiteral("preSweepNoiseBlockRms"), toVariantList(preSweep.blockRms)},
        {QStringLiteral("preSweepNoiseBlockMinimumRms"), preSweep.minimumRms},
        {QStringLiteral("preSweepNoiseBlockMaximumRms"), preSweep.maximumRms},
        {QStringLiteral("noiseWindowStartFrame"), noiseStart},
        {QStringLiteral("noiseWindowEndFrame"), n},
        {QStringLiteral("noiseWindowSource"), QStringLiteral("post_sweep_tail")},
        {QStringLiteral("noiseEstimator"), QStringLiteral("tail_median_50ms_blocks")},
        {QStringLiteral("noiseBlockFrames"), kNoiseBlockFrames},
        {QStringLiteral("noiseBlockRms"), toVariantList(noise.blockRms)},
        {QStringLiteral("noiseBlockMinimumRms"), noise.minimumRms},
        {QStringLiteral("noiseBlockMaximumRms"), noise.maximumRms},
        {QStringLiteral("sanitizedStartupFrames"), valid ? start : 0},
        {QStringLiteral("measurementStartFrame"), start},
        {QStringLiteral("measurementEndFrame"), end},
        {QStringLiteral("measurementSampleCount"), measurementCount},
        {QStringLiteral("peak"), peak},
        {QStringLiteral("clippedSamples"), clipped},
        {QStringLiteral("clippedRatio"), clippedRatio},
        {QStringLiteral("noiseRms"), noise.medianRms},
        {QStringLiteral("signalRms"), signalRms},
        {QStringLiteral("snrDb"), snr},
        {QStringLiteral("status"), status},
    }));

    if (status == QLatin1String("too_quiet"))
        throw AudioFormatError(QStringLiteral("Measurement signal is too quiet (%1, peak=%2)")
                .arg(where, QString::number(peak, 'f', 6)));
    if (status == QLatin1String("clipping"))
        throw AudioFormatError(QStringLiteral("Measurement signal is clipping (%1, peak=%2, clipped=%3/%4, ratio=%5)")
                .arg(where, QString::number(peak, 'f', 6), QString::number(clipped),
                    QString::number(measurementCount), QString::number(clippedRatio, 'f', 6)));
    if (status == QLatin1String("too_noisy"))
        throw AudioFormatError(QStringLiteral("Measurement signal-to-noise ratio is too low (%1, snrDb=%2)")
                .arg(where, QString::number(snr, 'f', 2)));
    // A valid ratio is at least 12 already, so in practice the upper bound acts: a near-silent
    // tail could otherwise give values up to about 140 dB.
    return std::clamp(snr, 0.0, 120.0);
}

// Checks a channel's recordings in order and returns the lowest ratio, so the weakest recording
// stands for the channel. The first failure throws and leaves the rest unchecked. Both timing
// lists must have an entry per recording, since they are indexed unchecked; no recordings at all
// gives infinity.
double validateCaptureQuality(const QVariantMap &input, const QString &channel, std::vector<Samples> &recordings,
    const std::vector<int> &startDelays, const std::vector<int> &tailSilences, int durationMs)
{
    double lowest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        checkCancelled();
        const int index = int(i);
        // Puts channel, index and position ahead of the report's own keys, an order
        // OrderedVariantMap preserves. The lambda refers to locals of this loop, so it must not be
        // kept beyond the checkQuality call.
        const QualityReporter reporter = [&](const OrderedVariantMap &report) {
            OrderedVariantMap details;
            details.insert(QStringLiteral("channel"), channel);
            details.insert(QStringLiteral("index"), index);
            details.insert(QStringLiteral("position"), index + 1);
            for (const auto &[key, value] : report.entries())
                details.insert(key, value);
            emitProgress(input, QStringLiteral("capture_quality_analyzed"), details);
        };
        lowest = std::min(lowest,
            checkQuality(recordings[i], durationMs, index, channel, reporter, startDelays[i], tailSilences[i]));
    }
    return lowest;
}

} // namespace room_correction_detail
