#pragma once

#include <QtCore/QByteArray>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

// A reply body read as JSON the way the device client reads one: a body that is not JSON becomes
// its text. A long body is decoded on a worker thread (LargeReply), a short one at once.
QCoro::Task<nlohmann::ordered_json> decodeJsonReply(QByteArray body);
