/*
 * Turns what the DAC reports, the connected device and the app's now-playing state into the texts,
 * artwork and flags of the player page. The source labels come first: they settle whether app data
 * may be used at all, and the later choices of logo, title, artist, cover and quality text depend
 * on that flag. Texts and covers are picked from lists ordered by priority, where the first usable
 * entry wins. No state is kept between calls, so a result depends on its arguments and the current
 * language. The result can also flatten itself into one line, which a caller can compare with the
 * last one.
 */
#include "screens/dac_player_screen/dac_player_rules.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/flag_text.h"
#include "core/utils/music_cover_url_builder.h"
#include "data/models/third_party_music_info.h"
#include "providers/music_provider.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

// A missing value and a blank one both come back as an empty string, so callers need a single
// isEmpty() test.
QString trimmedOr(const std::optional<QString> &value) { return value ? value->trimmed() : QString(); }

QString orEmptyMark(const QString &value) { return value.isEmpty() ? QStringLiteral("<空>") : value; }

} // namespace

// One label that names a wired or Bluetooth input is enough to refuse the app's data. {"Spotify",
// " USB 1 "} becomes "spotify usb 1" and gives false; {"Tidal", "Network"} gives true.
bool DacPlayerRules::_allowsMusicProviderFallback(const QStringList &labels)
{
    QStringList parts;
    for (const QString &label : labels) {
        const QString t = label.trimmed().toLower();
        if (!t.isEmpty())
            parts.append(t);
    }
    const QString text = parts.join(u' ');
    // With no label to speak against it, the fallback is allowed.
    if (text.isEmpty())
        return true;
    // These two short names must stand alone, or they would match inside ordinary words: "BT 5"
    // matches, "subtle" does not. Only a-z and 0-9 count as part of a word, so "bt_in" matches
    // too.
    static const QRegularExpression word(QStringLiteral("(^|[^a-z0-9])(bt|bmr)([^a-z0-9]|$)"));
    if (word.match(text).hasMatch())
        return false;
    // These names match anywhere in the joined text, so "usb2" and "optical" count as well.
    static const QStringList physical = {
        QStringLiteral("usb"),   QStringLiteral("uac"),   QStringLiteral("bluetooth"), QStringLiteral("蓝牙"),
        QStringLiteral("coax"),  QStringLiteral("同轴"),  QStringLiteral("opt"),       QStringLiteral("光纤"),
        QStringLiteral("spdif"), QStringLiteral("iis"),   QStringLiteral("i2s"),       QStringLiteral("hdmi"),
        QStringLiteral("aux"),   QStringLiteral("line"),  QStringLiteral("线路"),      QStringLiteral("rca"),
        QStringLiteral("phono"), QStringLiteral("唱机"),  QStringLiteral("aes"),       QStringLiteral("bnc"),
    };
    for (const QString &needle : physical)
        if (text.contains(needle))
            return false;
    return true;
}

// The first label that matches decides, so the order in which the caller lists the labels is their
// priority.
std::optional<QString> DacPlayerRules::_providerLogoAsset(const QStringList &labels)
{
    for (const QString &label : labels) {
        const QString t = label.trimmed().toLower();
        if (t.contains(QLatin1String("spotify")))
            return kSpotifyLogo;
        if (t.contains(QLatin1String("tidal")) || t.contains(QLatin1String("aspiro")))
            return kTidalLogo;
    }
    return std::nullopt;
}

// AirPlay in any label beats the provider's name: provider "Radio" with source "airplay 2" reads
// "AirPlay".
std::optional<QString> DacPlayerRules::_providerHeaderText(const QStringList &labels, const std::optional<QString> &providerName)
{
    for (const QString &label : labels)
        if (label.trimmed().toLower().contains(QLatin1String("airplay")))
            return QStringLiteral("AirPlay");
    const QString name = trimmedOr(providerName);
    if (!name.isEmpty())
        return name;
    return std::nullopt;
}

// The title is required because decide() puts the stream's title and artist ahead of the DAC's.
// Without a title, the stream's artist could end up under the DAC's title.
bool DacPlayerRules::_shouldPreferRealtimeInfo(const QStringList &labels, const ThirdPartyMusicInfo *streaming)
{
    return streaming && !trimmedOr(streaming->title).isEmpty() && _providerLogoAsset(labels).has_value();
}

// Skips anything that is not a web address, such as a local path, and goes on to the next
// candidate.
std::optional<QString> DacPlayerRules::_firstRemoteArtwork(const QList<std::optional<QString>> &values)
{
    for (const std::optional<QString> &value : values) {
        const QString t = trimmedOr(value);
        if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
            return t;
    }
    return std::nullopt;
}

// The thumbnail is used only when the full artwork has no web address.
std::optional<QString> DacPlayerRules::_realtimeArtworkUrl(const ThirdPartyMusicInfo *streaming)
{
    if (!streaming)
        return std::nullopt;
    return _firstRemoteArtwork({streaming->artworkUrl, streaming->artworkThumbnailUrl});
}

