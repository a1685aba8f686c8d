#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class PreferencesUtils;

enum class MobileSupportCooldownType { feedback, diagnosticLogs };
QString mobileSupportCooldownKeyText(MobileSupportCooldownType type);

struct MobileSupportCooldownState {
    std::optional<QDateTime> feedbackUntil;
    std::optional<QDateTime> diagnosticLogsUntil;
};

// Per device and kind of request, the UTC time until which the app must not send again.
// Kept in the preferences as milliseconds since the epoch, so a wait survives a restart.
class MobileSupportCooldownStore {
public:
    explicit MobileSupportCooldownStore(PreferencesUtils *preferences = nullptr, std::function<QDateTime()> clock = {});

    QCoro::Task<> save(QString deviceIdentifier, MobileSupportCooldownType type, QDateTime until);
    QCoro::Task<MobileSupportCooldownState> load(QString deviceIdentifier);

    // "mobile_support.cooldown.v1.<URL-safe Base64 of the trimmed identifier, no '='>.<kind>";
    // throws std::invalid_argument for an identifier that is empty after trimming.
    static QString _storageKey(const QString &deviceIdentifier, MobileSupportCooldownType type);
    std::optional<QDateTime> _readActiveUntil(const QString &deviceIdentifier, MobileSupportCooldownType type);

private:
    QDateTime now() const;
    PreferencesUtils &prefs() const;

    PreferencesUtils *m_preferences;
    std::function<QDateTime()> m_clock;
};
