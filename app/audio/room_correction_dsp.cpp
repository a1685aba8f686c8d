// The room-correction design pipeline: from the sweep recordings of one measurement to the filter
// pair, its preamp and the report figures.

#include "audio/room_correction_dsp.h"

#include "audio/audio_format_error.h"
#include "audio/room_correction_calibration.h"
#include "audio/room_correction_capture.h"
#include "audio/room_correction_deconvolution.h"
#include "audio/room_correction_dsp_internal.h"
#include "audio/room_correction_filter.h"

#include <algorithm>
#include <cmath>

namespace room_correction_detail {
namespace {

// Checks the sweep recordings of both channels, turns them into room impulse responses and designs
// one filter per channel, retrying with a weaker correction while the pair fails its runtime
// check. Data moves forward through local variables: recordings, then one shared sweep spectrum,
// then responses, then designs, and large buffers are released as soon as the next stage no longer
// needs them. The order is part of the contract, because the quality check also edits the
// recordings that deconvolution reads. Progress goes out between the steps and cannot stop them,
// while cancellation and bad input leave by exception. The two channel names below select the
// input and also prefix the keys of the report curves.
const QString kLeft = QStringLiteral("left");
const QString kRight = QStringLiteral("right");

QList<double> toList(const std::vector<double> &values)
{
    return QList<double>(values.begin(), values.end());
}

QVariantList peaksToList(const std::vector<CorrectionPeak> &peaks)
{
    QVariantList out;
    for (const auto &peak : peaks) {
        OrderedVariantMap entry;
        entry.insert(QStringLiteral("frequencyHz"), peak.frequencyHz);
        entry.insert(QStringLiteral("gainDb"), peak.gainDb);
        out.append(QVariant::fromValue(entry));
    }
    return out;
}

} // namespace

// The direct callback wins over the message port: once a callable one has run, the function
// returns, so a phase is not reported twice. A callback that throws lands in the catch below,
// which skips the port as well.
void emitProgress(const QVariantMap &input, const QString &phase, const OrderedVariantMap &details)
{
    // A sink that fails never fails the design.
    try {
        const QVariant callback = input.value(QLatin1String(room_correction_keys::localProgressCallback));
        if (callback.canConvert<RoomCorrectionProgressCallback>()) {
            const auto routine = callback.value<RoomCorrectionProgressCallback>();
            if (routine) {
                routine(phase, details);
                return;
            }
        }
        const QVariant port = input.value(QLatin1String(room_correction_keys::progressPort));
        if (port.canConvert<RoomCorrectionMessagePort>()) {
            const auto messagePort = port.value<RoomCorrectionMessagePort>();
            // A default-constructed port holds no routine, so this check avoids building a message
            // that nobody would receive.
            if (messagePort.isValid()) {
                messagePort.send(QVariantMap{{QStringLiteral("kind"), QStringLiteral("phase")},
                    {QStringLiteral("phase"), phase}, {QStringLiteral("details"), QVariant::fromValue(details)}});
            }
        }
    } catch (...) {
    }
}

OrderedVariantMap designRoomCorrectionFilter(const QVariantMap &input, const DesignHooks &hooks)
{
    const QVariant cancel = input.value(QLatin1String(room_correction_keys::cancelFlag));
    // Without a flag in the input, a fresh one that stays unset takes its place, so the later
    // cancellation checks need no special case.
    const RoomCorrectionCancelFlag flag = cancel.canConvert<RoomCorrectionCancelFlag>()
        ? cancel.value<RoomCorrectionCancelFlag>()
        : RoomCorrectionCancelFlag();
    // The scope keeps a pointer to the local flag. The flag is declared first and therefore
    // destroyed last, so the pointer stays valid for the whole life of the scope, also when an
    // exception unwinds the function.
    const CancelScope scope(&flag);

    // 1. The sweep's duration.
    const qint64 duration = requireInteger(input, QStringLiteral("durationMs"));
    // The range is tested on the 64-bit value, before the cast to int, so a huge number cannot
    // wrap into an acceptable one. Accepted are 1 to 600000 ms, which is ten minutes.
    if (duration <= 0 || duration > 600000)
        throw AudioFormatError(QStringLiteral("Design input key durationMs is out of range"));
    const int durationMs = int(duration);
    emitProgress(input, QStringLiteral("design_started"), orderedRecord({{QStringLiteral("durationMs"), durationMs}}));

    // 2. The microphone's calibration and with it the corrected band.
    const std::optional<CalibrationCurve> calibration = readCalibration(input);
    // Whether a calibration exists settles the band here, and further down also the reported
    // algorithm version and the inputCalibrated figure. The three have to stay in step.
    const CorrectionBand band = calibration ? kCalibratedBand : kUncalibratedBand;

    // 3. The recordings at 48 kHz.
    std::vector<Samples> left = readCaptures(input, kLeft);
    std::vector<Samples> right = readCaptures(input, kRight);
    // Each position needs a recording from both channels. From here on a single count, at least 1,
    // describes both lists and the timing lists read next.
    if (left.size() != right.size() || left.empty())
        throw AudioFormatError(QStringLiteral("Measurement position count does not match"));
    const int count = int(left.size());

    // 4. The sweep timing of every position.
    const std::vector<int> leftDelays = readSweepStartDelays(input, kLeft, count);
    const std::vector<int> rightDelays = readSweepStartDelays(input, kRight, count);
    const std::vector<int> leftTails = readSweepTailSilences(input, kLeft, count);
    const std::vector<int> rightTails = readSweepTailSilences(input, kRight, count);
    emitProgress(input, QStringLiteral("captures_decoded"),
        orderedRecord({{QStringLiteral("leftCount"), count}, {QStringLiteral("rightCount"), count}}));

    // 5. The quality of every recording; valid recordings have their start zeroed here.
    const double leftSnr = validateCaptureQuality(input, kLeft, left, leftDelays, leftTails, durationMs);
    const double rightSnr = validateCaptureQuality(input, kRight, right, rightDelays, rightTails, durationMs);
    emitProgress(input, QStringLiteral("quality_validated"),
        orderedRecord({{QStringLiteral("leftSnrDb"), leftSnr}, {QStringLiteral("rightSnrDb"), rightSnr}}));

    // 6. The reference sweep's spectrum, once for all recordings.
    std::size_t longest = 0;
    for (const auto &recording : left)
        longest = std::max(longest, recording.size());
    for (const auto &recording : right)
        longest = std::max(longest, recording.size());
    DeconvolutionKernel kernel;
    {
        // The inner block frees the sweep samples as soon as their spectrum exists, since
        // deconvolution needs only the spectrum.
        const Samples sweep = generateSweep(durationMs);
        kernel = buildDeconvolutionKernel(sweep, longest);
    }
    emitProgress(input, QStringLiteral("sweep_spectrum_ready"),
        orderedRecord({{QStringLiteral("fftSize"), qint64(kernel.fftSize)}}));
    checkCancelled();

    // 7. One room impulse response per recording; each recording is let go once it is done.
    auto responsesOf = [&](std::vector<Samples> &recordings, const QString &channel) {
        // Responses are appended in position order, so index i here is the same position as index
        // i in the recordings.
        std::vector<Samples> responses;
        for (int i = 0; i < count; ++i) {
            const OrderedVariantMap where = orderedRecord({{QStringLiteral("channel"), channel},
                {QStringLiteral("index"), i}, {QStringLiteral("count"), count}});
            emitProgress(input, QStringLiteral("deconvolution_started"), where);
            responses.push_back(deconvolve(recordings[std::size_t(i)], kernel));
            // Swapping with an empty temporary really gives the memory back, where clear() would
            // keep the capacity. Only one recording at a time is therefore held next to its
            // finished response, and the list keeps its size so the indices stay right.
            Samples().swap(recordings[std::size_t(i)]);
            emitProgress(input, QStringLiteral("deconvolution_completed"), where);
        }
        return responses;
    };
    const std::vector<Samples> leftResponses = responsesOf(left, kLeft);
    const std::vector<Samples> rightResponses = responsesOf(right, kRight);
    // Drops the sweep spectrum before the filter design, which works on the responses alone.
    kernel = DeconvolutionKernel();

    // 8. Up to three attempts, each weaker than the last, until the pair is safe at every rate.
    const auto validatePair = hooks.validatePair ? hooks.validatePair : validateRuntimePair;
    double strength = 1.0;
    FilterDesign leftDesign;
    FilterDesign rightDesign;
    RuntimeValidation validation;
    // The strengths are 1.0, 0.3 and about 0.09. A peak that calls for a 6 dB cut at full strength
    // gets 1.8 dB on the second attempt and 0.54 dB on the third. The designs, the validation and
    // the strength are declared outside the loop, so after the break they all belong to the
    // accepted attempt.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (attempt > 1)
            strength *= 0.3;
        checkCancelled();
        emitProgress(input, QStringLiteral("filter_design_started"),
            orderedRecord({{QStringLiteral("attempt"), attempt}, {QStringLiteral("correctionStrength"), strength}}));
        // Both channels are redesigned with the same strength even if only one caused the failure,
        // because the check judges them as a pair.
        leftDesign = designLowFrequencyMinimumPhase(leftResponses, band, calibration, strength);
        rightDesign = designLowFrequencyMinimumPhase(rightResponses, band, calibration, strength);
        validation = validatePair(leftDesign.taps, rightDesign.taps);
        emitProgress(input, QStringLiteral("filter_design_validated"),
            orderedRecord({{QStringLiteral("attempt"), attempt}, {QStringLiteral("safe"), validation.safe},
                {QStringLiteral("worstPeakDb"), validation.worstPeakDb}}));
        if (validation.safe)
            break;
    }

