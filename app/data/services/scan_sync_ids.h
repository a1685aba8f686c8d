#pragma once

#include <QtCore/QString>

class PreferencesUtils;

// The identities the scan-sync command channel sends with every command: one client id per
// installation and a fresh id per command. Both have the form "<µs since epoch>-<random u32>".
class ScanSyncIds {
public:
    // Created on first use, then kept in the preferences for the life of the installation.
    // When the store cannot take the new id it is still returned, and the next call makes another.
    static QString _scanSyncClientId(PreferencesUtils &prefs);
    static QString _scanSyncClientId();
    static QString _newScanCommandId();
};
