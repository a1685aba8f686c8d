#include "providers/sound_processing_provider.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/services/sound_processing_client.h"
#include "data/services/sound_processing_api_unsupported_exception.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroSignal>

#include <nlohmann/json.hpp>

#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

// A request that throws (the link dropped, the answer did not parse) counts as no answer, as one
// the device refused does: the callers show both the same way.
QCoro::Task<std::optional<Json>> answerOrNothing(QCoro::Task<std::optional<Json>> request)
{
    try {
        co_return co_await std::move(request);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

SoundProcessingProvider::SoundProcessingProvider(SoundProcessingClient &api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

SoundProcessingProvider::~SoundProcessingProvider() = default;

void SoundProcessingProvider::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

std::optional<RoomCorrectionProfileSummary> SoundProcessingProvider::activeRoomProfile() const
{
    for (const RoomCorrectionProfileSummary &p : m_profiles) {
        if (p.profileId == m_state.roomCorrectionProfileId)
            return p;
    }
    return std::nullopt;
}

std::optional<RoomCorrectionProfileSummary> SoundProcessingProvider::oldestRoomProfile() const
{
    if (m_profiles.isEmpty())
        return std::nullopt;
    const RoomCorrectionProfileSummary *choice = &m_profiles.first();
    for (qsizetype i = 1; i < m_profiles.size(); ++i) {
        const RoomCorrectionProfileSummary &next = m_profiles.at(i);
        if (choice->createdAt && (!next.createdAt || *next.createdAt < *choice->createdAt))
            choice = &next;
    }
    return *choice;
}

void SoundProcessingProvider::_replaceState(const Json &data)
{
    SoundProcessingState next = SoundProcessingState::fromJson(data);
    if (m_report && m_report->profileId != next.roomCorrectionProfileId)
        m_report.reset();
    m_state = std::move(next);
    if (const auto profiles = data.find("profiles"); profiles != data.end() && profiles->is_array()) {
        QList<RoomCorrectionProfileSummary> list;
        for (const Json &element : *profiles) {
            if (element.is_object())
                list.append(RoomCorrectionProfileSummary::fromJson(element));
        }
        m_profiles = std::move(list);
    }
    const auto available = data.find("candidateAvailable");
    const auto candidate = data.find("candidate");
    if (available != data.end() && available->is_boolean() && available->get<bool>() && candidate != data.end()
        && candidate->is_object())
        m_candidate = RoomCorrectionCandidateSummary::fromJson(*candidate);
    else
        m_candidate.reset();
    if (const auto max = data.find("maxProfiles"); max != data.end() && max->is_number()) {
        const double whole = std::trunc(max->get<double>());
        if (whole > 0 && whole <= 1e6)
            m_maxProfiles = int(whole);
    }
}

bool SoundProcessingProvider::_accept(const std::optional<Json> &data)
{
    if (!data) {
        notify();
        return false;
    }
    _replaceState(*data);
    notify();
    return true;
}

// Steps shared by the status read and the entry check: the reply is adopted only when no
// tone-equaliser write was pending at the start and none was requested meanwhile.
QCoro::Task<std::optional<Json>> SoundProcessingProvider::_readStatus(bool probe, bool *adopted)
{
    const qint64 generation = m_stateGeneration;
    const bool writePending = m_pendingToneEqWrites > 0;
    notify();
    QPointer<SoundProcessingProvider> self(this);
    std::optional<Json> data = co_await m_api.getSoundProcessingStatus(probe);
    if (!self)
        co_return std::nullopt;
    *adopted = false;
    if (data && !writePending && m_stateGeneration == generation) {
        _replaceState(*data);
        *adopted = true;
    }
    co_return data;
}

QCoro::Task<bool> SoundProcessingProvider::refresh()
{
    QPointer<SoundProcessingProvider> self(this);
    bool adopted = false;
    const std::optional<Json> data = co_await answerOrNothing(_readStatus(false, &adopted));
    if (!self)
        co_return false;
    notify();
    co_return data.has_value();
}

QCoro::Task<SoundProcessingEntryAvailability> SoundProcessingProvider::checkEntryAvailability()
{
    QPointer<SoundProcessingProvider> self(this);
    bool adopted = false;
    SoundProcessingEntryAvailability outcome = SoundProcessingEntryAvailability::queryFailed;
    try {
        const std::optional<Json> data = co_await _readStatus(true, &adopted);
        outcome = data ? SoundProcessingEntryAvailability::available : SoundProcessingEntryAvailability::queryFailed;
    } catch (const SoundProcessingApiUnsupportedException &) {
        outcome = SoundProcessingEntryAvailability::unsupported;
    } catch (...) {
        outcome = SoundProcessingEntryAvailability::queryFailed;
    }
    if (self)
        notify();
    co_return outcome;
}

QCoro::Task<bool> SoundProcessingProvider::setToneEq(QList<int> bands, bool enabled)
{
    ++m_stateGeneration;
    ++m_pendingToneEqWrites;
    const quint64 ticket = m_nextToneEqTicket++;
    QPointer<SoundProcessingProvider> self(this);
    while (self && m_servingToneEqTicket != ticket)
        co_await qCoro(this, &SoundProcessingProvider::_toneEqTurnAdvanced);
    if (!self)
        co_return false;
    std::exception_ptr failure;
    bool result = false;
    try {
        const std::optional<Json> data = co_await m_api.updateToneEq(bands, enabled);
        if (self)
            result = _accept(data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    --m_pendingToneEqWrites;
    ++m_servingToneEqTicket;
    Q_EMIT _toneEqTurnAdvanced();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<bool> SoundProcessingProvider::_acceptAnswer(QCoro::Task<std::optional<Json>> request)
{
    QPointer<SoundProcessingProvider> self(this);
    const std::optional<Json> data = co_await std::move(request);
    co_return self ? _accept(data) : false;
}

QCoro::Task<bool> SoundProcessingProvider::_acceptThenReadReport(QCoro::Task<std::optional<Json>> request)
{
    if (!co_await _acceptAnswer(std::move(request)))
        co_return false;
    co_await refreshRoomCorrectionReport();
    co_return true;
}

QCoro::Task<bool> SoundProcessingProvider::setRoomCorrectionEnabled(bool enabled)
{
    return _acceptAnswer(m_api.setRoomCorrectionEnabled(enabled));
}

QCoro::Task<bool> SoundProcessingProvider::refreshRoomProfiles()
{
    return _acceptAnswer(answerOrNothing(m_api.getRoomCorrectionProfiles()));
}

QCoro::Task<bool> SoundProcessingProvider::selectRoomProfile(QString profileId)
{
    return _acceptThenReadReport(answerOrNothing(m_api.selectRoomCorrectionProfile(profileId)));
}

QCoro::Task<bool> SoundProcessingProvider::renameRoomProfile(QString name, QString profileId)
{
    return _acceptAnswer(answerOrNothing(m_api.renameRoomCorrectionProfile(profileId, name)));
}

QCoro::Task<bool> SoundProcessingProvider::deleteRoomProfile(QString profileId)
{
    if (!co_await _acceptAnswer(answerOrNothing(m_api.deleteRoomCorrectionProfile(profileId))))
        co_return false;
    if (m_state.roomCorrectionProfileId.isEmpty())
        m_report.reset();
    co_return true;
}

QCoro::Task<bool> SoundProcessingProvider::refreshRoomCorrectionReport()
{
    const QString activeId = m_state.roomCorrectionProfileId;
    if (activeId.isEmpty()) {
        m_report.reset();
        notify();
        co_return true;
    }
    QPointer<SoundProcessingProvider> self(this);
    const std::optional<Json> data = co_await answerOrNothing(m_api.getRoomCorrectionReport());
    if (!self)
        co_return false;
    std::optional<RoomCorrectionReport> read;
    if (data && data->is_object()) {
        const auto available = data->find("available");
        const auto report = data->find("report");
        if (available != data->end() && available->is_boolean() && available->get<bool>() && report != data->end()
            && report->is_object()) {
            try {
                RoomCorrectionReport r = RoomCorrectionReport::fromJson(*report);
                if (r.profileId == m_state.roomCorrectionProfileId && r.curves.isValid())
                    read = std::move(r);
            } catch (const std::exception &error) {
                LogUtils::w(QStringLiteral("Room-correction report unreadable: ") + errorText(error));
            }
        }
    }
    m_report = std::move(read);
    notify();
    co_return m_report.has_value();
}

QCoro::Task<bool> SoundProcessingProvider::stageCandidate(QList<double> leftTaps, QList<double> rightTaps, int sampleRate,
                                                          int preampMillibels, QString profileId, QString profileName, Json report)
{
    QPointer<SoundProcessingProvider> self(this);
    const std::optional<Json> data = co_await answerOrNothing(
        m_api.stageRoomCorrectionCandidate(profileId, profileName, sampleRate, preampMillibels, leftTaps, rightTaps, report));
    if (!self)
        co_return false;
    if (data) {
        _replaceState(*data);
        if (m_candidate && m_candidate->profile.profileId == profileId && report.is_object()) {
            try {
                RoomCorrectionReport r = RoomCorrectionReport::fromJson(report);
                if (r.profileId == profileId && r.curves.isValid()) {
                    m_report = std::move(r);
                    notify();
                    co_return true;
                }
            } catch (const std::exception &) {
            }
        }
    }
    notify();
    co_return false;
}

QCoro::Task<bool> SoundProcessingProvider::commitCandidate(QString mode, QString name)
{
    return _acceptThenReadReport(answerOrNothing(m_api.commitRoomCorrectionCandidate(mode, name)));
}

QCoro::Task<bool> SoundProcessingProvider::commitCandidateReplacingOldestWhenFull(QString name)
{
    if (m_profiles.size() < m_maxProfiles)
        co_return co_await commitCandidate(QStringLiteral("new"), name);
    const std::optional<RoomCorrectionProfileSummary> oldest = oldestRoomProfile();
    if (!oldest) {
        notify();
        co_return false;
    }
    QString replaced = m_candidate ? m_candidate->previousProfileId.trimmed() : QString();
    if (replaced.isEmpty())
        replaced = m_state.roomCorrectionProfileId;
    if (oldest->profileId == replaced)
        co_return co_await commitCandidate(QStringLiteral("replace"), name);
    QPointer<SoundProcessingProvider> self(this);
    if (!co_await deleteRoomProfile(oldest->profileId) || !self)
        co_return false;
    if (co_await commitCandidate(QStringLiteral("new"), name))
        co_return true;
    if (!self)
        co_return false;
    // The oldest profile is already gone: try once more while the candidate is still staged.
    LogUtils::w(QStringLiteral("Room profile commit failed after deleting the oldest profile ") + oldest->profileId
                + QStringLiteral("; retrying once"));
    co_return co_await commitCandidate(QStringLiteral("new"), name);
}

QCoro::Task<bool> SoundProcessingProvider::discardCandidate()
{
    return _acceptThenReadReport(answerOrNothing(m_api.discardRoomCorrectionCandidate()));
}

QCoro::Task<std::optional<Json>> SoundProcessingProvider::startMeasurement(QString channel)
{
    co_return co_await m_api.startRoomMeasurement(channel == QLatin1String("combined") ? QStringLiteral("both") : channel);
}

QCoro::Task<> SoundProcessingProvider::pauseMeasurement()
{
    co_await _acceptAnswer(m_api.pauseRoomMeasurement());
}

QCoro::Task<> SoundProcessingProvider::finishMeasurement(bool cancel)
{
    co_await _acceptAnswer(m_api.finishRoomMeasurement(cancel));
}

QCoro::Task<std::optional<Json>> SoundProcessingProvider::getMeasurementStatus()
{
    co_return co_await m_api.getRoomMeasurementStatus();
}

QCoro::Task<bool> SoundProcessingProvider::startMeasurementLevelPreview()
{
    co_return (co_await m_api.startRoomMeasurementLevelPreview()).has_value();
}

QCoro::Task<bool> SoundProcessingProvider::confirmMeasurementLevelPreview()
{
    co_return (co_await m_api.confirmRoomMeasurementLevelPreview()).has_value();
}

QCoro::Task<> SoundProcessingProvider::cancelMeasurementLevelPreview()
{
    co_await m_api.cancelRoomMeasurementLevelPreview();
}

void SoundProcessingProvider::clear()
{
    m_state = SoundProcessingState();
    m_report.reset();
    m_profiles.clear();
    m_candidate.reset();
    notify();
}