// The order of the list is the priority. A blank text counts as missing, and the winner is
// returned trimmed.
std::optional<QString> DacPlayerRules::_firstNonEmptyText(const QList<std::optional<QString>> &values)
{
    for (const std::optional<QString> &value : values) {
        const QString t = trimmedOr(value);
        if (!t.isEmpty())
            return t;
    }
    return std::nullopt;
}

// Looks for the whole name in the fixed badges, then in the translated ones, and last asks the
// localizer. " flac " gives "FLAC" and "hi_res" gives "Hi-Res", while "flac 24" matches neither
// table.
std::optional<QString> DacPlayerRules::_formatAudioFormat(const std::optional<QString> &format)
{
    const QString t = trimmedOr(format);
    if (t.isEmpty())
        return std::nullopt;
    const QString key = t.toLower();
    static const QList<std::pair<QStringList, QString>> plain = {
        {{QStringLiteral("flac")}, QStringLiteral("FLAC")},
        {{QStringLiteral("alac")}, QStringLiteral("ALAC")},
        {{QStringLiteral("wav")}, QStringLiteral("WAV")},
        {{QStringLiteral("aac")}, QStringLiteral("AAC")},
        {{QStringLiteral("mp3")}, QStringLiteral("MP3")},
        {{QStringLiteral("dsd")}, QStringLiteral("DSD")},
        {{QStringLiteral("dsf")}, QStringLiteral("DSF")},
        {{QStringLiteral("dff")}, QStringLiteral("DFF")},
        {{QStringLiteral("pcm")}, QStringLiteral("PCM")},
        {{QStringLiteral("hires"), QStringLiteral("hi_res")}, QStringLiteral("Hi-Res")},
    };
    for (const auto &[keys, badge] : plain)
        if (keys.contains(key))
            return badge;
    static const QList<std::pair<QStringList, QString>> translated = {
        {{QStringLiteral("jyeffect")}, QStringLiteral("母带")},
        {{QStringLiteral("jymaster"), QStringLiteral("master")}, QStringLiteral("超母带")},
        {{QStringLiteral("lossless")}, QStringLiteral("无损")},
        {{QStringLiteral("exhigh")}, QStringLiteral("高品质")},
        {{QStringLiteral("standard")}, QStringLiteral("标准")},
    };
    // The static table is built once, so the badge is translated at lookup to follow the language
    // in use.
    for (const auto &[keys, badge] : translated)
        if (keys.contains(key))
            return localizeHardcodedUiText(badge);
    // Text that comes back unchanged is taken as untranslated and put in capitals, so "ogg"
    // becomes "OGG".
    const QString localized = localizeHardcodedUiText(t);
    return localized == t ? t.toUpper() : localized;
}

// Parts of a second are dropped: 3725999 ms is 3725 s and reads "1:02:05", and 999 ms reads
// "00:00". Negative times are treated like none.
QString DacPlayerRules::_formatTime(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return QStringLiteral("00:00");
    const qint64 totalSeconds = *ms / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
}

// A null provider gives an empty state, with which decide() works from the DAC and the device
// alone.
DacPlayerMusicState DacPlayerMusicState::of(const MusicProvider *music)
{
    DacPlayerMusicState state;
    if (!music)
        return state;
    state.packageName = music->activePlaybackPackageName();
    state.streaming = music->thirdPartyMusicInfo();
    state.library = music->currentMusic();
    return state;
}

// The optionals are tested before they are read, so a report without duration or capabilities
// gives false.
bool DacPlayerRules::_canSeek(bool hasNetRemoteSession, const DacPlaybackState &p)
{
    return hasNetRemoteSession && p.durationMs && *p.durationMs > 0 && p.playCaps && (*p.playCaps & 0x100) != 0;
}

