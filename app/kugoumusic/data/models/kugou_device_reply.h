#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

// The small readers every reply of the player's Kugou app goes through. The device is loose in
// what it sends: numbers come as texts, flags as numbers, objects as JSON text or not at all.
namespace KugouDeviceReply {

using Json = nlohmann::ordered_json;

// An object unchanged; anything else (none, a list, a text, a number) reads as an empty object.
Json _asMap(const Json *value);
Json _asMap(const Json &value);
// The value of the first key that is present and not null; nullptr when none is.
const Json *_readFirst(const Json &map, std::initializer_list<const char *> keys);
// The text form of a value, trimmed; the empty text for none and null.
QString _textOf(const Json *value);
// The first candidate whose trimmed text form is not empty; the empty text when none is.
QString _firstNonEmptyString(std::initializer_list<const Json *> candidates);
// A flag unchanged, a number true when not 0, a text true only for "1", "true" or "yes".
bool _asBool(const Json *value);
// An integer unchanged, a real truncated toward zero, a text parsed as a decimal integer.
std::optional<qint64> _asNullableInt(const Json *value);
// 1 or 200 as an integer, or a value whose trimmed text is "1" or "200" (200.0 is not).
bool _isSuccessCode(const Json *value);

// The member of a map, or nullptr.
const Json *member(const Json &map, const char *key);

// Lower-cased playback state: data playbackState, data playback_state, then the same at the top.
QString playbackStateOf(const Json &reply);
// First non-empty of message, msg, error_msg.
QString messageTextOf(const Json &reply);
// data requestId, data request_id, requestId, request_id, then the fallback.
QString _extractResponseRequestId(const Json &reply, const QString &fallback);

// Buffering, pending or preparing; a pending flag in data; code 100; or "accepted" with a request id.
bool _isPlaybackPendingResponse(const std::optional<Json> &reply);
// The device has no result for the id yet (a 404 that is neither an error state nor an empty queue).
bool _isResultCacheMiss(const Json &result);
// A pending reply or a success code; false for none.
bool isSuccess(const std::optional<Json> &reply);
// The text a user sees for a reply, with the caller's fallback.
QString messageOf(const std::optional<Json> &reply, const QString &fallback);

} // namespace KugouDeviceReply

// One quality the player's Kugou app offers.
struct KugouMusicQualityOption {
    QString key;
    QString label;
    // key: key, qualityKey, quality; label: label, title, name. A non-object reads as empty.
    static KugouMusicQualityOption fromJson(const nlohmann::ordered_json &value);
    bool operator==(const KugouMusicQualityOption &) const = default;
};

// The player's Kugou quality options and its default.
struct KugouMusicQualityState {
    QString defaultQualityKey;
    QString defaultQualityLabel;
    QList<KugouMusicQualityOption> options;
    // Read from the whole reply: data's quality object first, else the top-level one, else data.
    static KugouMusicQualityState fromReply(const nlohmann::ordered_json &reply);
    bool operator==(const KugouMusicQualityState &) const = default;
};

// The player's answer about its Kugou account. The token is a secret: never logged.
struct KugouDeviceLoginState {
    bool loggedIn = false;
    bool installed = true;
    QString message;
    QString sourcePlatform;
    QString deviceId;
    QString userId;
    QString token;
    qint64 expireTime = 0;
    qint64 updatedAt = 0;
    std::optional<KugouMusicQualityState> quality;

    // The state when the device gave no reply: not signed in, installed, "登录状态未知".
    static KugouDeviceLoginState noAnswer();
    static KugouDeviceLoginState fromReply(const nlohmann::ordered_json &reply);
    // The reply's login flag (data first, then the reply), or nullptr.
    static const nlohmann::ordered_json *loginFlagOf(const nlohmann::ordered_json &reply);
};
