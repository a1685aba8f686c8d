#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class PreferencesUtils;

// Which quality the player uses by default for a Kugou account: the one the user chose by hand,
// remembered per account, else the one the membership gives ("flac" for the paid tiers,
// "standard" otherwise).
class KugouVipQualityPolicy {
public:
    KugouVipQualityPolicy();
    // A policy over another store, for tests.
    explicit KugouVipQualityPolicy(PreferencesUtils &prefs);

    static QString automaticQualityForVipType(const QString &vipType);
    // "kugou_manual_quality_v2_" and the trimmed, lower-cased, percent-encoded user id; none for
    // a blank id, whose choice is neither stored nor read.
    static std::optional<QString> _manualQualityKey(const QString &userId);

    QCoro::Task<std::optional<QString>> loadManualQuality(QString userId) const;
    QCoro::Task<> saveManualQuality(QString qualityKey, QString userId) const;
    QCoro::Task<QString> resolveInitialQuality(QString userId, QString vipType) const;

private:
    PreferencesUtils *m_prefs;
};