    // 9. No safe attempt.
    if (!validation.safe) {
        throw AudioFormatError(QStringLiteral("Generated correction exceeds safe gain limits: peak=%1, peakRate=%2, "
                                              "minimumReference=%3, minimumReferenceRate=%4, channelDelta=%5")
                .arg(QString::number(validation.worstPeakDb, 'f', 2), QString::number(validation.peakRate),
                    QString::number(validation.minimumReferenceDb, 'f', 2),
                    QString::number(validation.minimumReferenceRate),
                    QString::number(validation.channelDeltaDb, 'f', 2)));
    }

    // 10. The preamp and the result.
    const int preamp = preampMillibelsForPeak(validation.worstPeakDb);
    emitProgress(input, QStringLiteral("design_completed"),
        orderedRecord({{QStringLiteral("pointCount"), count}, {QStringLiteral("preampMillibels"), preamp}}));

    // The preamp is an integer in hundredths of a decibel, so -350 becomes -3.5 dB. The effective
    // figures below add it to the measured gains: a worst peak of 3.2 dB would then be reported as
    // -0.3 dB.
    const double preampDb = double(preamp) / 100.0;
    OrderedVariantMap result;
    result.insert(QStringLiteral("leftTaps"), QVariant::fromValue(toList(leftDesign.taps)));
    result.insert(QStringLiteral("rightTaps"), QVariant::fromValue(toList(rightDesign.taps)));
    result.insert(QStringLiteral("sampleRate"), kSampleRate);
    result.insert(QStringLiteral("preampMillibels"), preamp);
    result.insert(QStringLiteral("leftSnrDb"), leftSnr);
    result.insert(QStringLiteral("rightSnrDb"), rightSnr);
    result.insert(QStringLiteral("algorithmVersion"), calibration ? 4 : 3);
    result.insert(QStringLiteral("inputCalibrated"), calibration.has_value());
    result.insert(QStringLiteral("measurementPointCount"), count);
    result.insert(QStringLiteral("correctionStartHz"), int(std::round(band.startHz)));
    result.insert(QStringLiteral("correctionEndHz"), int(std::round(band.endHz)));
    result.insert(QStringLiteral("correctionFadeOutHz"), int(std::round(band.fadeOutHz)));
    result.insert(QStringLiteral("maximumOutputSampleRate"), 192000);
    result.insert(QStringLiteral("leftStablePeakCount"), leftDesign.stablePeakCount);
    result.insert(QStringLiteral("rightStablePeakCount"), rightDesign.stablePeakCount);
    result.insert(QStringLiteral("leftReferenceGainDb"), leftDesign.referenceGainDb);
    result.insert(QStringLiteral("rightReferenceGainDb"), rightDesign.referenceGainDb);
    result.insert(QStringLiteral("worstPeakGainDb"), validation.worstPeakDb);
    result.insert(QStringLiteral("effectiveWorstPeakGainDb"), validation.worstPeakDb + preampDb);
    result.insert(QStringLiteral("minimumEffectiveReferenceGainDb"), validation.minimumReferenceDb + preampDb);
    result.insert(QStringLiteral("maximumChannelReferenceDeltaDb"), validation.channelDeltaDb);
    // This is the strength of the attempt that passed, so a value below 1.0 tells the reader of
    // the report that the correction was weakened.
    result.insert(QStringLiteral("correctionStrength"), strength);
    result.insert(QStringLiteral("leftCorrectionPeaks"), peaksToList(leftDesign.peaks));
    result.insert(QStringLiteral("rightCorrectionPeaks"), peaksToList(rightDesign.peaks));

