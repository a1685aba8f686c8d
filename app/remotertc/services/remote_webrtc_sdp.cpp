#include "remotertc/services/remote_webrtc_service.h"

#include "core/utils/log_utils.h"
#include "remotertc/services/websocket_adapter.h"

#include <QtCore/QRegularExpression>

#include <utility>
#include <vector>

namespace {

const QString kFallbackProfileLevelId = QStringLiteral("42c028");
const QString kFallbackSpropParameterSets = QStringLiteral("Z0LAKI2NUDgBEk1AQEBQAAADABAAAAMDyPCIRqAA,aM48gAA=");

QStringList splitSdpLines(const QString &sdp)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    return sdp.split(lineBreak);
}

} // namespace

std::optional<QString> RemoteWebRTCService::_normalizeVideoCodec(const std::optional<QString> &codec)
{
    if (!codec)
        return std::nullopt;
    const QString c = codec->trimmed().toUpper();
    if (c == QLatin1String("H264") || c == QLatin1String("H265"))
        return c;
    return std::nullopt;
}

QCoro::Task<> RemoteWebRTCService::_loadReceiverVideoCapabilities()
{
    _receiverVideoCodecs = {QStringLiteral("H264")};
    QStringList mimeTypes;
    QString error;
    if (m_plugin->receiverVideoCodecs(&mimeTypes, &error)) {
        for (const QString &mime : mimeTypes) {
            const QString m = mime.trimmed().toUpper();
            if ((m == QLatin1String("VIDEO/H265") || m == QLatin1String("VIDEO/HEVC"))
                && !_receiverVideoCodecs.contains(QStringLiteral("H265")))
                _receiverVideoCodecs.append(QStringLiteral("H265"));
        }
    } else {
        LogUtils::w(QStringLiteral("Remote WebRTC: 视频解码能力探测失败，使用H264: ") + error);
    }
    LogUtils::d(QStringLiteral("Remote WebRTC: 接收端视频解码能力=[") + _receiverVideoCodecs.join(QStringLiteral(", "))
        + QLatin1Char(']'));
    co_return;
}

QString RemoteWebRTCService::_preferredCodecFromOffer(const QString &sdp) const
{
    const QStringList lines = splitSdpLines(sdp);
    // Payload type to codec; a later rtpmap of the same type wins.
    QHash<QString, QString> codecs;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("a=rtpmap:")))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank < 1)
            continue;
        const QString payload = line.mid(9, blank - 9);
        const QString encoding = line.mid(blank + 1).toUpper();
        if (encoding.startsWith(QLatin1String("H265/")) || encoding.startsWith(QLatin1String("HEVC/")))
            codecs.insert(payload, QStringLiteral("H265"));
        else if (encoding.startsWith(QLatin1String("H264/")))
            codecs.insert(payload, QStringLiteral("H264"));
    }
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("m=video ")))
            continue;
        const QStringList fields = line.split(whitespace, Qt::SkipEmptyParts);
        for (qsizetype i = 3; i < fields.size(); ++i) {
            const auto it = codecs.constFind(fields.at(i));
            if (it != codecs.constEnd())
                return it.value();
        }
    }
    return _forcedVideoCodec.value_or(QStringLiteral("H264"));
}

void RemoteWebRTCService::_updateActiveCodecFromSignaling(const Json &message)
{
    if (!message.is_object())
        return;
    if (message.contains("preferred_video_codec")) {
        if (const auto codec = _normalizeVideoCodec(WebSocketAdapter::_asText(message["preferred_video_codec"]))) {
            activeVideoCodec = *codec;
            return;
        }
    }
    if (message.contains("effective_config") && message["effective_config"].is_object()) {
        const Json &config = message["effective_config"];
        if (config.contains("preferred_video_codec")) {
            if (const auto codec = _normalizeVideoCodec(WebSocketAdapter::_asText(config["preferred_video_codec"]))) {
                activeVideoCodec = *codec;
                return;
            }
        }
    }
    if (message.contains("sdp")) {
        const QString sdp = WebSocketAdapter::_asText(message["sdp"]).value_or(QString());
        if (!sdp.isEmpty())
            activeVideoCodec = _preferredCodecFromOffer(sdp);
    }
}

QString RemoteWebRTCService::_ensureSpropParameterSets(const QString &sdp)
{
    QStringList lines = splitSdpLines(sdp);
    QStringList h264Payloads;
    for (const QString &line : std::as_const(lines)) {
        if (!line.startsWith(QLatin1String("a=rtpmap:")))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        if (parts.at(1).toUpper().startsWith(QLatin1String("H264/")))
            h264Payloads.append(parts.at(0).mid(9));
    }
    if (h264Payloads.isEmpty())
        return sdp;

    // The split leaves an empty element after the final line break. Joining it back would end the
    // description with an empty line, which strict parsers refuse; it is dropped so the result
    // ends in exactly one CR LF.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    bool inVideo = false;
    for (QString &line : lines) {
        if (line.startsWith(QLatin1String("m=")))
            inVideo = line.startsWith(QLatin1String("m=video"));
        if (!inVideo || !line.startsWith(QLatin1String("a=fmtp:")))
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        if (blank <= 0)
            continue;
        const QString payload = line.mid(7, blank - 7);
        if (!h264Payloads.contains(payload))
            continue;
        line = line.left(blank + 1) + _normalizeH264Fmtp(line.mid(blank + 1));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString RemoteWebRTCService::_normalizeH264Fmtp(const QString &parameters)
{
    std::vector<std::pair<QString, QString>> entries;
    auto find = [&entries](const QString &name) {
        return std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first == name; });
    };
    for (const QString &raw : parameters.split(QLatin1Char(';'))) {
        const QString part = raw.trimmed();
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? part : part.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        if (auto it = find(name); it != entries.end())
            it->second = value;
        else
            entries.emplace_back(name, value);
    }
    auto ensure = [&](const QString &name, const QString &fallback, bool logFallback) {
        auto it = find(name);
        if (it != entries.end() && !it->second.isEmpty())
            return;
        if (logFallback)
            LogUtils::d(QStringLiteral("Remote WebRTC: missing sprop-parameter-sets, using fallback value"));
        if (it != entries.end())
            it->second = fallback;
        else
            entries.emplace_back(name, fallback);
    };
    ensure(QStringLiteral("profile-level-id"), kFallbackProfileLevelId, false);
    ensure(QStringLiteral("sprop-parameter-sets"), kFallbackSpropParameterSets, true);
    QStringList out;
    for (const auto &[name, value] : entries)
        out.append(value.isEmpty() ? name : name + QLatin1Char('=') + value);
    return out.join(QLatin1Char(';'));
}
