/*
 * Picks the quality a Kugou account starts with: a stored manual choice wins, and the membership
 * type decides when there is none. Loading and saving build the same per-account key, so a choice
 * is found again when the id comes in another case or with blanks around it. The store is held by
 * plain pointer, so it must outlive the policy and its running tasks.
 */
#include "kugoumusic/data/services/kugou_vip_quality_policy.h"

#include "core/utils/preferences_utils.h"

#include <QtCore/QUrl>

KugouVipQualityPolicy::KugouVipQualityPolicy()
    : m_prefs(&PreferencesUtils::instance())
{
}

KugouVipQualityPolicy::KugouVipQualityPolicy(PreferencesUtils &prefs)
    : m_prefs(&prefs)
{
}

QString KugouVipQualityPolicy::automaticQualityForVipType(const QString &vipType)
{
    // The list below is lower-case, so " SVIP " becomes "svip" and gives "flac", while "" matches
    // nothing and gives "standard".
    const QString type = vipType.trimmed().toLower();
    for (const char *paid : {"pro", "premium", "ultra", "vip", "svip"}) {
        if (type == QLatin1String(paid))
            return QStringLiteral("flac");
    }
    return QStringLiteral("standard");
}

std::optional<QString> KugouVipQualityPolicy::_manualQualityKey(const QString &userId)
{
    const QString id = userId.trimmed().toLower();
    if (id.isEmpty())
        return std::nullopt;
    // A URI component: everything but letters, digits and -_.!~*'() as UTF-8 %XX.
    const QByteArray encoded = QUrl::toPercentEncoding(id, QByteArrayLiteral("!~*'()"));
    return QStringLiteral("kugou_manual_quality_v2_") + QString::fromLatin1(encoded);
}

QCoro::Task<std::optional<QString>> KugouVipQualityPolicy::loadManualQuality(QString userId) const
{
    const std::optional<QString> key = _manualQualityKey(userId);
    if (!key)
        co_return std::nullopt;
    m_prefs->init();
    const std::optional<QString> stored = m_prefs->getString(*key);
    // A blank stored value counts as no choice, so the membership type still decides.
    if (!stored || stored->trimmed().isEmpty())
        co_return std::nullopt;
    co_return stored->trimmed();
}

QCoro::Task<> KugouVipQualityPolicy::saveManualQuality(QString qualityKey, QString userId) const
{
    const std::optional<QString> key = _manualQualityKey(userId);
    const QString quality = qualityKey.trimmed();
    // A blank quality leaves an earlier choice in place.
    if (!key || quality.isEmpty())
        co_return;
    m_prefs->init();
    m_prefs->setString(*key, quality);
}

QCoro::Task<QString> KugouVipQualityPolicy::resolveInitialQuality(QString userId, QString vipType) const
{
    const std::optional<QString> manual = co_await loadManualQuality(userId);
    co_return manual ? *manual : automaticQualityForVipType(vipType);
}