// The steps depend on each other: the fallback flag decides which labels are searched, those
// labels decide the logo and preferRealtime, and these set the order of the texts.
DacPlayerDisplay DacPlayerRules::decide(const DacPlaybackState &playback, const std::optional<ServiceInfo> &device,
                                        const DacPlayerMusicState &music, const QString &coverBaseUrl)
{
    DacPlayerDisplay d;
    d.sourceLabels = {playback.providerName.value_or(QString()), playback.sourceLabel.value_or(QString())};
    d.fallbackAllowed = _allowsMusicProviderFallback(d.sourceLabels);
    const ThirdPartyMusicInfo *streaming = music.streaming.get();
    QStringList extended = d.sourceLabels;
    // The app's labels join only when the fallback is allowed. Otherwise a Spotify track known to
    // the app would put its logo on a USB input.
    if (d.fallbackAllowed) {
        extended.append(music.packageName.value_or(QString()));
        extended.append(streaming ? streaming->metadataKeySource.value_or(QString()) : QString());
        extended.append(streaming ? streaming->source.value_or(QString()) : QString());
    }
    d.logoAsset = _providerLogoAsset(extended);
    d.headerText = _providerHeaderText(extended, playback.providerName);
    d.preferRealtime = _shouldPreferRealtimeInfo(extended, streaming);

    // At most one of fp and fnp is true, so the stream's value stands either before or after the
    // DAC's own, not in both places.
    const bool f = d.fallbackAllowed;
    const bool fp = f && d.preferRealtime;
    const bool fnp = f && !d.preferRealtime;
    // Null when the fallback is refused. The texts, artwork and quality below read this pointer,
    // not the unfiltered one.
    const ThirdPartyMusicInfo *stream = f ? streaming : nullptr;
    const std::optional<MusicModel> library = f ? music.library : std::nullopt;
    using Text = std::optional<QString>;
    // Arguments are evaluated before the call, so the flag does not protect a dereference: callers
    // still test the pointer themselves.
    auto only = [](bool present, const Text &value) { return present ? value : Text(); };

    // The closing literal keeps the title from being empty. If the fallback is refused and the DAC
    // sends no title, a device named "Den" gives "Den".
    d.title = _firstNonEmptyText({only(fp && stream, stream ? stream->title : Text()), playback.displayTitle(),
                                  only(fnp && stream, stream ? stream->title : Text()),
                                  library ? Text(library->displayTitle()) : Text(), device ? Text(device->name) : Text(),
                                  QStringLiteral("DAC")})
                  .value_or(QStringLiteral("DAC"));

    // A library track without an artist gives the placeholder, which ranks above the model names.
    // Without a library track this stays empty and a model name can show.
    Text libraryArtist;
    if (library)
        libraryArtist = trimmedOr(library->artist()).isEmpty() ? Text(kUnknownArtist) : library->artist();
    d.artist = _firstNonEmptyText({only(fp && stream, stream ? stream->artist : Text()), playback.displayArtist(),
                                   only(fnp && stream, stream ? stream->artist : Text()), libraryArtist,
                                   playback.identity ? Text(playback.identity->modelName) : Text(),
                                   device ? device->attributes.value(QStringLiteral("dacModelName")) : Text(),
                                   device ? device->model : Text()})
                   .value_or(QString());
    // The placeholder is translated only after the choice, because this comparison needs the raw
    // constant.
    if (d.artist == kUnknownArtist)
        d.artist = localizeHardcodedUiText(kUnknownArtist);

    const Text realtime = _realtimeArtworkUrl(stream);
    const Text libraryCover = library ? MusicCoverUrlBuilder::build(library->coverArt(), coverBaseUrl) : Text();
    d.artworkUrl = _firstNonEmptyText({only(fp, realtime), playback.artworkUrl, only(fnp, realtime), libraryCover});

    // The quality row.
    if (playback.audioInfo && !playback.audioInfo->isStale)
        d.decodeFormat = playback.audioInfo;
    d.hasStreamingTrack = stream != nullptr;
    if (stream) {
        d.streamingTitle = stream->title;
        d.streamingFormat = stream->format;
        d.streamingAudioInfo = stream->formattedAudioInfo().trimmed();
    }
    // A current DAC format is shown as reported, while the stream's format goes through the badge
    // tables.
    if (d.decodeFormat)
        d.badge = d.decodeFormat->format;
    else if (stream)
        d.badge = _formatAudioFormat(stream->format).value_or(QString());
    d.detail = d.decodeFormat ? d.decodeFormat->compactLabel() : d.streamingAudioInfo;
    // A current DAC format counts here even if its label is empty.
    d.hasAudioQualityInfo = d.decodeFormat.has_value() || (stream && _formatAudioFormat(stream->format).has_value())
                            || !d.streamingAudioInfo.isEmpty();
    return d;
}

// Pass the playback that decide() was given, since the line mixes its fields with the decided
// ones. A stale DAC format is still printed, with its stale flag beside it. The position is left
// out, so playing on does not change the line.
QString DacPlayerDisplay::decisionLine(const DacPlaybackState &p) const
{
    const QList<std::pair<QString, QString>> items = {
        {QStringLiteral("输入源"), p.sourceLabel.value_or(QString())},
        {QStringLiteral("内容提供方"), p.providerName.value_or(QString())},
        {QStringLiteral("顶部Logo"), logoAsset.value_or(QString())},
        {QStringLiteral("顶部文字"), headerText.value_or(QString())},
        {QStringLiteral("允许串流回退"), flagText(fallbackAllowed)},
        {QStringLiteral("优先实时串流"), flagText(preferRealtime)},
        {QStringLiteral("DAC标题"), p.displayTitle()},
        {QStringLiteral("串流标题"), fallbackAllowed ? streamingTitle.value_or(QString()) : QString()},
        {QStringLiteral("最终标题"), title},
        {QStringLiteral("最终歌手"), artist},
        {QStringLiteral("DAC音频"), p.audioInfo ? p.audioInfo->compactLabel() : QString()},
        {QStringLiteral("DAC音频过期"), flagText(!p.audioInfo || p.audioInfo->isStale)},
        {QStringLiteral("串流音频"), streamingAudioInfo},
    };
    QStringList parts;
    for (const auto &[key, value] : items)
        parts.append(key + u'=' + orEmptyMark(value));
    return parts.join(u',');
}