    OrderedVariantMap curves;
    // One frequency axis serves both channels. buildDisplayCurve derives its points from the point
    // index alone, so the left and right axes are identical.
    curves.insert(QStringLiteral("frequencyHz"), QVariant::fromValue(toList(leftDesign.curve.frequencyHz)));
    // The pairs hold pointers so that the designs with their taps and curves are not copied. The
    // prefix yields keys such as leftBeforeDb and rightBeforeDb.
    for (const auto &[prefix, design] : {std::pair<QString, const FilterDesign *>{kLeft, &leftDesign},
             std::pair<QString, const FilterDesign *>{kRight, &rightDesign}}) {
        curves.insert(prefix + QStringLiteral("BeforeDb"), QVariant::fromValue(toList(design->curve.beforeDb)));
        curves.insert(prefix + QStringLiteral("MinimumDb"), QVariant::fromValue(toList(design->curve.minimumDb)));
        curves.insert(prefix + QStringLiteral("MaximumDb"), QVariant::fromValue(toList(design->curve.maximumDb)));
        curves.insert(prefix + QStringLiteral("PredictedDb"), QVariant::fromValue(toList(design->curve.predictedDb)));
        curves.insert(prefix + QStringLiteral("CorrectionDb"), QVariant::fromValue(toList(design->curve.correctionDb)));
    }
    result.insert(QStringLiteral("curves"), QVariant::fromValue(curves));
    return result;
}

} // namespace room_correction_detail

OrderedVariantMap designRoomCorrectionFilter(const QVariantMap &input)
{
    // Empty hooks select the real runtime check.
    return room_correction_detail::designRoomCorrectionFilter(input, {});
}
