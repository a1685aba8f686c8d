#pragma once

#include "kugoumusic/data/models/kugou_mine_models.h"
#include "kugoumusic/data/services/kugou_mine_collections.h"
#include "kugoumusic/data/services/kugou_recent_plays.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>

#include <chrono>
#include <functional>

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The Mine tab's overview and the signed-in user's profile, read and edited.
class KugouMineAccount : public virtual KugouMineCollections, public virtual KugouRecentPlays {
public:
    // Given the interim overview of the Mine tab (see _fetchMineOverview).
    using MineBasicReady = std::function<void(const KugouMineOverviewPayload &)>;

    // The calls pages make. Each gives the reply's data or how the call failed: an expired login
    // as signedOut (its text "KugouAuthExpiredException: " and the message), a refused or unusable
    // reply with the message the service answered. Each runs the implementation of the same name
    // with a leading underscore, below, which raises; what it raises becomes the failure here and
    // nowhere else. The implementations raise ServiceError (signedOut for an expired login) or the
    // HTTP client's errors; a test's fake replaces them.
    QCoro::Task<ServiceResult<KugouMineOverviewPayload>> fetchMineOverview(bool forceRecentPlayed = false,
                                                                           MineBasicReady onBasicReady = {});
    QCoro::Task<ServiceResult<KugouMineUser>> updateMineUserAvatar(QByteArray imageBytes);
    QCoro::Task<ServiceResult<void>> updateMineUserName(QString name);

    // The Mine tab's overview: the profile and three lists, then three counters. The interim
    // overview (counters 0) goes to onBasicReady once the first four are in; signed out the
    // empty overview comes back at once and nothing is sent.
    virtual QCoro::Task<KugouMineOverviewPayload> _fetchMineOverview(bool forceRecentPlayed = false, MineBasicReady onBasicReady = {});
    virtual QCoro::Task<KugouMineUser> _fetchMineUserInfo();
    static KugouMineUser _parseMineUser(const Json &data);
    static KugouMineVip _resolveMineVipInfo(const Json &profile);
    // Whether a membership end lies after now. A bare 10- or 13-digit text is an epoch in
    // seconds or milliseconds; other texts are read as a date, then by their digits.
    static bool _isVipEndTimeInFuture(const QString &text);
    static std::optional<QDateTime> _vipEndMoment(const QString &text);
    void setMineTimeoutsForTesting(std::chrono::milliseconds primary, std::chrono::milliseconds secondary)
    {
        m_primaryTimeout = primary;
        m_secondaryTimeout = secondary;
    }
    // Profile edits of the signed-in user. The avatar's bytes are uploaded, the file name the
    // service answers is set as the avatar and the profile is read again; the nickname is sent
    // trimmed. Signed out, blank names and empty bytes fail before anything is sent.
    virtual QCoro::Task<KugouMineUser> _updateMineUserAvatar(QByteArray imageBytes);
    virtual QCoro::Task<QString> _uploadMineUserAvatar(QByteArray imageBytes);
    virtual QCoro::Task<> _updateMineUserName(QString name);
    // The signed request of the profile edits: error_code 0, then no non-zero code, status or
    // error_code inside data (a text data reads as {"value": text}).
    QCoro::Task<Json> _postUserProfileMutationWithSignature(QString fallbackMessage, QString path, Json payload);
    static QString _extractUploadedAvatarName(const Json &data);

private:
    std::chrono::milliseconds m_primaryTimeout{std::chrono::seconds(12)};
    std::chrono::milliseconds m_secondaryTimeout{std::chrono::seconds(8)};
};
