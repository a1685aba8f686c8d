/*
 * Turns raw playback facts into what a music screen shows: source kinds and icons, audio figures
 * and quality labels, button states, play mode steps, layout sizes, lookup texts and match scores.
 * Source strings are first mapped to a type or package, and that picks icons and labels. Both song
 * models and app track info are flattened into TrackAudio, so the sample rate, DSD and badge rules
 * work on one shape. Layout is solved in one pass whose steps depend on their order. The code
 * keeps no state of its own beyond constant tables built on first use.
 */
#include "screens/music_screen/music_screen_rules.h"
#include "screens/music_screen/control_button_state.h"
#include "screens/music_screen/local_lookup_query.h"
#include "screens/music_screen/player_layout.h"

#include "core/utils/managed_music_source_policy.h"
#include "core/utils/mixed_playback_skip_control_policy.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cmath>

namespace MusicScreenRules {

namespace {

// Folds null into an empty string, so callers test for blank once instead of handling null and
// whitespace separately.
QString lower(const std::optional<QString> &t)
{
    return t.value_or(QString()).trimmed().toLower();
}

// Package names are stored in their exact case and matched that way. The icon column holds either
// a bare file name or a path with a folder, and _resolveThirdPartySourceIconPath tells the two
// apart.
const QList<std::pair<QString, QString>> &appIcons()
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("com.tencent.qqmusicpad"), QStringLiteral("app_icon_qqmusic.png")},
        {QStringLiteral("com.netease.cloudmusic.iot"), QStringLiteral("app_icon_wangyicloud.png")},
        {QStringLiteral("com.velmora.vlmcloudmusic"), QStringLiteral("app_icon_wangyicloud.png")},
        {QStringLiteral("com.velmora.kugouhifi"), QStringLiteral("svg/app_icon_kugou_hifi.svg")},
        {QStringLiteral("com.apple.android.music"), QStringLiteral("app_icon_applemusic.png")},
        {QStringLiteral("com.velmora.vlmapplemusic"), QStringLiteral("icon_apple_discover_logo.png")},
        {QStringLiteral("com.hiresmusic.tv"), QStringLiteral("app_icon_sonyhires_tv.png")},
        {QStringLiteral("cn.kuwo.kwmusiccar"), QStringLiteral("app_icon_kuwomusic.png")},
        {QStringLiteral("com.kugou.playerHD"), QStringLiteral("app_icon_kugou.png")},
        {QStringLiteral("com.petal.music"), QStringLiteral("app_icon_huawei_music.png")},
        {QStringLiteral("com.ximalaya.ting.android.car"), QStringLiteral("app_icon_ximalaya.png")},
        {QStringLiteral("com.luna.music"), QStringLiteral("app_icon_sodamusic.png")},
        {QStringLiteral("app.podcast.cosmos"), QStringLiteral("app_icon_podcastmusic.png")},
        {QStringLiteral("com.apple.android.music.classical"), QStringLiteral("app_icon_applemusicclassical.png")},
        {QStringLiteral("com.qobuz.music"), QStringLiteral("app_icon_qobuz.png")},
        {QStringLiteral("com.spotify.music"), QStringLiteral("app_icon_spotify.png")},
        {QStringLiteral("com.aspiro.tidal"), QStringLiteral("app_icon_tidal.png")},
        {QStringLiteral("com.prestomusic.app"), QStringLiteral("app_icon_prestomusic.png")},
        {QStringLiteral("com.foobar2000.foobar2000"), QStringLiteral("app_icon_foobar2000.png")},
    };
    return table;
}

// Case-sensitive substring search, so the text has to be lowercased before the call and the words
// given in lower case.
bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (text.contains(QLatin1String(w)))
            return true;
    return false;
}

QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// ---- Sources.

MusicSourceType _resolveMusicSourceFromString(const std::optional<QString> &text)
{
    // A missing source counts as local playback, the same answer as for text that no rule below
    // recognises.
    if (!text)
        return MusicSourceType::local;
    // The lookup runs on the text as given, before lowercasing, because keys such as
    // com.kugou.playerHD contain capitals.
    if (appIconFor(*text))
        return MusicSourceType::thirdParty;
    const QString l = text->toLower();
    // These three exact package names must be tested before the prefix words further down. Each
    // contains "com." and would otherwise be classed as thirdParty.
    if (l == QLatin1String("com.velmora.vlmcd"))
        return MusicSourceType::cd;
    if (l == QLatin1String("com.velmora.vlmplayer"))
        return MusicSourceType::local;
    if (l == QLatin1String("com.velmora.alist"))
        return MusicSourceType::qdock;
    // Catches app packages that have no entry in the icon table. The words may sit anywhere in the
    // text, so this is a loose test and not a true prefix check.
    if (containsAny(l, {"com.", "org.", "cn.", "app.", "net."}))
        return MusicSourceType::thirdParty;
    if (l == QLatin1String("cd"))
        return MusicSourceType::cd;
    if (l == QLatin1String("dlna"))
        return MusicSourceType::dlna;
    if (l == QLatin1String("airplay"))
        return MusicSourceType::airplay;
    if (l == QLatin1String("baidu_netdisk") || l == QLatin1String("baidu"))
        return MusicSourceType::baiduNetdisk;
    if (l == QLatin1String("webdav"))
        return MusicSourceType::webdav;
    if (l == QLatin1String("qdock") || l == QLatin1String("q-dock") || l == QLatin1String("q_dock"))
        return MusicSourceType::qdock;
    return MusicSourceType::local;
}

// Stricter than _resolveMusicSourceFromString: no trimming, no case folding and just three names.
// "CD" or " cd" therefore resolves to local here.
MusicSourceType _resolveCurrentMusicSource(const std::optional<QString> &input)
{
    const QString v = input.value_or(QString());
    if (v == QLatin1String("cd"))
        return MusicSourceType::cd;
    if (v == QLatin1String("dlna"))
        return MusicSourceType::dlna;
    if (v == QLatin1String("airplay"))
        return MusicSourceType::airplay;
    return MusicSourceType::local;
}

