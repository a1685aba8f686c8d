#pragma once

#include <QtCore/QString>

// Why renaming or deleting a self-made playlist failed; screens show a message per code.
enum class KugouPlaylistMutationErrorCode { invalidPlaylistId, emptyPlaylistName, loginRequired, invalidPlaylistExtraId, renameFailed, deleteFailed };

inline QString kugouPlaylistMutationErrorCodeName(KugouPlaylistMutationErrorCode code)
{
    switch (code) {
    case KugouPlaylistMutationErrorCode::invalidPlaylistId: return QStringLiteral("invalidPlaylistId");
    case KugouPlaylistMutationErrorCode::emptyPlaylistName: return QStringLiteral("emptyPlaylistName");
    case KugouPlaylistMutationErrorCode::loginRequired: return QStringLiteral("loginRequired");
    case KugouPlaylistMutationErrorCode::invalidPlaylistExtraId: return QStringLiteral("invalidPlaylistExtraId");
    case KugouPlaylistMutationErrorCode::renameFailed: return QStringLiteral("renameFailed");
    case KugouPlaylistMutationErrorCode::deleteFailed: return QStringLiteral("deleteFailed");
    }
    return QString();
}

// "KugouPlaylistMutationErrorCode.<name>".
inline QString toString(KugouPlaylistMutationErrorCode code)
{
    return QStringLiteral("KugouPlaylistMutationErrorCode.") + kugouPlaylistMutationErrorCodeName(code);
}
