/*
 * Derives new playback states and the figures shown from them. copyWith copies the whole state and
 * passes nearly all its changes through one helper, so clearing and replacing follow the same rule
 * for each field. The volume methods turn the raw scale around, since a higher raw value is
 * quieter, and both decibel labels end in dbLabelOfRaw.
 */
#include "data/models/dac_playback_state.h"

#include "core/utils/volume_display_utils.h"
#include "data/models/dac_tunnel_message.h"

namespace {

// An absent value means "leave as it is", so emptying a field needs the separate flag, which is
// tested first.
template<typename T>
void change(std::optional<T> &field, const std::optional<T> &given, bool clear)
{
    if (clear)
        field.reset();
    else if (given)
        field = given;
}

} // namespace

DacPlaybackState DacPlaybackState::copyWith(const Changes &c) const
{
    DacPlaybackState next = *this;
    // These stay empty and stand in for fields that a change can clear but not set, such as the
    // title and the duration.
    const std::optional<QString> noText;
    const std::optional<int> noNumber;
    change(next.title, noText, c.clearTitle);
    change(next.text, noText, c.clearText);
    change(next.artist, noText, c.clearArtist);
    change(next.album, noText, c.clearAlbum);
    change(next.description, noText, c.clearDescription);
    change(next.artworkUrl, noText, c.clearArtworkUrl);
    change(next.providerName, noText, c.clearProviderName);
    change(next.playStatus, c.playStatus, false);
    change(next.positionMs, c.positionMs, c.clearPositionMs);
    change(next.durationMs, noNumber, c.clearDurationMs);
    change(next.volumeRaw, c.volumeRaw, c.clearVolumeRaw);
    // muted is a plain bool with no empty state, so it is assigned here without the helper.
    if (c.muted)
        next.muted = *c.muted;
    change(next.sourceId, c.sourceId, false);
    change(next.sourceLabel, c.sourceLabel, c.clearSourceLabel);
    change(next.audioInfo, c.audioInfo, false);
    change(next.outputPort, c.outputPort, c.clearOutputPort);
    return next;
}

bool DacPlaybackState::hasMedia() const
{
    return !displayTitle().isEmpty() || !displayArtist().isEmpty() || artworkUrl.has_value();
}

double DacPlaybackState::progress() const
{
    // This test also keeps the division below from dividing by zero.
    if (!positionMs || !durationMs || *durationMs <= 0)
        return 0.0;
    // 30000 of 120000 ms gives 0.25, and a position past the duration gives 1.
    return qBound(0.0, double(*positionMs) / double(*durationMs), 1.0);
}

double DacPlaybackState::volumePercent() const
{
    if (!volumeRaw)
        return 0.5;
    const int raw = qBound(0, *volumeRaw, DacTunnelMessage::kMaxProtocolVolume);
    // Raw 150 gives 0.75, and raw 700 is first clamped to 600 and gives 0.
    return 1.0 - double(raw) / DacTunnelMessage::kMaxProtocolVolume;
}

QString DacPlaybackState::volumeDbLabelForPercent(double fraction)
{
    // Going through the sent value makes the label show the rounded volume: 0.33 becomes raw 402,
    // then 400, which is 40 dB down.
    return dbLabelOfRaw(DacTunnelMessage::protocolVolumeFromPercent(fraction));
}

QString DacPlaybackState::dbLabelOfRaw(int raw)
{
    const int clamped = qBound(0, raw, DacTunnelMessage::kMaxProtocolVolume);
    return VolumeDisplayUtils::formatDbWithTenths(-double(clamped) / 10.0);
}

QString DacPlaybackState::toString() const
{
    return QStringLiteral("DacPlaybackState(title: ") + displayTitle() + QStringLiteral(", status: ")
        + (playStatus ? QString::number(*playStatus) : QStringLiteral("none")) + QStringLiteral(", volume: ")
        + (volumeRaw ? QString::number(*volumeRaw) : QStringLiteral("none")) + QStringLiteral(", muted: ")
        + (muted ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}
