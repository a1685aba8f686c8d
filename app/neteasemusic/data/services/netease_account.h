/*
 * Offers each account call in two forms: an underscore coroutine that does the work, and a public
 * one that passes its arguments on unchanged and wraps the task with serviceResultOf. A new call
 * needs both forms to keep that error handling. The base is virtual, so a class joining this one
 * with other virtual heirs of NetEaseLibrary holds a single copy of it.
 */
#pragma once

#include "neteasemusic/data/models/netease_mine_profile.h"
#include "neteasemusic/data/services/netease_library.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's profile, counts, liked and recent songs and followed artists.
class NetEaseAccount : public virtual NetEaseLibrary {
public:
    // ---- The signed-in user's account ----
    QCoro::Task<ServiceResult<NetEaseMineProfile>> getMineProfile() { return serviceResultOf(_getMineProfile()); }
    QCoro::Task<ServiceResult<NetEaseMineSummaryPayload>> getMineSummary() { return serviceResultOf(_getMineSummary()); }
    // Not a coroutine itself; limit and offset go by value into the underscore coroutine, so the
    // task does not depend on the caller's variables.
    QCoro::Task<ServiceResult<Cards>> getMineLikedSongs(int limit, int offset)
    {
        return serviceResultOf(_getMineLikedSongs(limit, offset));
    }
    QCoro::Task<ServiceResult<Cards>> getMineRecentPlaySongs() { return serviceResultOf(_getMineRecentPlaySongs()); }
    QCoro::Task<ServiceResult<Cards>> getMineCollectedArtists(int limit, int offset)
    {
        return serviceResultOf(_getMineCollectedArtists(limit, offset));
    }
    // The defaults describe a user without membership: no badge, level 0 and empty texts.
    struct VipPresentation {
        bool show = false;
        QString badge;
        int level = 0;
        QString expireText;
    };
    static VipPresentation _resolveVipPresentation(const Json &data, const QString &serviceExpireText);
    static QList<Json> _extractRecentPlaySongRows(const Json &answer);

    // The calls above, raising their failures; the public ones give them as results.
    QCoro::Task<NetEaseMineProfile> _getMineProfile();
    QCoro::Task<NetEaseMineSummaryPayload> _getMineSummary();
    QCoro::Task<Cards> _getMineLikedSongs(int limit, int offset);
    QCoro::Task<Cards> _getMineRecentPlaySongs();
    QCoro::Task<Cards> _getMineCollectedArtists(int limit, int offset);
};
