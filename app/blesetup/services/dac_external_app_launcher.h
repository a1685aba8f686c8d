#pragma once

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

class UrlLauncherPlugin;

// Opens the user's own streaming apps on this computer for a DAC owner: the Spotify and TIDAL
// apps by their schemes, or Spotify's download page (a setting). Every operation answers true when
// the system opened something; a missing app, a refusal or a launcher error all answer false.
class DacExternalAppLauncher {
public:
    // Null: the platform's URL launcher, looked up at each call.
    explicit DacExternalAppLauncher(UrlLauncherPlugin *launcher = nullptr);

    static const DacExternalAppLauncher &instance();

    QCoro::Task<bool> openSpotify() const;
    QCoro::Task<bool> isSpotifyInstalled() const;
    QCoro::Task<bool> openSpotifyStore() const;
    QCoro::Task<bool> openTidal() const;

    static const QStringList &spotifyAddresses();
    static const QStringList &tidalAddresses();

    // Each address in order until one opens (launch), or until one can be opened (not launch).
    bool _open(const QStringList &addresses, bool launch = true) const;

private:
    UrlLauncherPlugin &launcher() const;

    UrlLauncherPlugin *m_launcher;
};
