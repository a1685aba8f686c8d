#include "data/services/scan_sync_ids.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

namespace {

QString newTimeAndRandomId()
{
    // The system generator is the cryptographically secure one; the device only needs uniqueness,
    // but a guessable id would let another client impersonate this one's pending commands.
    const quint32 random = QRandomGenerator::system()->generate();
    const qint64 micros = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
    return QString::number(micros) + QLatin1Char('-') + QString::number(random);
}

} // namespace

QString ScanSyncIds::_scanSyncClientId(PreferencesUtils &prefs)
{
    const QString key = QString::fromLatin1(PreferenceKeys::scanSyncV2ClientId);
    const std::optional<QString> stored = prefs.getString(key);
    if (stored && !stored->trimmed().isEmpty())
        return *stored;
    const QString created = newTimeAndRandomId();
    prefs.setString(key, created);
    return created;
}

QString ScanSyncIds::_scanSyncClientId()
{
    return _scanSyncClientId(PreferencesUtils::instance());
}

QString ScanSyncIds::_newScanCommandId()
{
    return newTimeAndRandomId();
}
