/*
 * Plays an editable account whose four handlers share one DemoProfile, kept alive by the
 * shared_ptr each of them holds. An avatar takes two requests: the upload stores the bytes and
 * returns a file name, and the update that sends this name back publishes them.
 */
#include "kugou/support/kugou_profile_fixtures.h"

#include <QtCore/QByteArray>

#include <memory>

namespace kugoufake {

namespace {

using Json = KugouOpenApiFake::Json;

// Only one upload is pending at a time; a second replaces the first, whose name can then no longer
// be set.
struct DemoProfile {
    Json info = Json::object();
    QByteArray pendingBytes;
    QString pendingName;
    int uploads = 0;
};

// A missing key or a value that is not a string reads as empty, which the handlers refuse like any
// empty input.
QString text(const Json &payload, const char *key)
{
    const auto it = payload.find(key);
    return it != payload.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

void installProfileDemoRoutes(KugouOpenApiFake &fake, KugouOpenApiFake *imageHost)
{
    auto profile = std::make_shared<DemoProfile>();
    // Reads the fixed answer, not a handler, so a starting profile must be set with answer()
    // before this call.
    const QByteArray earlier = fake.answerFor(QStringLiteral("/user/info")).body;
    const Json reply = Json::parse(earlier.constData(), earlier.constData() + earlier.size(), nullptr, false);
    if (reply.is_object() && reply.contains("data") && reply["data"].is_object())
        profile->info = reply["data"];
    // The address is read once, here, so the image host must already be listening; it must also
    // outlive the handlers that use it.
    const QString base = imageHost ? imageHost->baseUrl() : QString();
    fake.handle(QStringLiteral("/user/info"), [profile](const Json &) { return KugouOpenApiFake::success(profile->info); });
    fake.handle(QStringLiteral("/user/update_nickname"), [profile](const Json &payload) {
        const QString name = text(payload, "nickname").trimmed();
        if (name.isEmpty())
            return KugouOpenApiFake::failure(20001, QStringLiteral("昵称不能为空"));
        profile->info["nickname"] = name.toStdString();
        return KugouOpenApiFake::success(Json::object());
    });
    fake.handle(QStringLiteral("/user/upload_avatar"), [profile](const Json &payload) {
        const QByteArray bytes = QByteArray::fromBase64(text(payload, "avatar_data").toLatin1());
        if (bytes.isEmpty())
            return KugouOpenApiFake::failure(20002, QStringLiteral("头像图片为空"));
        profile->pendingBytes = bytes;
        profile->pendingName = QStringLiteral("demo_avatar_%1.jpg").arg(++profile->uploads);
        return KugouOpenApiFake::success(Json{{"filename", profile->pendingName.toStdString()}});
    });
    fake.handle(QStringLiteral("/user/update_pic"), [profile, imageHost, base](const Json &payload) {
        const QString name = text(payload, "pic");
        if (name.isEmpty() || name != profile->pendingName)
            return KugouOpenApiFake::failure(20003, QStringLiteral("头像文件不存在"));
        // Without an image host the request still succeeds, but the avatar in the profile stays as
        // it was.
        if (imageHost) {
            imageHost->picture(QStringLiteral("/avatar/") + name, profile->pendingBytes, QByteArrayLiteral("image/jpeg"));
            profile->info["avatar"] = QString(base + QStringLiteral("/avatar/") + name).toStdString();
        }
        return KugouOpenApiFake::success(Json::object());
    });
}

} // namespace kugoufake
