#pragma once

#include "data/services/api_request.h"
#include "data/services/device_answer.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <initializer_list>
#include <optional>

class DeviceHttpClient;

// What every command to a streaming app on the player shares: its "[ApiService] " log lines, the
// player's address, and the send that reads the reply as a map and, on a failure, logs it and
// answers none instead of raising.
namespace DeviceCommand {

using Json = nlohmann::ordered_json;

// "[ApiService] ", the command's name and the texts.
QString line(const QString &name, const QString &text = QString(), const QString &more = QString());
// Every line also passes the free-text masking, so no token leaves in the clear.
void log(const QString &line);
QString compact(const Json &value);
QString compact(const DeviceAnswer &answer);  // "null" for none
// The first value under the keys that is neither null nor blank, as trimmed text.
std::optional<QString> firstText(const Json &map, std::initializer_list<const char *> keys);

// The caller's address, else the one the player reaches this machine at (asked through http); none when there is
// neither, with the command's "无法获取本地局域网IP地址" line.
QCoro::Task<std::optional<QString>> address(DeviceHttpClient &http, QString name, std::optional<QString> ip = std::nullopt);

// What of the reply reaches the log before it is read: nothing, its raw form, its raw form
// masked, or its raw and its normalised form.
enum class ReplyLog { none, raw, rawMasked, rawAndNormalized };
QCoro::Task<DeviceAnswer> send(DeviceHttpClient &http, QString name, ApiRequest request, ReplyLog replyLog);

} // namespace DeviceCommand
