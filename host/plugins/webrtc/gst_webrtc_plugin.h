#pragma once

#include "core/platform/rtc_peer_connection.h"
#include "core/platform/webrtc_plugin.h"

// The WebRTC stack on GStreamer's webrtcbin with libnice for ICE. The host registers it; tests
// link it directly. Nothing here relies on a GLib main loop: GStreamer's threads hand every
// event to the connection's thread by queued calls.
class GstWebRtcPlugin final : public WebRtcPlugin {
public:
    bool isAvailable() const override;
    bool initializeRuntime(QString *error) override;
    std::shared_ptr<RtcPeerConnection> createPeerConnection(const QVariantMap &configuration, QString *error) override;
    // On a thread of the plug-in's own: GStreamer's first start reads (or rebuilds) its plug-in
    // registry, and a first pipeline loads the WebRTC libraries; both take seconds.
    void initializeRuntimeAsync(QObject *context, std::function<void(bool ok, const QString &error)> done) override;
    void createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
        std::function<void(std::shared_ptr<RtcPeerConnection> connection, const QString &error)> done) override;
    bool receiverVideoCodecs(QStringList *mimeTypes, QString *error) override;

    // Whether the registry has a depayloader, a parser and a decoder for H.265.
    static bool canDecodeH265();
};
