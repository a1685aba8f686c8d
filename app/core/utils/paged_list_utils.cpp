#include "core/utils/paged_list_utils.h"

#include <QtCore/QString>

QString listContentStateName(ListContentState state)
{
    switch (state) {
    case ListContentState::loading:
        return QStringLiteral("ListContentState.loading");
    case ListContentState::error:
        return QStringLiteral("ListContentState.error");
    case ListContentState::empty:
        return QStringLiteral("ListContentState.empty");
    case ListContentState::content:
        break;
    }
    return QStringLiteral("ListContentState.content");
}
