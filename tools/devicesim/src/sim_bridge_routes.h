#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "sim_kugou_credentials.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace devicesim {

class DeviceSimulator;

// The streaming apps on the player that the app drives through the device: Kugou, NetEase and
// Apple Music. Each holds a test sign-in and records the commands it took.
struct SimBridges {
    struct Kugou {
        bool installed = true;
        bool signedIn = true;
        QString deviceId = QStringLiteral("kg-dev-5a1c9e");
        QString userId = QStringLiteral("884213007");
        QString token = QStringLiteral("kgT0k3n.9f8e7d6c5b4a39281706f5e4d3c2b1a0");
        qint64 expireTime = 1893456000;
        qint64 updatedAt = 1765700000000;
        QString qualityKey = QStringLiteral("high");
        QString selectionMode = QStringLiteral("auto");
        // Play outcomes by request id: a play is accepted as pending (code 100), stays pending for
        // this many result polls (-1: for ever) and then ends with the final code and message.
        int pendingPolls = 1;
        int finalCode = 200;
        QString finalMessage = QStringLiteral("play_success");
        QMap<QString, int> playPolls;
        QList<nlohmann::ordered_json> plays;
        // When set, the player announces an accepted play over its WebSocket as a pending track
        // frame of its Kugou app and, once the play has succeeded, reports the started song as
        // what plays and pushes its playing state.
        bool reportsPlays = false;
        QMap<QString, nlohmann::ordered_json> playTracks;  // the started track by request id
        QList<nlohmann::ordered_json> queueAdds;
        // How the player's Kugou app answers a list add: it appends, it times out ("添加超时，请稍后",
        // code 408), or it answers 408 with another message. Every body is recorded either way.
        enum class ListAddFault { none, addTimeout, otherTimeout };
        ListAddFault listAddFault = ListAddFault::none;
        QList<nlohmann::ordered_json> events;
        QString lastLogoutReason;
        // Scripted sign-in answers: auth/status answers this reply as it is when set; auth/apply
        // names this membership under data.user (none when empty) or refuses with the message.
        std::optional<nlohmann::ordered_json> authStatusReply;
        // Scripted login check and quality answers, sent as they are when set.
        std::optional<nlohmann::ordered_json> loginReply;
        std::optional<nlohmann::ordered_json> qualityReply;
        QString vipType;
        QString applyRefusal;
        QList<nlohmann::ordered_json> authApplies;
        int logoutCalls = 0;
        // quality/set calls in the automatic mode.
        int automaticQualitySets = 0;
        // The quality options the player's Kugou app offers (key, label); empty offers the four
        // standard ones. A refused quality/set answers code 500 and changes nothing.
        QList<std::pair<QString, QString>> qualityOptions;
        bool refuseQualitySet = false;
        QList<nlohmann::ordered_json> qualitySets; // every quality/set body
        // The open-API credentials handed over by key exchange, and the exchange's faults.
        SimKugouCredentials credentials;
    } kugou;
    struct NetEase {
        bool signedIn = true;
        QString accessToken = QStringLiteral("ne_at_3b9c1f7e2d4a6b8c0e1f3a5b7c9d1e2f");
        QString userId = QStringLiteral("31547720");
        QString deviceId = QStringLiteral("ne-dev-77aa");
        QString qualityKey = QStringLiteral("lossless");
        QString preference = QStringLiteral("master_first");
        // The quality answer carries qualityKey and preference in data, or beside code.
        bool qualityAtTopLevel = false;
        // The supportedQualities list of the quality answer, as sent; null leaves it out.
        nlohmann::ordered_json supportedQualities = nlohmann::ordered_json::array({"standard", "exhigh", "lossless", "hires", "dolby", "jymaster"});
        // How a quality change is answered: echoing the new preference, a 200 without it, a
        // refusal with code 500, or code 1 with the echo.
        enum class QualitySet { echo, noEcho, refuse, codeOne };
        QualitySet qualitySet = QualitySet::echo;
        QList<nlohmann::ordered_json> qualitySets; // every change request body
        // The version of the cloud-music service, reported as the sign-in answer's sign; a null
        // text leaves sign out.
        QString serviceVersion = QStringLiteral("3.2.0");
        // A scripted sign-in answer sent as it is instead of the built one; null sends the built
        // one. loginSilent answers the sign-in with a body that is no JSON at all.
        nlohmann::ordered_json loginAnswer;
        bool loginSilent = false;
        QList<QList<std::pair<QString, QString>>> plays;     // the form fields of every play
        QList<QList<std::pair<QString, QString>>> queueAdds; // the query of every list add
        // The n-th play or list add (1-based, counted over the lists above) is refused; 0: none.
        int refusePlayAt = 0;
        // A play is then reported as what the player plays (its now-playing snapshot), after
        // startDelayMs.
        bool reportsPlays = true;
        int startDelayMs = 1500;
        int refuseListAddAt = 0;
        // The request signer (sim_netease_sign_routes.cpp): a scripted fault by name ("404",
        // "405", "400", "no_handler", "code500", "silence", "other_path", "other_method",
        // "expired", "expires_zero", "expires_absent", "bad_tag", "bad_base64",
        // "other_algorithm", "empty_query"), every request body, and the last query it signed.
        QString signFault;
        QList<nlohmann::ordered_json> signRequests;
        nlohmann::ordered_json lastSignedQuery;
    } netease;
    struct Apple {
        QString developerToken = QStringLiteral("eyJhbGciOiJFUzI1NiIsImtpZCI6IlNJTURFViJ9.eyJpc3MiOiJ2bG0ifQ.c2ltLXNpZ25hdHVyZQ");
        QString userToken = QStringLiteral("AmXk9Qv7TzP4sN2wLrB8yH1cF6dJ0eG5uI3oK");
        // Sent after the user token and "&&&"; an empty version sends the token alone.
        QString appVersion = QStringLiteral("1.4.2");
        // How the sign-in answer is shaped. A text body, a 500 or a slow answer are faults.
        enum class Login {
            tokensInData,     // code 200, both tokens under data
            tokensTopLevel,   // code 200, both tokens beside code
            signedOutFlag,    // is_login "no" at the top level
            dataFalse,        // code 200 with data false
            expiredPhrase,    // code 401, message "Token Expired"
            noUserToken,      // code 200, only the developer token
            codeZero,         // code 0, nothing else
            loginTimedOut,    // code 408, "登录超时": the player's own sign-in timed out
        };
        Login login = Login::tokensInData;
        // Every sign-in's forceRefresh flag, in order. A forced one issues a new developer token.
        QList<bool> loginForced;
        int renewals = 0;
        // The playback reports pushed on the WebSocket after each accepted command, in order
        // ("preparing", "playing", "unplayable", "failed", "stopped", ...), with its request id.
        QStringList pushStates;
        // The reports carry this request id in place of the command's when it is set, and
        // "request_id", "song_id", "next_song_id" in place of the camel-case keys when asked.
        QString pushRequestId;
        bool pushSnakeCase = false;
        // The gap before the first report and between reports.
        int pushIntervalMs = 30;
        // With checking on, a command is refused unless it keeps the player app's rules (at most
        // ten songs, lists that describe the songs, true/false flags, a start inside the list)
        // and carries a request id of the app's form. Off, only a command without songs is refused.
        bool checkCommands = false;
        // Why the last refused command was refused.
        QString lastRefusal;
        QList<QList<std::pair<QString, QString>>> plays;
        QList<QList<std::pair<QString, QString>>> playlists;
        QList<QList<std::pair<QString, QString>>> queueAdds;
        QList<QList<std::pair<QString, QString>>> selects;
        // The song ids of the Apple Music queue the app holds; when set, a selection's index
        // must name the selected song in it.
        QStringList queue;
        // When set, a song the app starts (one song, or a list from its start) becomes what the
        // player reports as playing once the "playing" report of pushStates has gone out.
        bool reportsPlays = false;
    } apple;
};

// The streaming apps on the player a user can be signed in to.
enum class SimService { kugou, netease, apple };

// Signs the player's app of the service out, as a user does on the player, or back in with the
// simulator's test sign-in. Signed out, Kugou still names the player's identity, NetEase answers
// is_login false and Apple Music answers that the user has not authorised the app.
void setSignedIn(SimBridges &bridges, SimService service, bool signedIn);

// The services of a comma-separated list ("kugou", "netease", "apple", or "all" for the three);
// false, with the unknown name, when the list names another.
bool parseServices(const QString &list, QList<SimService> *services, QString *unknown);

} // namespace devicesim
