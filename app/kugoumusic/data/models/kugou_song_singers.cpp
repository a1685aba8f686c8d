#include "kugoumusic/data/models/kugou_song_singers.h"

#include "kugoumusic/data/services/kugou_value_rules.h"

#include <QtCore/QStringList>

QList<KugouSongSinger> kugouSongSingers(const QString &singerId, const QString &singerName, const QList<KugouSongSinger> &singers)
{
    QList<KugouSongSinger> all = singers;
    if (singers.isEmpty()) {
        const QStringList names = KugouValueRules::_splitSingerNames(singerName);
        for (int i = 0; i < names.size(); ++i)
            all.append(KugouSongSinger{i == 0 ? singerId : QString(), names.at(i), QString()});
        if (singerName.trimmed().isEmpty() && !singerId.trimmed().isEmpty())
            all.append(KugouSongSinger{singerId.trimmed(), QString(), QString()});
    }
    QList<KugouSongSinger> out;
    for (const KugouSongSinger &singer : KugouValueRules::_dedupeSongSingers(all))
        out.append(KugouSongSinger{singer.singerId.trimmed(), singer.singerName.trimmed(), singer.avatarUrl.trimmed()});
    return out;
}