QString _resolvePlaylistSourceFromValue(const std::optional<QString> &value)
{
    const QString v = lower(value);
    if (v.isEmpty())
        return QString();
    if (v == QLatin1String(kCloudMusicPackage) || v == QLatin1String("com.netease.cloudmusic.iot")
        || v.startsWith(QLatin1String("external_com.velmora.vlmcloudmusic:")))
        return QLatin1String(kCloudMusicPackage);
    if (v == QLatin1String(kKugouHifiPackage) || v.startsWith(QLatin1String("external_com.velmora.kugouhifi:"))
        || v.startsWith(QLatin1String("kugouhifi://")))
        return QLatin1String(kKugouHifiPackage);
    if (v == QLatin1String(kAppleMusicPackage) || v == QLatin1String("apple_music")
        || v == QLatin1String("com.apple.android.music") || v == QLatin1String("com.apple.android.music.classical")
        || v.startsWith(QLatin1String("external_com.velmora.vlmapplemusic:"))
        || v.startsWith(QLatin1String("applemusic:song:")) || v.startsWith(QLatin1String("applemusic://song/")))
        return QLatin1String(kAppleMusicPackage);
    return QString();
}

QString _resolveMusicModelSource(const MusicModel &song)
{
    // The order sets the priority: the declared platform wins over the platform URL, and the path
    // is the last resort. A value that maps to nothing is skipped and does not end the search.
    for (const QString &v : {song.sourcePlatform(), song.platformURL(), song.path()}) {
        const QString r = _resolvePlaylistSourceFromValue(v);
        if (!r.isEmpty())
            return r;
    }
    return QString();
}

bool _looksLikeRemoteAudioUrl(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://"));
}

