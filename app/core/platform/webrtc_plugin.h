#pragma once

#include "core/platform/native_plugin.h"
#include "core/platform/rtc_peer_connection.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class WebRtcPlugin : public NativePlugin {
public:
    PluginKind kind() const override { return PluginKind::WebRtc; }

    // Initialises the stack's run time; a second call does nothing. False with an error text
    // when the stack cannot run here.
    virtual bool initializeRuntime(QString *error)
    {
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return false;
    }

    // Creates a peer connection from the configuration map (`iceServers`, `bundlePolicy`,
    // `rtcpMuxPolicy`, `enableDscp`, `tcpCandidatePolicy`, `continualGatheringPolicy`,
    // `sdpSemantics`, and `localAddresses`: the only addresses ICE gathers on, when given).
    virtual std::shared_ptr<RtcPeerConnection> createPeerConnection(const QVariantMap &configuration, QString *error)
    {
        Q_UNUSED(configuration);
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return {};
    }

    // The two slow steps above without holding up the calling thread: a stack may start its run
    // time (its plug-in registry, its libraries) and build a connection on a thread of its own.
    // `done` comes on the thread of `context` (not at all once `context` is gone), and the
    // connection it hands over delivers to that thread. These versions run the steps in place.
    virtual void initializeRuntimeAsync(QObject *context, std::function<void(bool ok, const QString &error)> done)
    {
        Q_UNUSED(context);
        QString error;
        const bool ok = initializeRuntime(&error);
        done(ok, error);
    }
    virtual void createPeerConnectionAsync(const QVariantMap &configuration, QObject *context,
        std::function<void(std::shared_ptr<RtcPeerConnection> connection, const QString &error)> done)
    {
        Q_UNUSED(context);
        QString error;
        auto connection = createPeerConnection(configuration, &error);
        done(std::move(connection), error);
    }

    // The receiver's video codecs as MIME types ("video/H264", ...); false with an error text
    // when the stack cannot say.
    virtual bool receiverVideoCodecs(QStringList *mimeTypes, QString *error)
    {
        Q_UNUSED(mimeTypes);
        if (error)
            *error = QStringLiteral("WebRTC is not available on this platform");
        return false;
    }
};
