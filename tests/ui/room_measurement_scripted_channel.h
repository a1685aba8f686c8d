/*
 * Returns replies that a test has set beforehand and keeps the method names in call order. The
 * overrides end in one private coroutine, so noting and the scripted failure work alike for them,
 * and a free helper builds input maps for a list reply.
 */
#pragma once

#include "core/platform/room_measurement_channel.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <QCoro/QCoroTask>

// A recording channel whose replies are set by the test, one per method; every call is noted.
class ScriptedRoomMeasurementChannel : public RoomMeasurementChannel {
public:
    QVariant listReply;
    QVariant startReply;
    QVariant markReply = true;
    QVariant stopReply;
    QString failWith; // every call fails with this text when not empty
    QStringList calls;
    QList<QVariantMap> startArguments;

    QCoro::Task<QVariant> listRoomMeasurementInputs() override { return answer(QStringLiteral("list"), listReply); }
    QCoro::Task<QVariant> startRoomMeasurementRecording(QVariantMap arguments) override
    {
        // Stored before answer() runs, so the arguments are kept even when failWith makes the call
        // fail.
        startArguments.append(arguments);
        return answer(QStringLiteral("start"), startReply);
    }
    QCoro::Task<QVariant> markRoomMeasurementRecordingStart() override { return answer(QStringLiteral("mark"), markReply); }
    QCoro::Task<QVariant> stopRoomMeasurementRecording() override { return answer(QStringLiteral("stop"), stopReply); }

private:
    QCoro::Task<QVariant> answer(QString call, QVariant reply)
    {
        calls.append(call);
        // Thrown inside a coroutine, so the error stays in the returned task and surfaces where
        // that is awaited.
        if (!failWith.isEmpty())
            throw RoomMeasurementChannelError(failWith);
        co_return reply;
    }
};

// External is the opposite of builtIn: inputMapOf("usb:1", false, true) gives type usb and
// external true.
inline QVariantMap inputMapOf(const QString &routeKey, bool builtIn, bool usb = false, bool bluetooth = false)
{
    return QVariantMap{{QStringLiteral("routeKey"), routeKey},
                       {QStringLiteral("name"), routeKey},
                       {QStringLiteral("type"), usb ? QStringLiteral("usb") : QStringLiteral("builtIn")},
                       {QStringLiteral("builtIn"), builtIn},
                       {QStringLiteral("external"), !builtIn},
                       {QStringLiteral("usb"), usb},
                       {QStringLiteral("bluetooth"), bluetooth},
                       {QStringLiteral("umik1"), false}};
}
