/*
 * Turns app names reported by the device into display names and icon paths through two constant
 * tables, one for streaming apps and one for network drives. The public getters look up a row with
 * find and hand it, or nullptr for an unknown app, to _localizedDisplayName or iconOf, which
 * supply the fallbacks. An unknown app thus keeps its reported name and gets the default icon.
 * knownAppIcons walks both tables through the same iconOf, so its paths match those the getters
 * return.
 */
#include "core/utils/streaming_app_mapper.h"

#include <QStringList>

namespace {

struct AppEntry {
    const char *key;
    const char *icon; // a bare file name lies under the third-party folder
    const char *displayName;
    const char *displayNameEn; // nullptr: none
};

// The app names as the device reports them; lookups are exact.
constexpr AppEntry kStreamApps[] = {
    {"Apple Music", "app_icon_applemusic.png", "Apple Music", nullptr},
    {"Apple Classical", "app_icon_applemusicclassical.png", "Apple Classical", nullptr},
    {"Amazon music", "app_icon_amazon_music.png", "Amazon Music", nullptr},
    {"SoundCloud", "app_icon_soundcloud.png", "SoundCloud", nullptr},
    {"Deezer", "app_icon_deezer.png", "Deezer", nullptr},
    {"Qobuz", "app_icon_qobuz.png", "Qobuz", nullptr},
    {"Spotify", "app_icon_spotify.png", "Spotify", nullptr},
    {"Tidal", "app_icon_tidal.png", "Tidal", nullptr},
    {"KKBOX", "app_icon_kkbox.png", "KKBOX", nullptr},
    {"Sony Hi-Res", "app_icon_sonyhires_tv.png", "Sony Hi-Res", nullptr},
    {"Presto Music", "app_icon_prestomusic.png", "PrestoMusic", nullptr},
    {"Yandex Music", "app_icon_yandex_music.svg", "Yandex Music", nullptr},
    {"QQ音乐HD", "assets/images/icon_music_qq.png", "QQ音乐HD", "QQ Music HD"},
    {"网易云音乐", "app_icon_wangyicloud.png", "网易云音乐", "NetEase Cloud Music"},
    {"酷狗音乐", "app_icon_kugou.png", "酷狗音乐", "Kugou Music"},
    {"酷狗HIFI", "assets/images/svg/app_icon_kugou_hifi.svg", "KUGOU HiFi", "KUGOU HiFi"},
    {"酷我音乐", "app_icon_kuwomusic.png", "酷我音乐", "Kuwo Music"},
    {"华为音乐", "app_icon_huawei_music.png", "华为音乐", "Huawei Music"},
    {"喜马拉雅", "app_icon_ximalaya.png", "喜马拉雅", "Ximalaya"},
    {"汽水音乐", "app_icon_sodamusic.png", "汽水音乐", "Soda Music"},
    {"小宇宙", "app_icon_podcastmusic.png", "小宇宙", "Xiaoyuzhou"},
    {"FooBar2000", "assets/images/icon_music_foobar.png", "FooBar2000", nullptr},
    {"VIPER HIFI", "app_icon_viperhifi.png", "VIPER HIFI", nullptr},
};

// Kept apart from the streaming table because each getter searches just one of them: a name listed
// only here is unknown to getStreamAppIcon.
constexpr AppEntry kNetfileApps[] = {
    {"百度网盘", "app_icon_baidunetdisk.png", "百度网盘", "Baidu Netdisk"},
    {"阿里云盘", "app_icon_alicloud.png", "阿里云盘", "Aliyun Drive"},
    {"夸克网盘", "app_icon_quarknetdisk.png", "夸克网盘", "Quark Cloud Drive"},
    {"115网盘", "app_icon_115tv.png", "115网盘", "115 Cloud"},
    {"OneDrive", "app_icon_onedrive.png", "OneDrive", nullptr},
    {"Mega", "app_icon_mega.png", "Mega", nullptr},
    {"Synology Drive", "app_icon_synologydrive.png", "Synology Drive", nullptr},
    {"Q-dock", "app_icon_qdock.png", "Q-dock", nullptr},
    {"WebDAV", "app_icon_webdav.svg", "WebDAV", nullptr},
    {"Google Drive", "app_icon_googledrive.png", "Google Drive", nullptr},
};

// Scans the table from the top with a case-sensitive comparison, so "Amazon music" finds its row
// and "Amazon Music" does not. The pointer leads into a constant table and stays valid; nullptr
// means no row.
template <size_t N>
const AppEntry *find(const AppEntry (&table)[N], const QString &name)
{
    for (const AppEntry &e : table)
        if (name == QString::fromUtf8(e.key))
            return &e;
    return nullptr;
}

QString text(const char *t)
{
    return t ? QString::fromUtf8(t) : QString();
}

// A language code starting with "zh" prefers displayName, any other prefers displayNameEn, and
// each falls back to the other. With "de", "酷狗音乐" gives "Kugou Music", while "Spotify", which has
// no English entry, gives its displayName.
QString _localizedDisplayName(const AppEntry *entry, const QString &appName, const QString &languageCode)
{
    if (!entry)
        return appName;
    const QString zh = text(entry->displayName);
    const QString en = text(entry->displayNameEn);
    QString result = languageCode.startsWith(QLatin1String("zh")) ? (zh.isEmpty() ? en : zh) : (en.isEmpty() ? zh : en);
    return result.isEmpty() ? appName : result;
}

QString iconOf(const AppEntry *entry)
{
    if (!entry || !entry->icon)
        return StreamingAppMapper::kDefaultIcon;
    const QString icon = QString::fromUtf8(entry->icon);
    // "app_icon_tidal.png" becomes "assets/images/third_party/app_icon_tidal.png"; an entry that
    // already starts with "assets/" is used unchanged.
    return icon.startsWith(QLatin1String("assets/")) ? icon : QStringLiteral("assets/images/third_party/") + icon;
}

} // namespace

QString StreamingAppMapper::getStreamAppDisplayName(const QString &appName, const QString &languageCode)
{
    return _localizedDisplayName(find(kStreamApps, appName), appName, languageCode);
}

QString StreamingAppMapper::getNetfileAppDisplayName(const QString &appName, const QString &languageCode)
{
    return _localizedDisplayName(find(kNetfileApps, appName), appName, languageCode);
}

QString StreamingAppMapper::getStreamAppIcon(const QString &appName)
{
    return iconOf(find(kStreamApps, appName));
}

QString StreamingAppMapper::getNetfileAppIcon(const QString &appName)
{
    return iconOf(find(kNetfileApps, appName));
}

const QStringList &StreamingAppMapper::knownAppIcons()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList icons = [] {
        QStringList out;
        for (const AppEntry &e : kStreamApps)
            out.append(iconOf(&e));
        for (const AppEntry &e : kNetfileApps)
            out.append(iconOf(&e));
        // Apple Music's own logo, which the app lists show in place of its table icon.
        out.append(QStringLiteral("assets/images/icon_apple_discover_logo.png"));
        // Keeps the first occurrence of a repeated path, so the table order survives.
        out.removeDuplicates();
        return out;
    }();
    return icons;
}

// Exact match against a list of its own; these names have no rows in the tables above, so the name
// and icon getters treat them as unknown.
bool StreamingAppMapper::isKnownVideoApp(const QString &appName)
{
    static const QStringList video{QStringLiteral("芒果TV"), QStringLiteral("腾讯视频"), QStringLiteral("哔哩哔哩"),
                                   QStringLiteral("爱奇艺"), QStringLiteral("优酷")};
    return video.contains(appName);
}
