/*
 * Appends one JSON line per request reported by the simulator's HTTP server, through a signal
 * connection that a successful open() makes.
 */
#include "sim_request_record.h"

#include "device_simulator.h"

#include <QtCore/QFile>

#include <nlohmann/json.hpp>

namespace devicesim {

SimRequestRecord::SimRequestRecord(DeviceSimulator *sim, QObject *parent)
    : QObject(parent)
    , m_sim(sim)
{
}

SimRequestRecord::~SimRequestRecord() = default;

bool SimRequestRecord::open(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        if (error)
            *error = file->errorString();
        return false;
    }
    // The member is set before the connection is made, so the handler has an open file to write
    // to.
    m_file = std::move(file);
    connect(&m_sim->http(), &SimHttpServer::requestReceived, this, [this](const RecordedRequest &request) {
        nlohmann::ordered_json line;
        line["ms"] = request.time.toMSecsSinceEpoch();
        line["method"] = request.method.toStdString();
        line["path"] = request.path.toStdString();
        line["target"] = request.target.toStdString();
        // Indent -1 keeps the object on one line; replace substitutes invalid UTF-8 where the
        // default handler would throw.
        m_file->write(QByteArray::fromStdString(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)) + '\n');
        m_file->flush();
    });
    return true;
}

} // namespace devicesim
