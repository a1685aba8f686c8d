#include "core/utils/music_cover_url_builder.h"

#include <QCryptographicHash>

bool MusicCoverUrlBuilder::_isRemoteUrl(const QString &reference)
{
    const QString l = reference.toLower();
    return l.startsWith(QLatin1String("http://")) || l.startsWith(QLatin1String("https://"));
}

QString MusicCoverUrlBuilder::encodeQueryComponent(const QString &text)
{
    static const char *const kHex = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
            || QByteArrayView("-_.!~*'()").contains(char(b))) {
            out.append(QLatin1Char(char(b)));
        } else if (b == ' ') {
            out.append(QLatin1Char('+'));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[b >> 4]));
            out.append(QLatin1Char(kHex[b & 0xF]));
        }
    }
    return out;
}

std::optional<QString> MusicCoverUrlBuilder::build(const std::optional<QString> &coverArt, const QString &baseUrl)
{
    const QString ref = coverArt.value_or(QString()).trimmed();
    if (ref.isEmpty())
        return std::nullopt;
    if (_isRemoteUrl(ref))
        return ref;
    QString base = baseUrl.trimmed();
    if (base.isEmpty())
        return std::nullopt;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1String("/music/cover?path=") + encodeQueryComponent(ref);
}

QString MusicCoverUrlBuilder::sanitizeFileName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (QStringView(u"<>:/\\|?*\"").contains(c))
            c = QLatin1Char('_');
    return out;
}

QString MusicCoverUrlBuilder::coverFileName(const QString &songName, const QString &requestedPath)
{
    const QByteArray digest = QCryptographicHash::hash(requestedPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("cover_") + sanitizeFileName(songName) + QLatin1Char('_') + QString::fromLatin1(digest)
           + QLatin1String(".jpg");
}

QString MusicCoverUrlBuilder::singerPhotoFileName(const QString &artistName)
{
    return QStringLiteral("singer_") + sanitizeFileName(artistName) + QLatin1String(".jpg");
}