bool _looksLikeLocalAudioFilePath(const QString &text)
{
    // The extension must be followed by the end of the text or by # or ?, so "a.flac?x=1" matches
    // while "a.flac.bak" does not. The pattern looks at the extension alone, so a remote URL
    // ending in .mp3 matches as well; _looksLikeRemoteAudioUrl makes that distinction.
    static const QRegularExpression re(
        QStringLiteral("\\.(flac|wav|ape|mp3|m4a|aac|ogg|opus|wma|alac|aiff?|dsf|dff|cue|iso)(?:$|[#?])"),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed().toLower();
    return !t.isEmpty() && re.match(t).hasMatch();
}

// Chooses between the source that claims to be active and the one actually reported. Both are
// trimmed, with null kept distinct from empty.
std::optional<QString> _resolveActiveSourceForDisplay(const std::optional<QString> &activeIn,
                                                      const std::optional<QString> &actualIn)
{
    const std::optional<QString> active = activeIn ? std::optional<QString>(activeIn->trimmed()) : std::nullopt;
    const std::optional<QString> actual = actualIn ? std::optional<QString>(actualIn->trimmed()) : std::nullopt;
    // The active app wins only while the actual source is absent, blank or resolves to local,
    // which carries less information. With active "com.spotify.music" and actual "local" the app
    // is shown, but with actual "dlna" the result is "dlna".
    if (active && !active->isEmpty() && _resolveMusicSourceFromString(active) == MusicSourceType::thirdParty
        && (!actual || actual->isEmpty() || _resolveMusicSourceFromString(actual) == MusicSourceType::local))
        return active;
    if (actual)
        return actual;
    return active;
}

// Returns the raw table entry, which is not yet a usable asset path; sourceIconAsset completes it.
// No value means the package is unknown, and _resolveMusicSourceFromString relies on that as a
// membership test.
std::optional<QString> appIconFor(const QString &package)
{
    for (const auto &[name, icon] : appIcons())
        if (name == package)
            return icon;
    return std::nullopt;
}

int appIconTableSize()
{
    return int(appIcons().size());
}

QString sourceIconPath(MusicSourceType type)
{
    switch (type) {
    case MusicSourceType::webdav: return QStringLiteral("assets/images/third_party/app_icon_webdav.svg");
    case MusicSourceType::qdock: return QStringLiteral("assets/images/third_party/app_icon_qdock.png");
    case MusicSourceType::dlna: return QStringLiteral("assets/images/icon_source_dlna.png");
    case MusicSourceType::cd: return QStringLiteral("assets/images/icon_source_cd.png");
    case MusicSourceType::airplay: return QStringLiteral("assets/images/icon_source_airplay.png");
    // These types have no icon of their own here and share the local one. With no default label,
    // compilers that check enum switches can point out a newly added type.
    case MusicSourceType::local:
    case MusicSourceType::baiduNetdisk:
    case MusicSourceType::thirdParty: break;
    }
    return QStringLiteral("assets/images/icon_source_local.png");
}

// Accepts three forms. A full "assets/" path is kept, "svg/app_icon_kugou_hifi.svg" becomes
// "assets/images/svg/app_icon_kugou_hifi.svg", and a bare file name goes under third_party.
QString _resolveThirdPartySourceIconPath(const QString &name)
{
    if (name.startsWith(QLatin1String("assets/")))
        return name;
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("assets/images/") + name;
    return QStringLiteral("assets/images/third_party/") + name;
}

QString sourceIconAsset(MusicSourceType type, const std::optional<QString> &package)
{
    // A thirdParty source with no package, or with one outside the table, falls through to
    // sourceIconPath and so gets the local icon.
    if (type == MusicSourceType::thirdParty && package)
        if (const std::optional<QString> icon = appIconFor(*package))
            return _resolveThirdPartySourceIconPath(*icon);
    return sourceIconPath(type);
}

// ---- Audio figures and quality.

TrackAudio TrackAudio::of(const MusicModel &song)
{
    TrackAudio t;
    t.format = song.format().value_or(QString());
    if (song.sampleRate())
        t.sampleRate = double(*song.sampleRate());
    t.bitDepth = song.bitDepth().value_or(0);
    t.channels = song.channels().value_or(0);
    return t;
}

TrackAudio TrackAudio::of(const ThirdPartyMusicInfo &info)
{
    TrackAudio t;
    // Marks the rate as already being in kHz, so _getSampleRateKhz returns it without scaling.
    // Both this flag and the rate must be filled from the same source.
    t.appTrack = true;
    t.format = info.format.value_or(QString());
    t.sampleRate = info.sampleRateKhz;
    t.bitDepth = info.bitDepth.value_or(0);
    t.channels = info.channels.value_or(0);
    t.qualityLabel = info.qualityLabel.value_or(QString());
    t.kugouHifi = info.isKugouHifi();
    t.audition = info.isKugouAudition();
    t.appleMusic = info.isAppleMusic();
    return t;
}

QString qualityIconAsset(QualityIcon icon)
{
    switch (icon) {
    case QualityIcon::master: return QStringLiteral("assets/images/icon_master.png");
    case QualityIcon::lossless: return QStringLiteral("assets/images/icon_lossless.png");
    case QualityIcon::standard: break;
    }
    return QStringLiteral("assets/images/icon_standard.png");
}

// Gives one unit to all rate rules below. App rates pass through unchanged, while song rates from
// 10000 up are read as Hz: 44100 becomes 44.1 and 96 stays 96. Zero or a negative rate counts as
// unknown.
std::optional<double> _getSampleRateKhz(const TrackAudio &track)
{
    if (!track.sampleRate || *track.sampleRate <= 0)
        return std::nullopt;
    if (track.appTrack)
        return *track.sampleRate;
    const double v = *track.sampleRate;
    return v >= 10000 ? v / 1000.0 : v;
}

// Names the DSD grade from the rate first and from the format second. The bands surround the
// standard rates 2822.4, 5644.8, 11289.6 and 22579.2 kHz, leaving room for rounded figures.
std::optional<QString> _getDsdFormatString(std::optional<double> khz, const QString &format)
{
    if (!khz || *khz <= 0)
        return std::nullopt;
    const double k = *khz;
    if (k >= 2800 && k <= 2900)
        return QStringLiteral("DSD64");
    if (k >= 5600 && k <= 5700)
        return QStringLiteral("DSD128");
    if (k >= 11200 && k <= 11300)
        return QStringLiteral("DSD256");
    if (k >= 22500 && k <= 22600)
        return QStringLiteral("DSD512");
    // A DSD-like format whose rate lies outside the bands is still DSD and gets the lowest grade.
    // At 176.4 kHz with format "dsf" the result is DSD64. With no rate the function has already
    // returned, so the format alone never makes a track DSD.
    if (containsAny(format.toLower(), {"dsd", "dff", "dsf"}))
        return QStringLiteral("DSD64");
    return std::nullopt;
}

bool isDsd(const TrackAudio &track)
{
    return _getDsdFormatString(_getSampleRateKhz(track), track.format).has_value();
}

std::optional<QString> _sampleRateQualityBadgeLabelForKhz(std::optional<double> khz)
{
    if (!khz || *khz <= 0)
        return std::nullopt;
    if (*khz >= 192)
        return QStringLiteral("超母带");
    if (*khz >= 96)
        return QStringLiteral("母带");
    if (*khz >= 44.1)
        return QStringLiteral("无损");
    return std::nullopt;
}

std::optional<QString> _genericPcmOutputQualityBadgeLabelForKhz(std::optional<double> khz)
{
    // The same tiers without the top one: a generic output from 192 kHz up is still the master tier.
    if (khz && *khz >= 192)
        return QStringLiteral("母带");
    return _sampleRateQualityBadgeLabelForKhz(khz);
}

// Makes spelling variants comparable: " Hi-Res " becomes "hi_res". Keys in the tables and lists
// that are checked against this result must therefore use lower case and underscores.
QString formatKey(const QString &text)
{
    return text.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Rejects values that are really addresses or paths, since a provider's format field is shown to
// the user as text. A single slash, question mark or ampersand is enough to reject.
bool _isNonDisplayableThirdPartyFormat(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v.isEmpty() || v == QLatin1String("unknown") || v.startsWith(QLatin1String("http://"))
           || v.startsWith(QLatin1String("https://")) || containsAny(v, {"://", "/", "?", "&"});
}

// Three outcomes: a known key gives its display name, an address or plain source name gives
// nothing, and other text is shown trimmed but otherwise as it came. Thus "tape-192kHz" gives 超母带,
// "netease" gives nothing and "OGG" stays "OGG".
std::optional<QString> _thirdPartyFormatDisplayName(const QString &value)
{
    if (_isNonDisplayableThirdPartyFormat(value))
        return std::nullopt;
    const QString k = formatKey(value);
    static const QList<std::pair<QStringList, QString>> table{
        {{QStringLiteral("pcm")}, QStringLiteral("PCM")},
        {{QStringLiteral("hires"), QStringLiteral("hi_res"), QStringLiteral("hires2"), QStringLiteral("hi_res2")}, QStringLiteral("Hi-Res")},
        {{QStringLiteral("dsd"), QStringLiteral("super")}, QStringLiteral("DSD")},
        {{QStringLiteral("flac")}, QStringLiteral("FLAC")},
        {{QStringLiteral("alac")}, QStringLiteral("ALAC")},
        {{QStringLiteral("aac")}, QStringLiteral("AAC")},
        {{QStringLiteral("mp3")}, QStringLiteral("MP3")},
        {{QStringLiteral("wav")}, QStringLiteral("WAV")},
        {{QStringLiteral("lossless")}, QStringLiteral("无损")},
        {{QStringLiteral("exhigh")}, QStringLiteral("高品质")},
        {{QStringLiteral("standard")}, QStringLiteral("标准")},
        {{QStringLiteral("jymaster"), QStringLiteral("master"), QStringLiteral("tape_192khz"), QStringLiteral("super_master"),
          QStringLiteral("超清母带"), QStringLiteral("超母带")}, QStringLiteral("超母带")},
        {{QStringLiteral("tape_96khz"), QStringLiteral("母带"), QStringLiteral("jyeffect")}, QStringLiteral("母带")},
        {{QStringLiteral("dolby_atmos"), QStringLiteral("atmos")}, QStringLiteral("杜比全景声")},
        {{QStringLiteral("spatial_audio"), QStringLiteral("spatial")}, QStringLiteral("空间音频")},
    };
    // Keys match as a whole, not as substrings, so "super" (DSD) and "super_master" (超母带) do not
    // collide and the row order does not matter.
    for (const auto &[keys, shown] : table)
        if (keys.contains(k))
            return shown;
    // These values name a service or a delivery method and say nothing about quality, so they are
    // dropped before the fallback that would print them.
    static const QStringList none{QStringLiteral("stream"), QStringLiteral("apple_music"), QStringLiteral("netease"),
                                  QStringLiteral("cloud_music"), QStringLiteral("unknown")};
    if (none.contains(k))
        return std::nullopt;
    return value.trimmed();
}

// Unlike _thirdPartyFormatDisplayName, this accepts a closed list of containers and hides
// everything else. ".flac" gives "FLAC", while a quality word such as "lossless" gives nothing.
std::optional<QString> _thirdPartyContainerFormatDisplayName(const QString &value)
{
    QString k = formatKey(value);
    if (k.isEmpty() || k == QLatin1String("unknown"))
        return std::nullopt;
    if (k.startsWith(QLatin1Char('.')))
        k = k.mid(1);
    static const QStringList known{QStringLiteral("flac"), QStringLiteral("alac"), QStringLiteral("aac"),
                                   QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("m4a"),
                                   QStringLiteral("ape"),  QStringLiteral("dsf"),  QStringLiteral("dff")};
    if (known.contains(k))
        return k.toUpper();
    return std::nullopt;
}

std::optional<QString> _thirdPartyFormatValueDisplayName(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v.toLower() == QLatin1String("unknown"))
        return std::nullopt;
    return _thirdPartyFormatDisplayName(v);
}

namespace {
// App tracks carry quality in either the format or a separate label, so both are joined for the
// word search. Other tracks have no label and use the format alone.
QString qualityWords(const TrackAudio &t)
{
    return (t.appTrack ? t.format + QLatin1Char(' ') + t.qualityLabel : t.format).toLower();
}
} // namespace

QualityIcon _getQualityIcon(const TrackAudio &track)
{
    const QString words = qualityWords(track);
    // Quality words outrank the measured rate, so a track marked "master" keeps the master icon
    // even at 48 kHz.
    if (containsAny(words, {"master", "hires", "hi-res", "jymaster", "jyeffect"}))
        return QualityIcon::master;
    // Once a rate is known it decides alone, and the format words below are not consulted: FLAC at
    // 32 kHz is standard, while FLAC with no rate is lossless. DSD counts as master. The master
    // limit is 192, so 96 kHz shows the lossless icon although its text badge is 母带.
    if (const std::optional<double> khz = _getSampleRateKhz(track)) {
        if (isDsd(track) || *khz >= 192)
            return QualityIcon::master;
        return *khz >= 44.1 ? QualityIcon::lossless : QualityIcon::standard;
    }
    return containsAny(words, {"lossless", "无损", "flac", "alac"}) ? QualityIcon::lossless : QualityIcon::standard;
}

bool _isHighlightQuality(const TrackAudio &track)
{
    const std::optional<double> khz = _getSampleRateKhz(track);
    if (khz && *khz >= 44.1)
        return true;
    // Without a usable rate, quality words count for app tracks only. A song from the library that
    // lacks a rate is not highlighted, whatever its format says.
    return track.appTrack
           && containsAny(qualityWords(track), {"master", "hires", "hi-res", "lossless", "无损", "jymaster", "jyeffect"});
}

// Joins the known figures with single spaces, which badgesOf can split again. 44.1, 16 and 2 give
// "44.1kHz 16bit 2ch", and a DSD grade takes the place of the rate. Unknown figures are skipped,
// so the result may be empty.
QString _buildAudioInfoText(const TrackAudio &track)
{
    QStringList parts;
    if (const std::optional<double> khz = _getSampleRateKhz(track)) {
        const std::optional<QString> dsd = _getDsdFormatString(khz, track.format);
        parts << (dsd ? *dsd : oneDecimal(*khz) + QStringLiteral("kHz"));
    }
    if (track.bitDepth > 0)
        parts << QString::number(track.bitDepth) + QStringLiteral("bit");
    if (track.channels > 0)
        parts << QString::number(track.channels) + QStringLiteral("ch");
    return parts.join(QLatin1Char(' '));
}

QString _formatOutputSampleRate(int hz)
{
    if (hz < 1000)
        return QString::number(hz) + QStringLiteral("Hz");
    const double khz = hz / 1000.0;
    // Whole kilohertz values are printed without a decimal, using a small tolerance for floating
    // point: 48000 gives "48kHz" and 44100 gives "44.1kHz". Rates under 1000 stay in Hz.
    if (std::fabs(khz - std::round(khz)) < 1e-9)
        return QString::number(qint64(std::llround(khz))) + QStringLiteral("kHz");
    return oneDecimal(khz) + QStringLiteral("kHz");
}

QString _buildHardwareOutputAudioInfoText(int rate, int channels, int bits, const QString &formatIn)
{
    // The rate is the minimum needed to describe an output; without it the channel and bit figures
    // are dropped too.
    if (rate <= 0)
        return QString();
    const QString format = formatIn.trimmed().toUpper();
    QStringList parts;
    // Passing "DSD" as the format makes the helper fall back to DSD64 for rates outside its bands,
    // so a positive rate yields a grade here.
    if (format == QLatin1String("DSD"))
        parts << _getDsdFormatString(rate / 1000.0, QStringLiteral("DSD")).value_or(QString());
    else
        parts << _formatOutputSampleRate(rate);
    if (channels > 0)
        parts << QString::number(channels) + QStringLiteral("CH");
    if (bits > 0 && format != QLatin1String("DSD"))
        parts << QString::number(bits) + QStringLiteral("bit");
    // PCM is left unsaid as the ordinary case. 48000, 2, 24 and "PCM" give "48kHz 2CH 24bit", with
    // channels before bits, unlike _buildAudioInfoText.
    if (!format.isEmpty() && format != QLatin1String("PCM"))
        parts << format;
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// These two ports get a converted PCM description for DSD tracks. On other ports the DSD digital
// helpers return nothing and the track's own figures are used.
bool _isLimitedDigitalDsdOutput(const std::optional<QString> &port)
{
    const QString p = port.value_or(QString()).trimmed().toUpper();
    return p == QLatin1String("COAXIAL_FIBER") || p == QLatin1String("HDMI_AUDIO");
}

// digitalVolumeControl decides when it is set, and digitalFixedVolumeEnabled is read only in its
// absence. If the deciding flag is false, mode 1 overrides the stored mode. Otherwise the stored
// text is parsed, and text that is blank or not a number gives no mode.
std::optional<int> _effectiveDsdOutputMode(const DsdOutputSettings &s)
{
    const bool volumeControlOff = s.digitalVolumeControl ? !*s.digitalVolumeControl
                                                         : s.digitalFixedVolumeEnabled.has_value() && !*s.digitalFixedVolumeEnabled;
    if (volumeControlOff)
        return 1;
    bool ok = false;
    const int mode = s.dsdOutputMode.value_or(QString()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(mode) : std::nullopt;
}

std::optional<double> _getDsdDigitalOutputSampleRateKhz(const TrackAudio &track, const DsdOutputSettings &settings)
{
    if (!_isLimitedDigitalDsdOutput(settings.currentAudioOutput))
        return std::nullopt;
    const std::optional<QString> dsd = _getDsdFormatString(_getSampleRateKhz(track), track.format);
    if (!dsd)
        return std::nullopt;
    // Mode 2 with DSD64 gives 176.4, which is 2822.4 / 16, the PCM rate that carries DSD64 as DoP.
    // Higher grades, other modes and an unknown mode all give 192.
    return _effectiveDsdOutputMode(settings) == 2 && *dsd == QLatin1String("DSD64") ? 176.4 : 192.0;
}

std::optional<QString> _buildDsdDigitalOutputText(const TrackAudio &track, const DsdOutputSettings &settings)
{
    const std::optional<double> rate = _getDsdDigitalOutputSampleRateKhz(track, settings);
    if (!rate)
        return std::nullopt;
    // An unknown channel count is shown as stereo. The result is "176.4kHz 2CH" for DoP and
    // "192.0kHz 2CH 16bit" otherwise.
    const qint64 n = track.channels >= 1 ? track.channels : 2;
    const bool dop = std::fabs(*rate - 176.4) < 1e-9;
    return oneDecimal(*rate) + QStringLiteral("kHz ") + QString::number(n) + (dop ? QStringLiteral("CH") : QStringLiteral("CH 16bit"));
}

// Tries three descriptions in order: the converted DSD output, the track's own figures, then the
// hardware output. A track with even one known figure, such as a bit depth, keeps its own text, so
// hardware values appear only when the track tells nothing.
QString _buildOutputAwareAudioInfoText(const TrackAudio &track, const DsdOutputSettings &settings, int rate,
                                       int channels, int bits, const QString &format)
{
    if (const std::optional<QString> dsd = _buildDsdDigitalOutputText(track, settings))
        return *dsd;
    const QString text = _buildAudioInfoText(track);
    if (!text.isEmpty())
        return text;
    return _buildHardwareOutputAudioInfoText(rate, channels, bits, format);
}

std::optional<QString> _currentMusicFormatLabel(const TrackAudio &song, const DsdOutputSettings &settings,
                                                bool shouldUseRateLabel)
{
    // For DSD on a limited port the badge follows the converted output: 176.4 gives 母带 and 192
    // gives 超母带. This has to precede the DSD exclusion below.
    if (const std::optional<double> dsdRate = _getDsdDigitalOutputSampleRateKhz(song, settings))
        if (const std::optional<QString> label = _sampleRateQualityBadgeLabelForKhz(dsdRate))
            return label;
    // DSD is excluded because a rate like 2822.4 would be read as the top PCM tier. It falls
    // through to the format name instead.
    if (shouldUseRateLabel && !isDsd(song))
        if (const std::optional<QString> label = _sampleRateQualityBadgeLabelForKhz(_getSampleRateKhz(song)))
            return label;
    const QString format = song.format.trimmed();
    if (format.isEmpty())
        return std::nullopt;
    return _thirdPartyFormatDisplayName(format);
}

// The song's own source outranks the current player. A song known to come from the third service
// returns false even while a cloud or Apple player is current. That player, and then the format
// key, count only when the song's source is unknown.
bool _shouldUseSampleRateQualityBadge(const MusicModel &song, bool currentIsCloudOrAppleMusic)
{
    const QString src = _resolveMusicModelSource(song);
    if (src == QLatin1String(kCloudMusicPackage) || src == QLatin1String(kAppleMusicPackage))
        return true;
    if (!src.isEmpty())
        return false;
    if (currentIsCloudOrAppleMusic)
        return true;
    static const QStringList keys{QStringLiteral("standard"), QStringLiteral("exhigh"),  QStringLiteral("lossless"),
                                  QStringLiteral("hires"),    QStringLiteral("hi_res"),  QStringLiteral("hires2"),
                                  QStringLiteral("hi_res2"),  QStringLiteral("jyeffect"), QStringLiteral("apple_music")};
    return keys.contains(formatKey(song.format().value_or(QString())));
}

std::optional<QString> _thirdPartyProviderQualityLabel(const TrackAudio &info)
{
    const QString label = info.qualityLabel.trimmed();
    // An explicit label is used for every provider. If it has no display name, the label itself is
    // returned, so a label that is not blank ends the chain in _buildThirdPartyFormatLabel.
    if (!label.isEmpty())
        return _thirdPartyFormatDisplayName(label).value_or(label);
    if (!info.kugouHifi)
        return std::nullopt;
    // For this provider the format field may hold a quality word. Only these words count as
    // quality; a plain codec such as "flac" returns nothing, which lets the sample rate decide
    // next.
    static const QStringList keys{QStringLiteral("tape_192khz"), QStringLiteral("tape_96khz"), QStringLiteral("super_master"),
                                  QStringLiteral("超母带"),       QStringLiteral("母带"),       QStringLiteral("dsd"),
                                  QStringLiteral("super"),       QStringLiteral("hires"),      QStringLiteral("hi_res"),
                                  QStringLiteral("hires2"),      QStringLiteral("hi_res2"),    QStringLiteral("lossless"),
                                  QStringLiteral("无损")};
    const QString format = info.format.trimmed();
    if (!keys.contains(formatKey(format)))
        return std::nullopt;
    return _thirdPartyFormatDisplayName(format).value_or(format);
}

std::optional<QString> _thirdPartySampleRateQualityLabel(const TrackAudio &info)
{
    const QString k = formatKey(info.format);
    // Named grades beat the measured rate: "jyeffect" at 48 kHz gives 母带 where the rate alone
    // would give 无损. 超母带 can come only from the names here, since the generic rate tiers stop at
    // 母带.
    if (k == QLatin1String("jyeffect"))
        return QStringLiteral("母带");
    if (k == QLatin1String("jymaster") || k == QLatin1String("master"))
        return QStringLiteral("超母带");
    const std::optional<double> khz = _getSampleRateKhz(info);
    if (khz && !isDsd(info))
        return _genericPcmOutputQualityBadgeLabelForKhz(khz);
    return std::nullopt;
}

// The order runs from the most specific evidence to the weakest: provider label, named grade or
// rate, then the plain format value.
std::optional<QString> _buildThirdPartyFormatLabel(const TrackAudio &info)
{
    // An audition track returns here in every case, showing its container or nothing, so a preview
    // never gets a quality badge from the later steps.
    if (info.audition)
        return _thirdPartyContainerFormatDisplayName(info.format);
    if (const auto v = _thirdPartyProviderQualityLabel(info))
        return v;
    if (const auto v = _thirdPartySampleRateQualityLabel(info))
        return v;
    if (const auto v = _thirdPartyFormatValueDisplayName(info.format))
        return v;
    // Last resort when the format says nothing useful but a figure proves there is decoded audio.
    // Format "apple_music" with 16 bit and no rate ends here as PCM.
    if (info.appleMusic && ((info.sampleRate && *info.sampleRate > 0) || info.channels >= 1 || info.bitDepth >= 1))
        return QStringLiteral("PCM");
    return std::nullopt;
}

std::optional<QString> _hardwareOutputQualityBadgeLabel(int rate, const QString &format)
{
    // DSD output has no PCM tier, and its rate in Hz would otherwise reach the top one.
    if (rate <= 0 || format.trimmed().toUpper() == QLatin1String("DSD"))
        return std::nullopt;
    return _genericPcmOutputQualityBadgeLabelForKhz(rate / 1000.0);
}

std::optional<qint64> _musicBitRateKbps(const MusicModel &song)
{
    const std::optional<qint64> b = song.bitRate();
    if (!b || *b <= 0)
        return std::nullopt;
    // Values above 9999 are taken as bits per second and rounded: 320000 gives 320 and 1411200
    // gives 1411. Smaller values are taken as already being in kbps, so 9216 stays as it is.
    return *b > 9999 ? std::llround(*b / 1000.0) : *b;
}

// Splits a finished info line into one badge per word: "44.1kHz 16bit 2ch" gives three. Runs of
// whitespace produce no empty badges, and blank text gives an empty list.
QStringList badgesOf(const QString &text)
{
    return text.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// ---- Transport.

ControlEnablement enablementFor(const ControlButtonState &st)
{
    ControlEnablement e;
    // Opacity for play mode and queue looks at the track alone. These two can be enabled yet
    // dimmed at 0.3 when no track is loaded.
    const double a = st.hasTrack ? 1.0 : 0.3;
    const QString package = st.activePackage.value_or(QString());
    const QString keySource = st.metadataKeySource.value_or(QString());
    // The active package identifies the source when present, with the metadata key source standing
    // in when it is empty.
    const std::optional<ManagedMusicSource> source = ManagedMusicSourcePolicy::resolve(
        !package.isEmpty() ? package : keySource, QString(), keySource, st.songPath.value_or(QString()));
    e.kugouHifi = source == ManagedMusicSource::kugouHifi;
    e.cloudMusic = source == ManagedMusicSource::vlmCloudMusic;
    e.appleMusic = source == ManagedMusicSource::vlmAppleMusic;
    const bool managed = source.has_value();
    const bool controllable = st.hasTrack && !st.dlnaOrAirPlay;
    const double b = controllable ? 1.0 : 0.3;
    const bool appSource = keySource == QLatin1String(kCloudMusicPackage) || keySource == QLatin1String(kKugouHifiPackage)
                           || e.appleMusic;
    // A local source type is not enough: when the metadata key belongs to a managed app, the local
    // rules do not apply and the button depends on the managed check.
    const bool localOnly = st.isLocalSource && !appSource;
    // Reported capabilities fully replace the guess from the source kind. The fallback, local or
    // managed, applies only when none are reported; the queue follows the same pattern.
    e.playMode = st.hasV2Capabilities ? st.canChangePlayMode : (localOnly || managed);
    e.playModeOpacity = e.playMode ? a : 0.3;
    e.queue = st.hasV2Capabilities ? st.canBrowseQueue : (localOnly || managed);
    e.queueOpacity = e.queue ? a : 0.3;
    const QString skipPackage = !package.trimmed().isEmpty() ? package : keySource;
    e.previous = MixedPlaybackSkipControlPolicy::isSkipControlEnabled(controllable, st.hasV2Capabilities,
                                                                      st.mixedSkipQueue, st.canPrevious, skipPackage);
    e.next = MixedPlaybackSkipControlPolicy::isSkipControlEnabled(controllable, st.hasV2Capabilities, st.mixedSkipQueue,
                                                                  st.canNext, skipPackage);
    e.previousOpacity = e.previous ? b : 0.3;
    e.nextOpacity = e.next ? b : 0.3;
    // With capabilities, the flag checked is the one for the next action: canPause while playing
    // and canPlay while stopped. Without them, a controllable track is enough.
    e.playPause = controllable && (!st.hasV2Capabilities || (st.isPlaying ? st.canPause : st.canPlay));
    e.playPauseOpacity = e.playPause ? b : 0.3;
    return e;
}

// Steps through the supported modes in ascending order and wraps around. For {3, 1, 1} the list
// becomes {1, 3}, so 1 leads to 3 and 3 leads to 1, while an unsupported current mode such as 2
// starts again at 1. An empty list leaves the mode unchanged.
int _nextSupportedPlayMode(int current, const QList<int> &supported)
{
    QList<int> modes = supported;
    std::sort(modes.begin(), modes.end());
    modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
    if (modes.isEmpty())
        return current;
    const qsizetype at = modes.indexOf(current);
    if (at < 0 || at + 1 >= modes.size())
        return modes.first();
    return modes.at(at + 1);
}

// For this source just modes 1, 2 and 3 are shown, and anything else, including 0, appears as 1.
// _nextKugouPlayMode steps from the shown value, so a press on mode 0 gives 2, not 1.
int shownPlayMode(int mode, bool kugouHifi)
{
    if (!kugouHifi)
        return mode;
    return mode == 2 || mode == 3 ? mode : 1;
}

int _nextKugouPlayMode(int current)
{
    switch (shownPlayMode(current, true)) {
    case 1: return 2;
    case 2: return 3;
    default: return 1;
    }
}

int nextPlayMode(int current, const QList<int> &supported, bool kugouHifi)
{
    if (!supported.isEmpty())
        return _nextSupportedPlayMode(current, supported);
    if (kugouHifi)
        return _nextKugouPlayMode(current);
    // The default cycle is 0, 1, 2, 3 and back to 0. A value outside the range also restarts at 0.
    return current >= 0 && current <= 2 ? current + 1 : 0;
}

QString playModeAsset(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("assets/images/icon_shunxu.png");
    case 2: return QStringLiteral("assets/images/icon_single.png");
    case 3: return QStringLiteral("assets/images/icon_suiji.png");
    // Mode 1 and unknown modes share the list icon.
    default: return QStringLiteral("assets/images/icon_libiao.png");
    }
}

// ---- Layout.

double PlayerLayout::audioParametersToProgressSpacingFor(double g) const
{
    // The slider's touch area begins above its visible track, so that inset is subtracted to keep
    // the visual gap right. It is clamped at zero when the inset exceeds the gap.
    return std::max(0.0, 38.5 * s * g - progressTrackTopInset);
}

// Height of everything below the cover for a gap factor g. The terms with g are gaps that may
// shrink; the others, 140 * s plus the two sections, are fixed. The sum must never fall as g
// grows, because the search for the factor relies on that. The scale and the track inset must be
// set first.
double PlayerLayout::reservedFor(double g) const
{
    return 24 * s + 34 * s * g + songInfoSectionHeight() + audioParametersToProgressSpacingFor(g) + progressSectionHeight()
           + 16 * s * g + 60 * s + 32 * s * g + 32 * s + 28 * s * g + 24 * s;
}

double _resolvePlayerVerticalGapFactor(const PlayerLayout &layout, double H, double cover)
{
    // Holds back 16 * s for the bottom padding, so the gaps do not use up that space.
    const double available = H - cover - 16 * layout.s;
    if (layout.reservedFor(1) <= available)
        return 1;
    double lo = 0;
    double hi = 1;
    // Bisection keeps lo at a factor that fits and hi at one that does not; 20 halvings narrow the
    // gap to about one millionth. Returning lo avoids overshooting. If even zero does not fit, lo
    // stays 0 and the layout has to scroll.
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2;
        if (layout.reservedFor(mid) > available)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// Scales a 402 wide design, with 794 of height below the inset and a 56 high strip, to the given
// column. A 402 by 850 column with no inset gives w and s of 1. Horizontal sizes mostly use w, and
// s takes the tighter of the two ratios so heights fit too.
PlayerLayout resolvePlayerLayout(double columnWidth, double columnHeight, double topInset)
{
    PlayerLayout l;
    l.w = columnWidth / 402.0;
    const double h = std::max(0.0, columnHeight - topInset - 56);
    l.s = std::min(columnWidth / 402.0, h / 794.0);
    const double s = l.s;
    // The hit height must come first, since the track inset and then reservedFor derive from it.
    // It shrinks when 850 * s exceeds the real height, because the 56 strip does not scale. At s =
    // 1.5 from a height of 1247 the excess is 1275 - 1247 = 28, so 58.5 becomes 30.5. It never
    // drops below 22.
    l.progressSliderHitHeight = std::max(22.0, 39 * s - std::max(0.0, 850 * s - (columnHeight - topInset)));
    l.progressTrackTopInset = (l.progressSliderHitHeight - 3 * s) / 2;
    l.controlRowInnerHorizontalPadding = std::max(0.0, 32 * l.w - (48 * s - 28 * s) / 2 - 16 * l.w);
    const double playerTopPadding = topInset + 56;
    const double W = columnWidth - 32 * l.w;
    const double H = columnHeight - playerTopPadding;
    // The cover is limited by both the width between the side margins and the scaled height: at
    // scale 1 that is the smaller of 370 and 362.
    l.coverSize = std::max(0.0, std::min(columnWidth - 2 * 16 * l.w, 362 * s));
    Q_UNUSED(W)
    l.gapFactor = _resolvePlayerVerticalGapFactor(l, H, l.coverSize);
    l.reservedWithoutCover = l.reservedFor(l.gapFactor);
    double filler = std::max(0.0, H - l.coverSize - l.reservedWithoutCover);
    // Spare height goes to the bottom padding first, up to 16 * s, and the rest becomes filler.
    // With 40 left at scale 1 the split is 16 and 24.
    l.bottomPadding = std::min(16 * s, filler);
    l.filler = std::max(0.0, filler - l.bottomPadding);
    l.scrolls = H < l.reservedWithoutCover + l.coverSize;
    // Equals the available height when everything fits, because padding and filler absorb the
    // remainder. When scrolls is true both are zero and the content is taller than the column.
    l.contentHeight = l.coverSize + l.reservedWithoutCover + l.filler + l.bottomPadding;
    return l;
}

// ---- Encyclopedia.

std::optional<QString> _normalizeAiEncyclopediaText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    static const QStringList placeholders{QStringLiteral("null"),          QStringLiteral("missing_title"),
                                          QStringLiteral("unknown song"),  QStringLiteral("unknown singer"),
                                          QStringLiteral("no music playing"), QStringLiteral("未知歌曲"),
                                          QStringLiteral("未知歌手"),      QStringLiteral("暂无音乐播放")};
    if (t.isEmpty() || placeholders.contains(t.toLower()))
        return std::nullopt;
    return t;
}

// Accepts null and answers false, so callers need no check of their own.
bool _isManagedExternalMusicInfo(const ThirdPartyMusicInfo *info)
{
    return info && (info->isKugouHifi() || info->isCloudMusic() || info->isAppleMusic());
}

EncyclopediaInputs resolveAiEncyclopediaInputs(const MusicModel *song, const ThirdPartyMusicInfo *info)
{
    std::optional<QString> songTitle, songArtist, infoTitle, infoArtist;
    if (song) {
        songTitle = _normalizeAiEncyclopediaText(song->displayTitle());
        const QString artist = song->artist().value_or(QString()).trimmed();
        songArtist = _normalizeAiEncyclopediaText(artist.isEmpty() ? QStringLiteral("未知艺术家") : artist);
    }
    if (info) {
        infoTitle = _normalizeAiEncyclopediaText(info->title);
        // The album artist stands in when the track artist is blank or a placeholder.
        infoArtist = _normalizeAiEncyclopediaText(info->artist);
        if (!infoArtist)
            infoArtist = _normalizeAiEncyclopediaText(info->albumArtist);
    }
    const bool managed = _isManagedExternalMusicInfo(info);
    // Managed apps trust their own info first, and otherwise the song model comes first. Title and
    // artist are picked separately, so they may come from different sources, and a field missing
    // in both ends as an empty string.
    const auto pick = [managed](const std::optional<QString> &fromSong, const std::optional<QString> &fromInfo) {
        return managed ? (fromInfo ? fromInfo : fromSong) : (fromSong ? fromSong : fromInfo);
    };
    return {pick(songTitle, infoTitle).value_or(QString()), pick(songArtist, infoArtist).value_or(QString())};
}

// ---- Artwork.

bool _isUnreachableExternalCoverArtwork(const QString &textIn)
{
    // Lowercasing also turns escapes such as %3A into %3a, which the encoded patterns below are
    // written to match.
    const QString text = textIn.trimmed().toLower();
    if (text.startsWith(QLatin1String("external://cover/")))
        return true;
    const QUrl url(text, QUrl::StrictMode);
    // Text that does not parse strictly or has no scheme, such as a relative
    // "/music/cover?path=external%3A%2F%2Fcover%2F12", can be checked only as a plain substring.
    if (!url.isValid() || url.scheme().isEmpty())
        return text.contains(QLatin1String("/music/cover?path=external%3a%2f%2fcover"));
    if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && url.path() == QLatin1String("/music/cover")) {
        const QString path = QUrlQuery(url).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded).trimmed().toLower();
        const QString query = url.query(QUrl::FullyEncoded).toLower();
        // The decoded parameter covers the usual case. The raw query is searched as well because
        // queryItemValue returns only the first "path" item.
        return path.startsWith(QLatin1String("external://cover/")) || query.contains(QLatin1String("path=external%3a%2f%2fcover"))
               || query.contains(QLatin1String("path=external://cover"));
    }
    return false;
}

namespace {
QString comparable(const std::optional<QString> &text) { return text.value_or(QString()).trimmed().toLower(); }
// Gives 2 for equal texts, 1 when either contains the other and 0 otherwise. An empty string is
// contained in any text and would score 1, so the artist and album comparisons check for blanks
// first.
int closeness(const QString &a, const QString &b)
{
    if (a == b)
        return 2;
    return a.contains(b) || b.contains(a) ? 1 : 0;
}
QString candidateTitle(const MusicModel &song)
{
    const QString title = comparable(song.title());
    return title.isEmpty() ? comparable(song.name()) : title;
}
} // namespace

// Adds up to 5 points: 2 for title, 2 for artist and 1 for album. An equal title, an artist "foo
// feat. bar" against "foo" and an equal album give 2 + 1 + 1 = 4. Blank fields for artist or album
// add nothing and do not count against a candidate.
int localCandidateScore(const MusicModel &candidate, const LocalLookupQuery &query)
{
    int score = closeness(candidateTitle(candidate), comparable(query.title));
    const QString artist = comparable(candidate.artist());
    const QString wantedArtist = comparable(query.artist);
    const QString albumArtist = comparable(query.albumArtist);
    if (!wantedArtist.isEmpty() && !artist.isEmpty())
        score += closeness(artist, wantedArtist);
    else if (!albumArtist.isEmpty() && !artist.isEmpty() && artist == albumArtist)
        score += 1;
    const QString album = comparable(candidate.album());
    const QString wantedAlbum = comparable(query.album);
    if (!wantedAlbum.isEmpty() && !album.isEmpty() && closeness(album, wantedAlbum) > 0)
        score += 1;
    return score;
}

std::optional<qsizetype> bestLocalCandidate(const QList<MusicModel> &candidates, const LocalLookupQuery &query)
{
    std::optional<qsizetype> best;
    // Starting below zero lets a candidate with score 0 win, so only an empty list gives no
    // result. The strict comparison keeps the earliest candidate on a tie. A returned index is
    // thus the best available and no proof of a match; isExactLocalMatch gives that.
    int bestScore = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const int score = localCandidateScore(candidates.at(i), query);
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

// Needs an equal title and artist, ignoring case and outer spaces, and refuses when either is
// missing from the query. The album artist is used only if the artist is blank, and the album
// plays no part.
bool isExactLocalMatch(const MusicModel &candidate, const LocalLookupQuery &query)
{
    const QString title = comparable(query.title);
    const QString artist = comparable(query.artist).isEmpty() ? comparable(query.albumArtist) : comparable(query.artist);
    return !title.isEmpty() && !artist.isEmpty() && candidateTitle(candidate) == title
           && comparable(candidate.artist()) == artist;
}

} // namespace MusicScreenRules
