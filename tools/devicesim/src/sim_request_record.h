#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QFile;

namespace devicesim {

class DeviceSimulator;

// Writes every HTTP request the player receives to a file, one JSON line each, flushed at once,
// so a process outside the simulator can follow what the app asked and when:
// {"ms": <milliseconds since the epoch>, "method": "GET", "path": "/service/disConnect", "target": "/service/disConnect?ip=..."}
class SimRequestRecord : public QObject {
    Q_OBJECT
public:
    explicit SimRequestRecord(DeviceSimulator *sim, QObject *parent = nullptr);
    ~SimRequestRecord() override;

    // Starts a new record file (an existing one is replaced); false with a reason when it cannot be written.
    bool open(const QString &path, QString *error = nullptr);

private:
    DeviceSimulator *m_sim;
    std::unique_ptr<QFile> m_file;
};

} // namespace devicesim
