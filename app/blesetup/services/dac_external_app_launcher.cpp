/*
 * Opens or probes a short list of addresses through a URL launcher and reports whether one of them
 * worked. The public coroutines choose the list and the mode, and _open does the work for all of
 * them. None of them awaits anything, so the launcher calls run synchronously inside the coroutine
 * body.
 */
#include "blesetup/services/dac_external_app_launcher.h"

#include "core/config/app_config.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/url_launcher_plugin.h"

#include <exception>

// The launcher is not owned: a pointer given here must stay valid as long as this object is used.
DacExternalAppLauncher::DacExternalAppLauncher(UrlLauncherPlugin *launcher)
    : m_launcher(launcher)
{
}

const DacExternalAppLauncher &DacExternalAppLauncher::instance()
{
    static const DacExternalAppLauncher launcher;
    return launcher;
}

UrlLauncherPlugin &DacExternalAppLauncher::launcher() const
{
    return m_launcher ? *m_launcher : PlatformPlugins::urlLauncher();
}

const QStringList &DacExternalAppLauncher::spotifyAddresses()
{
    static const QStringList addresses{QStringLiteral("spotify://"), QStringLiteral("spotify:")};
    return addresses;
}

const QStringList &DacExternalAppLauncher::tidalAddresses()
{
    static const QStringList addresses{QStringLiteral("tidal://"), QStringLiteral("tidal:")};
    return addresses;
}

bool DacExternalAppLauncher::_open(const QStringList &addresses, bool launch) const
{
    for (const QString &address : addresses) {
        try {
            if (launch ? launcher().launch(QUrl(address)) : launcher().canLaunch(QUrl(address)))
                return true;
        } catch (const std::exception &) {
            // A launcher error counts as this address not opening; the next one is tried.
        }
    }
    return false;
}

QCoro::Task<bool> DacExternalAppLauncher::openSpotify() const
{
    co_return _open(spotifyAddresses());
}

QCoro::Task<bool> DacExternalAppLauncher::isSpotifyInstalled() const
{
    co_return _open(spotifyAddresses(), false);
}

QCoro::Task<bool> DacExternalAppLauncher::openSpotifyStore() const
{
    const QUrl page(AppConfig::value(ConfigKeys::spotifyDownloadUrl));
    // Only a web page is opened from the setting.
    if (!page.isValid() || page.scheme() != QLatin1String("https"))
        co_return false;
    co_return _open({page.toString()});
}

QCoro::Task<bool> DacExternalAppLauncher::openTidal() const
{
    co_return _open(tidalAddresses());
}
