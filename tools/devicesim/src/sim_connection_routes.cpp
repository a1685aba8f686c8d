#include "sim_connection_routes.h"

#include "device_simulator.h"
#include "sim_json_instance.h"
#include "sim_settings_routes.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

namespace devicesim {

namespace {

QString operateOf(const RecordedRequest &request)
{
    const nlohmann::ordered_json body = parseJsonOrDiscarded(request.body);
    if (!body.is_object() || !body.contains("operate") || !body["operate"].is_string())
        return QString();
    return QString::fromStdString(body["operate"].get<std::string>());
}

} // namespace

void scriptRestart(DeviceSimulator &sim, RestartScript script)
{
    QPointer<DeviceSimulator> device(&sim);
    // The script answers the restart itself; the settings group's own hang-up would cut it short.
    sim.settings().hangUpOnRestart = false;
    if (script.hangUpInstead)
        sim.setFault(QStringLiteral("/settings/command"), Fault::hangUp());
    sim.route("POST", QStringLiteral("/settings/command"), [device, script](const RecordedRequest &request) {
        if (operateOf(request) == QLatin1String("restartDevice")) {
            // Go down once the answer is on its way, come back after the downtime.
            QTimer::singleShot(30, device, [device, script] {
                if (!device)
                    return;
                device->stop();
                QTimer::singleShot(script.downtimeMs, device, [device] {
                    if (device)
                        device->start();
                });
            });
        }
        return HttpAnswer::json(R"({"code":200,"message":"success","data":true})");
    });
}

} // namespace devicesim
