// Design, report, staging and saving of the room profile a measurement produced.
#include "screens/sound/room_measurement_wizard_state.h"

#include "core/utils/error_text.h"
#include "generated/l10n/app_localizations.h"
#include "screens/sound/room_measurement_name_prompt.h"
#include "kit/widgets/common/snack_bar.h"
#include "providers/sound_processing_provider.h"


#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// Converts a variant tree to JSON by calling itself on each nested value. The two list and map
// types tested before the switch are not among its cases, so without those tests they would end as
// plain strings.
Json toJson(const QVariant &value)
{
    // An invalid or null variant becomes JSON null; the default branch would have turned it into
    // an empty string.
    if (!value.isValid() || value.isNull())
        return nullptr;
    if (value.userType() == qMetaTypeId<OrderedVariantMap>()) {
        Json out = Json::object();
        // Entries are written in the map's own order, and ordered_json keeps insertion order, so
        // that order reaches the output.
        const OrderedVariantMap map = value.value<OrderedVariantMap>();
        for (const auto &[key, entry] : map.entries())
            out[key.toStdString()] = toJson(entry);
        return out;
    }
    if (value.userType() == qMetaTypeId<QList<double>>()) {
        Json out = Json::array();
        for (double d : value.value<QList<double>>())
            out.push_back(d);
        return out;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QVariantList: {
        Json out = Json::array();
        for (const QVariant &v : value.toList())
            out.push_back(toJson(v));
        return out;
    }
    // Unlike the ordered map above, a QVariantMap iterates by sorted key, so its output is in key
    // order.
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            out[it.key().toStdString()] = toJson(it.value());
        return out;
    }
    default: return value.toString().toStdString();
    }
}

// Accepts taps as a typed list or as a list of variants. Another type, such as the invalid variant
// of an absent value, throws, so a broken design result stops before it is staged.
QList<double> doublesOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QList<double>>())
        return value.value<QList<double>>();
    QList<double> out;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &v : value.toList())
            out.append(v.toDouble());
        return out;
    }
    throw StateError(QStringLiteral("room_correction_design_result_invalid: taps"));
}

QString twoDecimals(const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); }

} // namespace

// The prefix tells calibrated from uncalibrated profiles, and the rest is the time in upper-case
// base 36. An uncalibrated measurement at 1000000 µs gives LF3_LFLS. Uniqueness rests on the time
// alone, so equal times with the same prefix give equal ids.
QString RoomMeasurementWizardState::profileIdFor(qint64 epochMicros, bool calibrated)
{
    return (calibrated ? QStringLiteral("LF4_") : QStringLiteral("LF3_")) + QString::number(epochMicros, 36).toUpper();
}

