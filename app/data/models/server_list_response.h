/*
 * Declares a server record, the reply that lists servers and the reply to a server operation. Both
 * replies start as failures with a message already set, so defaultValue() alone describes a failed
 * call.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

struct ServerModel {
    QString servername;
    QString serveradd;
    qint64 isLogin = 0;
    /* A record built without a type counts as NFS. */
    QString serverType = QStringLiteral("NFS");
    static ServerModel fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const;
    QString toString() const;
};

struct ServerListResponse {
    bool isSuccess = false;
    QString message = QStringLiteral("获取服务器列表失败");
    QList<ServerModel> data;
    static ServerListResponse fromJson(const nlohmann::ordered_json &value);
    static ServerListResponse defaultValue() { return {}; }
};

struct ServerOperationResponse {
    qint64 code = 0;
    QString message = QStringLiteral("操作失败");
    bool data = false;
    bool isSuccess = false;
    static ServerOperationResponse fromJson(const nlohmann::ordered_json &map);
    static ServerOperationResponse defaultValue() { return {}; }
    QString toString() const;
};
