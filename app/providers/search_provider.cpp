#include "providers/search_provider.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "data/repositories/search_repository.h"

QCoro::Task<QList<MusicModel>> SearchProvider::getAlbumSongs(QString album)
{
    try {
        co_return co_await SearchRepository::instance().getAlbumSongs(album);
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("SearchProvider: 获取专辑歌曲失败: ") + errorText(error));
    }
    co_return QList<MusicModel>();
}