// Writes three fraction digits, or six when the time has a part below a millisecond: 1500000 µs
// ends in 01.500Z, and 1500042 µs ends in 01.500042Z.
QString RoomMeasurementWizardState::createdAtUtcText(qint64 epochMicros)
{
    const qint64 ms = epochMicros / 1000;
    const int micros = int(epochMicros % 1000);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padding to three digits keeps the place value: 42 must be appended as 042, or .500042 would
    // read as .50042.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

// The fallback has millisecond resolution, so its last three digits are zero and createdAtUtcText
// then gives the short form. An injected clock can supply real microseconds.
qint64 RoomMeasurementWizardState::_wallMicros() const
{
    if (m_options.wallClockMicros)
        return m_options.wallClockMicros();
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

// Turns the stored captures into the flat key and value input of the design runner. The four lists
// of a side run in parallel: index 1 in each belongs to the second measured position.
QVariantMap RoomMeasurementWizardState::designInput() const
{
    QVariantMap input;
    const auto fill = [&input](const QString &side, const QList<RoomMeasurementCapture> &captures) {
        QVariantList pcms, rates, delays, tails;
        for (const RoomMeasurementCapture &c : captures) {
            pcms.append(c.pcm16());
            rates.append(c.sampleRate());
            delays.append(c.startDelayMs());
            tails.append(c.tailSilenceMs());
        }
        input.insert(side + QStringLiteral("Pcms"), pcms);
        input.insert(side + QStringLiteral("SampleRates"), rates);
        input.insert(side + QStringLiteral("SweepStartDelayMs"), delays);
        input.insert(side + QStringLiteral("SweepTailSilenceMs"), tails);
    };
    // The side name becomes the key prefix, as in leftPcms and leftSampleRates. In combined mode
    // both sides hold the same captures, so the right lists repeat the left ones.
    fill(QStringLiteral("left"), m_leftCaptures);
    fill(QStringLiteral("right"), m_rightCaptures);
    input.insert(QStringLiteral("durationMs"), m_options.durationMs);
    input.insert(QStringLiteral("channelMode"), channelMeasurementModeName(m_channelMode));
    if (m_calibration) {
        // The payload goes in last, and insert replaces an existing value, so a payload key equal
        // to one set above would win.
        const QVariantMap payload = m_calibration->dspPayload();
        for (auto it = payload.begin(); it != payload.end(); ++it)
            input.insert(it.key(), it.value());
    }
    return input;
}

// Builds the report stored with the candidate from design results and wizard state. The order of
// the assignments is the order of the fields in the output.
Json RoomMeasurementWizardState::_buildReportJson(const OrderedVariantMap &result, const QString &profileId, int tapCount) const
{
    Json r = Json::object();
    r["schemaVersion"] = 1;
    r["profileId"] = profileId.toStdString();
    r["algorithmVersion"] = toJson(result.value(QStringLiteral("algorithmVersion")));
    r["createdAtUtc"] = createdAtUtcText(_wallMicros()).toStdString();
    r["measurementPointCount"] = toJson(result.value(QStringLiteral("measurementPointCount")));
    r["channelMode"] = channelMeasurementModeName(m_channelMode).toStdString();
    // Without a selected input the type reads "unknown" and the name is empty, so both fields are
    // present either way.
    r["inputType"] = (m_selectedInput ? m_selectedInput->type : QStringLiteral("unknown")).toStdString();
    r["inputName"] = (m_selectedInput ? m_selectedInput->name : QString()).toStdString();
    r["inputCalibrated"] = m_calibration.has_value();
    // These three fields exist only when a calibration was used; a reader must check
    // inputCalibrated before expecting them.
    if (m_calibration) {
        r["calibrationSerial"] = m_calibration->calibrationSerial().toStdString();
        r["calibrationOrientation"] =
            m_calibration->orientation() == MicrophoneCalibrationOrientation::degrees90 ? "90_degree" : "0_degree";
        r["calibrationSensitivityDb"] = m_calibration->sensitivityDb();
    }
    for (const char *key : {"sampleRate", "leftSnrDb", "rightSnrDb", "correctionStartHz", "correctionEndHz",
                            "correctionFadeOutHz", "maximumOutputSampleRate"})
        r[key] = toJson(result.value(QString::fromLatin1(key)));
    r["tapCount"] = tapCount;
    for (const char *key : {"preampMillibels", "leftStablePeakCount", "rightStablePeakCount", "correctionStrength",
                            "leftCorrectionPeaks", "rightCorrectionPeaks", "curves"})
        r[key] = toJson(result.value(QString::fromLatin1(key)));
    return r;
}

// Runs the design once for a finished measurement. Leaving the measurementComplete stage before
// the first wait makes a second call return at once. Errors from _designAndApply are collected
// here and passed to _fail.
QCoro::Task<> RoomMeasurementWizardState::_generateReport()
{
    if (m_stage != MeasurementStage::measurementComplete)
        co_return;
    // The wizard can be destroyed during a wait. The QPointer then turns null, so it must be
    // tested before a member is touched again.
    QPointer<RoomMeasurementWizardState> self(this);
    const S &messages = S::of();
    m_generationTimedOut = false;
    _setMessage(std::nullopt);
    _setStage(MeasurementStage::processing, 0.9);
    // The wait hands control back to the event loop, so the processing stage can be painted before
    // the design starts.
    co_await m_clock->sleep(120ms);
    if (!self || !m_open)
        co_return;
    // C++ does not allow co_await inside a catch handler, so the error is kept here and _fail is
    // awaited after the block.
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        co_await _designAndApply(messages);
    } catch (const RoomCorrectionDesignCancelledException &) {
        // A cancelled design is not a failure: no message is set and the stage stays as it is.
        cancelled = true;
    } catch (const RoomCorrectionDesignTimeoutException &) {
        failure = std::current_exception();
        // Makes _retry repeat only the design on the captures already held, instead of restarting
        // the whole measurement.
        if (self)
            m_generationTimedOut = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (cancelled || !failure || !self)
        co_return;
    co_await _fail(failure);
}

// Repeats the design without new recordings. The stage must go back to measurementComplete first,
// because _generateReport refuses to run from another one.
QCoro::Task<> RoomMeasurementWizardState::_retryReportGeneration()
{
    if (isBusyMeasurementStage(m_stage) || m_designRunner->isRunning())
        co_return;
    _setMessage(std::nullopt);
    _setStage(MeasurementStage::measurementComplete, 0.84);
    co_await _generateReport();
}

// Designs the filter, checks the result, stages it with the provider as a candidate and copies the
// figures for the result page. A bad result or a refused candidate throws, which _generateReport
// turns into the failed stage.
QCoro::Task<> RoomMeasurementWizardState::_designAndApply(const S &messages)
{
    QPointer<RoomMeasurementWizardState> self(this);
    const QVariantMap input = designInput();
    const OrderedVariantMap result = co_await m_designRunner->run(input, [](const QString &phase, const OrderedVariantMap &details) {
        QStringList pairs;
        for (const auto &[key, value] : details.entries())
            pairs.append(key + QLatin1Char('=') + value.toString());
        qDebug().noquote() << "[RoomMeasurement] design phase=" + phase + QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
    });
    if (!self)
        co_return;
    const auto v = [&result](const char *key) { return result.value(QString::fromLatin1(key)); };
    // These keys are required before anything is staged. The other figures are not checked here.
    for (const char *key : {"leftTaps", "rightTaps", "sampleRate", "preampMillibels", "algorithmVersion"}) {
        if (!result.contains(QString::fromLatin1(key)))
            throw StateError(QStringLiteral("room_correction_design_result_invalid: ") + QString::fromLatin1(key));
    }
    qDebug().noquote() << QStringLiteral("[RoomMeasurement] FIR v%1 designed: points=%2 range=%3-%4Hz peaks=L%5/R%6 Lref=%7dB Rref=%8dB worstPeak=%9dB preamp=")
                              .arg(v("algorithmVersion").toString(), v("measurementPointCount").toString(),
                                   v("correctionStartHz").toString(), v("correctionEndHz").toString(),
                                   v("leftStablePeakCount").toString(), v("rightStablePeakCount").toString(),
                                   twoDecimals(v("leftReferenceGainDb")), twoDecimals(v("rightReferenceGainDb")),
                                   twoDecimals(v("worstPeakGainDb")))
            + v("preampMillibels").toString() + QStringLiteral("mb");
    const QList<double> leftTaps = doublesOf(v("leftTaps"));
    const QList<double> rightTaps = doublesOf(v("rightTaps"));
    const QString profileId = profileIdFor(_wallMicros(), m_calibration.has_value());
    // The suggested name counts on from the stored profiles: with two of them it is built with the
    // number 3.
    const QString defaultName = messages.roomProfileDefaultName(m_provider.profiles().size() + 1);
    const Json report = _buildReportJson(result, profileId, int(leftTaps.size()));
    // Keeps the provider reachable without going through this object, which may be destroyed while
    // the candidate is being staged.
    SoundProcessingProvider *provider = &m_provider;
    const bool accepted = co_await provider->stageCandidate(leftTaps, rightTaps, v("sampleRate").toInt(),
                                                           v("preampMillibels").toInt(), profileId, defaultName, report);
    if (!accepted) {
        // A refused staging can still leave a candidate behind; it is dropped before the error is
        // raised.
        if (provider->candidate())
            co_await provider->discardCandidate();
        // The text contains "profile_apply", which roomMeasurementFriendlyErrorKey maps to the
        // roomProfileApplyFailed message.
        throw StateError(QStringLiteral("profile_apply_failed"));
    }
    // If the object still exists, its flag is cleared as well, so that dispose does not ask for a
    // second discard.
    if (!self || !m_open) {
        // A candidate staged for a wizard that is gone is not left on the player.
        if (self)
            m_candidateStaged = false;
        co_await provider->discardCandidate();
        co_return;
    }
    // From here the wizard is responsible for the candidate: dispose and _restart discard it while
    // this flag is set.
    m_candidateStaged = true;
    m_leftSnrDb = v("leftSnrDb").toDouble();
    m_rightSnrDb = v("rightSnrDb").toDouble();
    m_correctionStartHz = v("correctionStartHz").toInt();
    m_correctionEndHz = v("correctionEndHz").toInt();
    m_leftStablePeakCount = v("leftStablePeakCount").toInt();
    m_rightStablePeakCount = v("rightStablePeakCount").toInt();
    m_report = provider->report();
    m_defaultProfileName = defaultName;
    // Comes last because it emits changed, and listeners should find the figures, report and name
    // already filled in.
    _setStage(MeasurementStage::complete, 1);
}

// An injected prompt replaces the dialog. An empty optional means that no name was given, and
// _saveCandidate then leaves the candidate staged and the wizard open.
QCoro::Task<std::optional<QString>> RoomMeasurementWizardState::_promptProfileName()
{
    if (m_options.namePrompt)
        co_return co_await m_options.namePrompt(m_defaultProfileName);
    co_return co_await promptRoomProfileName(m_options.host, m_defaultProfileName);
}

QCoro::Task<> RoomMeasurementWizardState::_saveCandidate()
{
    if (m_saving)
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    const std::optional<QString> name = co_await _promptProfileName();
    if (!self || !m_open || !name)
        co_return;
    // Blocks further save, discard and back actions until the provider has answered.
    m_saving = true;
    Q_EMIT changed();
    const bool ok = co_await m_provider.commitCandidateReplacingOldestWhenFull(*name);
    if (!self || !m_open)
        co_return;
    m_saving = false;
    if (ok) {
        // Must be cleared before closing, or dispose would discard the candidate that has just
        // been committed.
        m_candidateStaged = false;
        _close(true);
        co_return;
    }
    // After a failed commit the candidate stays staged and m_saving is off again, so the user can
    // save again or discard.
    Q_EMIT changed();
    _showSaveFailure();
}

// Shares the m_saving guard with _saveCandidate, so the two cannot run against the provider
// together. The wizard closes with false only once the discard has succeeded.
QCoro::Task<> RoomMeasurementWizardState::_discardCandidateAndClose()
{
    if (m_saving)
        co_return;
    QPointer<RoomMeasurementWizardState> self(this);
    m_saving = true;
    Q_EMIT changed();
    const bool ok = co_await m_provider.discardCandidate();
    if (!self || !m_open)
        co_return;
    m_saving = false;
    if (ok) {
        m_candidateStaged = false;
        _close(false);
        co_return;
    }
    Q_EMIT changed();
    _showSaveFailure();
}

// The snack bar needs a host widget; the signal goes out with or without one.
void RoomMeasurementWizardState::_showSaveFailure()
{
    if (m_options.host)
        SnackBar::show(m_options.host, S::of(m_options.host).soundProcessingSaveFailed());
    Q_EMIT saveFailureShown();
}
