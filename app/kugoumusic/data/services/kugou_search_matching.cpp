#include "kugoumusic/data/services/kugou_search_matching.h"

#include <QtCore/QRegularExpression>

namespace {

QString comparedName(const QString &name, bool compactSpaces = true)
{
    QString t = name.trimmed();
    if (compactSpaces) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        t.remove(blanks);
    }
    return t.toLower();
}

} // namespace

std::optional<KugouSearchSinger> kugouPickSearchSinger(const QList<KugouSearchSinger> &candidates, const QString &name, bool compactSpaces)
{
    QList<KugouSearchSinger> kept;
    for (const KugouSearchSinger &c : candidates)
        if (!c.singerId.trimmed().isEmpty())
            kept.append(c);
    const QString target = comparedName(name, compactSpaces);
    for (const KugouSearchSinger &c : kept) {
        const QString compared = comparedName(c.singerName, compactSpaces);
        if (!compared.isEmpty() && compared == target)
            return c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.first();
}

std::optional<KugouSearchAlbum> kugouPickSearchAlbum(const QList<KugouSearchAlbum> &candidates, const QString &albumName,
                                                        const QString &singerName)
{
    QList<KugouSearchAlbum> kept;
    for (const KugouSearchAlbum &c : candidates)
        if (!c.albumId.trimmed().isEmpty())
            kept.append(c);
    const QString album = comparedName(albumName);
    const QString singer = comparedName(singerName);
    for (const KugouSearchAlbum &c : kept) {
        const QString a = comparedName(c.albumName);
        const QString s = comparedName(c.singerName);
        if (!a.isEmpty() && a == album && !s.isEmpty() && s == singer)
            return c;
    }
    for (const KugouSearchAlbum &c : kept) {
        const QString a = comparedName(c.albumName);
        if (!a.isEmpty() && a == album)
            return c;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.first();
}
