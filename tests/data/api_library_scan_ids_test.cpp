/*
 * Checks how the scan ids are made: the client id is created on first use and then kept in the
 * preferences, while each command id is new, and both kinds are held to one form by hasIdForm.
 */
#include "data/services/scan_sync_ids.h"

#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Microseconds since the epoch, a hyphen, an unsigned 32-bit number; decimal, no leading zeros.
bool hasIdForm(const QString &id)
{
    // One digit plus at least 15 more makes 16 or more. The second part is either a lone 0 or
    // starts with a non-zero digit, so "07" fails.
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]{15,})-(0|[1-9][0-9]*)$"));
    const QRegularExpressionMatch match = form.match(id);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // The pattern does not limit the length, so ok catches a number too large for 64 bits before
    // the 32-bit bound is applied.
    const qulonglong random = match.captured(2).toULongLong(&ok);
    const qint64 micros = match.captured(1).toLongLong();
    const qint64 nowMicros = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The time may differ from now by less than 60 seconds either way. An overflowing first part
    // converts to 0 and fails here.
    return ok && random <= 4294967295ULL && qAbs(nowMicros - micros) < 60LL * 1000 * 1000;
}

} // namespace

class ApiLibraryScanIdsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void clientIdIsCreatedOnceAndSurvivesReopening()
    {
        const QString ini = m_dir.filePath(QStringLiteral("client.ini"));
        const QString key = QString::fromLatin1(PreferenceKeys::scanSyncV2ClientId);
        QString first;
        {
            // The inner scope destroys this object before the file is opened again, so the second
            // read has to get the id from storage.
            PreferencesUtils prefs(ini);
            QVERIFY(!prefs.contains(key));
            first = ScanSyncIds::_scanSyncClientId(prefs);
            QVERIFY2(hasIdForm(first), qPrintable(first));
            QCOMPARE(prefs.getString(key, QString()), first);
            QCOMPARE(ScanSyncIds::_scanSyncClientId(prefs), first);
        }
        PreferencesUtils reopened(ini);
        QCOMPARE(ScanSyncIds::_scanSyncClientId(reopened), first);
    }

    void storedClientIdIsKeptWhateverItsForm()
    {
        PreferencesUtils prefs(m_dir.filePath(QStringLiteral("kept.ini")));
        // This value does not have the generated form, yet it must come back unchanged.
        prefs.setString(QString::fromLatin1(PreferenceKeys::scanSyncV2ClientId), QStringLiteral("older-client"));
        QCOMPARE(ScanSyncIds::_scanSyncClientId(prefs), QStringLiteral("older-client"));
    }

    void commandIdsAreFreshEachTime()
    {
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString id = ScanSyncIds::_newScanCommandId();
            QVERIFY2(hasIdForm(id), qPrintable(id));
            seen.insert(id);
        }
        // A repeated id would collapse in the set and leave fewer than 50.
        QCOMPARE(seen.size(), 50);
    }
};

VH_TEST_CLASS(ApiLibraryScanIdsTest)
#include "api_library_scan_ids_test.moc"
