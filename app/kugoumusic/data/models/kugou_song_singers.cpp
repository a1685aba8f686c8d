#include "kugoumusic/data/models/kugou_song_singers.h"

#include "kugoumusic/data/services/kugou_value_rules.h"

#include <QtCore/QStringList>

QList<KugouSongSingerDto> kugouSongSingers(const QString &singerId, const QString &singerName, const QList<KugouSongSingerDto> &singers)
{
    QList<KugouSongSingerDto> all = singers;
    if (singers.isEmpty()) {
        const QStringList names = KugouValueRules::_splitSingerNames(singerName);
        for (int i = 0; i < names.size(); ++i)
            all.append(KugouSongSingerDto{i == 0 ? singerId : QString(), names.at(i), QString()});
        if (singerName.trimmed().isEmpty() && !singerId.trimmed().isEmpty())
            all.append(KugouSongSingerDto{singerId.trimmed(), QString(), QString()});
    }
    QList<KugouSongSingerDto> out;
    for (const KugouSongSingerDto &singer : KugouValueRules::_dedupeSongSingers(all))
        out.append(KugouSongSingerDto{singer.singerId.trimmed(), singer.singerName.trimmed(), singer.avatarUrl.trimmed()});
    return out;
}
