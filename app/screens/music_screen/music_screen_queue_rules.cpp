#include "screens/music_screen/music_screen_queue_rules.h"
#include "screens/music_screen/queue_window.h"

#include "core/utils/managed_music_source_policy.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace MusicScreenQueue {

namespace {

const QRegularExpression &trackSuffixPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(.+\.(?:iso|cue|dff|dsf|wav|flac|ape|mp3|m4a|aac|ogg|opus|wma|alac|aiff?))#(?:track)?(\d+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString trimmedOr(const std::optional<QString> &v) { return v ? v->trimmed() : QString(); }

std::optional<QString> nonEmpty(const QString &v)
{
    if (v.isEmpty())
        return std::nullopt;
    return v;
}

// The part of s before its first character outside [0-9A-Za-z_-].
QString cutAtNonIdChar(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'
                        || c == u'-';
        if (!ok)
            return s.left(i);
    }
    return s;
}

// The first query value of t, read as a URI, for the keys in order that passes accept.
std::optional<QString> uriQueryValue(const QString &t, const QStringList &keys, const std::function<bool(const QString &)> &accept)
{
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    const QUrlQuery query(url);
    for (const QString &key : keys) {
        if (!query.hasQueryItem(key))
            continue;
        const QString v = query.queryItemValue(key, QUrl::FullyDecoded).trimmed();
        if (!v.isEmpty() && accept(v))
            return v;
    }
    return std::nullopt;
}

std::optional<QString> firstGroup(const QRegularExpression &re, const QString &t, const std::function<bool(const QString &)> &accept)
{
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString v = _decodePlaylistPathComponent(m.captured(1)).trimmed();
    if (v.isEmpty() || !accept(v))
        return std::nullopt;
    return v;
}

bool excludedAsUri(const QString &s)
{
    const QString lower = s.toLower();
    for (const char *prefix : {"http://", "https://", "content://", "file://", "external_"})
        if (lower.startsWith(QLatin1String(prefix)))
            return true;
    return lower.contains(QLatin1String("://")) || s.contains(u'|');
}

bool isLocalSourceValue(const std::optional<QString> &v)
{
    const QString s = trimmedOr(v).toLower();
    return s == QLatin1String("local") || s == QLatin1String("this_device") || s == QLatin1String("local_music");
}

std::optional<qint64> positive(std::optional<qint64> v)
{
    if (v && *v >= 1)
        return v;
    return std::nullopt;
}

} // namespace

// ---- Path rules.

QString _decodePlaylistPathComponent(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        if (i + 2 >= utf8.size() || !isxdigit(uchar(utf8.at(i + 1))) || !isxdigit(uchar(utf8.at(i + 2))))
            return text;
        bytes.append(char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0)));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

std::optional<qint64> _extractPlaylistTrackSuffix(const QString &value)
{
    const QRegularExpressionMatch m = trackSuffixPattern().match(_decodePlaylistPathComponent(value));
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(2).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString _stripPlaylistTrackSuffix(const QString &value)
{
    const QString t = _decodePlaylistPathComponent(value);
    const QRegularExpressionMatch m = trackSuffixPattern().match(t);
    return m.hasMatch() ? m.captured(1) : t;
}

bool _samePlaylistPath(const QString &a, const QString &b)
{
    const QString da = _decodePlaylistPathComponent(a.trimmed());
    const QString db = _decodePlaylistPathComponent(b.trimmed());
    if (da.isEmpty() || db.isEmpty())
        return false;
    return da == db || _stripPlaylistTrackSuffix(da) == _stripPlaylistTrackSuffix(db);
}

bool _samePlaylistTitle(const QString &a, const QString &b)
{
    const QString ta = a.trimmed();
    const QString tb = b.trimmed();
    return !ta.isEmpty() && !tb.isEmpty() && ta == tb;
}

bool _samePlaylistSongId(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a && b && _samePlaylistTitle(*a, *b);
}

// ---- Control source and stable key.

QString _resolveManagedPlaylistSourceFromValue(const QString &value)
{
    const std::optional<ManagedMusicSource> source = ManagedMusicSourcePolicy::resolveValue(value);
    return source ? ManagedMusicSourcePolicy::appId(*source) : QString();
}

QString _resolvePlaylistItemControlSource(const CurrentPlaylistItem &row)
{
    for (const QString &value : {row.sourcePlatform(), row.musicPath(), row.platformURL()}) {
        const QString package = _resolveManagedPlaylistSourceFromValue(value);
        if (!package.isEmpty())
            return package;
    }
    return QString();
}

QString rowTitle(const CurrentPlaylistItem &row)
{
    return row.title().isEmpty() ? row.name() : row.title();
}

QString _playlistItemStableKey(const CurrentPlaylistItem &row)
{
    const QString c = _resolvePlaylistItemControlSource(row);
    if (row.id() > 0)
        return c + QStringLiteral("::row=") + QString::number(row.id());
    const QString path = row.musicPath().trimmed();
    if (!path.isEmpty())
        return c + QStringLiteral("::") + path + QStringLiteral("#track=") + QString::number(row.trackId());
    return c + QStringLiteral("::id=") + QString::number(row.id()) + QStringLiteral(";order=") + QString::number(row.playOrder())
           + QStringLiteral(";title=") + rowTitle(row).trimmed();
}

// ---- Song ids.

std::optional<QString> _resolveCurrentExternalPlaylistSource(const ThirdPartyMusicInfo *info,
                                                             const std::optional<QString> &activeSource,
                                                             const std::optional<QString> &metadataKeySource)
{
    const std::optional<QString> keySource = metadataKeySource ? metadataKeySource : (info ? info->metadataKeySource : std::nullopt);
    const std::optional<ManagedMusicSource> source = ManagedMusicSourcePolicy::resolve(
        activeSource.value_or(QString()), info ? info->actualSource().value_or(QString()) : QString(),
        keySource.value_or(QString()), info ? info->songPath.value_or(QString()) : QString(),
        info ? info->source.value_or(QString()) : QString());
    if (!source)
        return std::nullopt;
    return ManagedMusicSourcePolicy::appId(*source);
}

std::optional<QString> _resolveKugouHifiSongIdFromRaw(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QString prefix = QStringLiteral("external_com.velmora.kugouhifi:");
    if (t.toLower().startsWith(prefix))
        return nonEmpty(cutAtNonIdChar(t.mid(prefix.size()).trimmed()));
    static const QRegularExpression plain(QStringLiteral(R"(^(?:kg)?\d+$)"), QRegularExpression::CaseInsensitiveOption);
    if (plain.match(t).hasMatch())
        return t;
    static const QRegularExpression key(QStringLiteral("(?:songId|song_id|id)=([^&]+)"), QRegularExpression::CaseInsensitiveOption);
    const auto any = [](const QString &) { return true; };
    if (std::optional<QString> v = firstGroup(key, t, any))
        return v;
    return uriQueryValue(t, {QStringLiteral("songId"), QStringLiteral("song_id"), QStringLiteral("id")}, any);
}

bool _isCloudMusicSongIdCandidate(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty() || excludedAsUri(t))
        return false;
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z_-]+$"));
    return re.match(s).hasMatch();
}

std::optional<QString> _resolveCloudMusicSongIdFromRaw(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    static const QString prefix = QStringLiteral("external_com.velmora.vlmcloudmusic:");
    if (t.toLower().startsWith(prefix)) {
        const QString id = cutAtNonIdChar(t.mid(prefix.size()).trimmed());
        return _isCloudMusicSongIdCandidate(id) ? std::optional<QString>(id) : std::nullopt;
    }
    if (_isCloudMusicSongIdCandidate(t))
        return t;
    static const QRegularExpression key(QStringLiteral("(?:songId|song_id|songid|id|mediaId|media_id)=([^&]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (std::optional<QString> v = firstGroup(key, t, _isCloudMusicSongIdCandidate))
        return v;
    return uriQueryValue(t,
                         {QStringLiteral("songId"), QStringLiteral("song_id"), QStringLiteral("songid"), QStringLiteral("id"),
                          QStringLiteral("mediaId"), QStringLiteral("media_id")},
                         _isCloudMusicSongIdCandidate);
}

bool _isAppleMusicSongIdCandidate(const QString &s)
{
    const QString t = s.trimmed();
    if (t.isEmpty() || excludedAsUri(t))
        return false;
    for (const QChar c : t)
        if (c.isSpace())
            return false;
    return true;
}

std::optional<QString> _takeAppleMusicSongIdSegment(const QString &s)
{
    static const QRegularExpression splitter(QStringLiteral(R"([\s/?&#]+)"));
    const QString first = s.trimmed().split(splitter).value(0).trimmed();
    return _isAppleMusicSongIdCandidate(first) ? std::optional<QString>(first) : std::nullopt;
}

std::optional<QString> _resolveAppleMusicSongIdFromRaw(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("applemusic:song:")))
        return _takeAppleMusicSongIdSegment(t.mid(16));
    if (lower.startsWith(QLatin1String("applemusic://song/")))
        return _takeAppleMusicSongIdSegment(t.mid(18));
    if (_isAppleMusicSongIdCandidate(t))
        return t;
    static const QRegularExpression key(QStringLiteral("(?:[?&](?:i|songId|song_id|songid|mediaId|media_id|id)=)([^&]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (std::optional<QString> v = firstGroup(key, t, _isAppleMusicSongIdCandidate))
        return v;
    return uriQueryValue(t,
                         {QStringLiteral("i"), QStringLiteral("songId"), QStringLiteral("song_id"), QStringLiteral("songid"),
                          QStringLiteral("mediaId"), QStringLiteral("media_id"), QStringLiteral("id")},
                         _isAppleMusicSongIdCandidate);
}

std::optional<QString> _resolveExternalSongIdBySource(const QString &package, const std::optional<QString> &raw)
{
    if (!raw)
        return std::nullopt;
    if (package == kKugouHifiPackage)
        return _resolveKugouHifiSongIdFromRaw(*raw);
    if (package == kCloudMusicPackage)
        return _resolveCloudMusicSongIdFromRaw(*raw);
    if (package == kAppleMusicPackage)
        return _resolveAppleMusicSongIdFromRaw(*raw);
    return std::nullopt;
}

std::optional<QString> _resolveKugouHifiSongId(const ThirdPartyMusicInfo *info)
{
    return info ? _resolveKugouHifiSongIdFromRaw(info->songPath.value_or(QString())) : std::nullopt;
}

std::optional<QString> _resolveCloudMusicSongId(const ThirdPartyMusicInfo *info)
{
    return info ? _resolveCloudMusicSongIdFromRaw(info->songPath.value_or(QString())) : std::nullopt;
}

std::optional<QString> _resolveAppleMusicSongId(const ThirdPartyMusicInfo *info)
{
    QString path = info ? trimmedOr(info->songPath) : QString();
    if (path.isEmpty())
        return std::nullopt;
    static const QString prefix = QStringLiteral("external_com.velmora.vlmapplemusic:");
    if (path.toLower().startsWith(prefix))
        path = path.mid(prefix.size()).trimmed();
    return _resolveAppleMusicSongIdFromRaw(path);
}

std::optional<QString> _resolveExternalSongId(const ThirdPartyMusicInfo *info, const QString &package)
{
    if (package == kKugouHifiPackage)
        return _resolveKugouHifiSongId(info);
    if (package == kCloudMusicPackage)
        return _resolveCloudMusicSongId(info);
    if (package == kAppleMusicPackage)
        return _resolveAppleMusicSongId(info);
    return std::nullopt;
}

std::optional<QString> _resolvePlaylistItemSongId(const CurrentPlaylistItem &row, const QString &package)
{
    for (const QString &value : {row.musicPath(), row.platformURL()}) {
        std::optional<QString> id = _resolveExternalSongIdBySource(package, value);
        if (id && !id->isEmpty())
            return id;
    }
    return std::nullopt;
}

// ---- Service classification.

bool _isKugouHifiInfo(const ThirdPartyMusicInfo *info)
{
    if (!info)
        return false;
    for (const std::optional<QString> &v : {info->actualSource(), info->metadataKeySource, info->source})
        if (trimmedOr(v).toLower() == kKugouHifiPackage)
            return true;
    const QString path = trimmedOr(info->songPath).toLower();
    return path.startsWith(QLatin1String("kugouhifi://")) || path.startsWith(QLatin1String("external_com.velmora.kugouhifi:"));
}

// ---- Matching.

QueueRowPath queueRowPathOf(const CurrentPlaylistItem &row)
{
    QueueRowPath path;
    path.decoded = _decodePlaylistPathComponent(row.musicPath().trimmed());
    path.stripped = _stripPlaylistTrackSuffix(path.decoded);
    return path;
}

QueueMatcher::QueueMatcher(const QList<CurrentPlaylistItem> &rows, const QList<QueueRowPath> *paths)
    : m_rows(rows)
    , m_paths(paths && paths->size() == rows.size() ? paths : nullptr)
    , m_decoded(m_paths ? 0 : rows.size())
    , m_stripped(m_paths ? 0 : rows.size())
{
}

const QString &QueueMatcher::decodedPath(qsizetype i)
{
    if (m_paths)
        return m_paths->at(i).decoded;
    if (!m_decoded[i])
        m_decoded[i] = _decodePlaylistPathComponent(m_rows.at(i).musicPath().trimmed());
    return *m_decoded[i];
}

const QString &QueueMatcher::strippedPath(qsizetype i)
{
    if (m_paths)
        return m_paths->at(i).stripped;
    if (!m_stripped[i])
        m_stripped[i] = _stripPlaylistTrackSuffix(decodedPath(i));
    return *m_stripped[i];
}

bool QueueMatcher::samePathAsRow(qsizetype i, const QString &target)
{
    if (!m_targetRaw || *m_targetRaw != target) {
        m_targetRaw = target;
        m_targetDecoded = _decodePlaylistPathComponent(target.trimmed());
        m_targetStripped = _stripPlaylistTrackSuffix(m_targetDecoded);
    }
    const QString &decoded = decodedPath(i);
    if (decoded.isEmpty() || m_targetDecoded.isEmpty())
        return false;
    return decoded == m_targetDecoded || strippedPath(i) == m_targetStripped;
}

std::optional<bool> QueueMatcher::_durationScopedPlaylistMatch(qsizetype row, std::optional<qint64> durationMs)
{
    if (!durationMs || *durationMs <= 0 || row < 0 || row >= m_rows.size() || m_rows.at(row).duration() <= 0)
        return std::nullopt;
    const QString &path = strippedPath(row);
    if (path.isEmpty())
        return std::nullopt;
    const QString memoKey = path + QChar(0) + QString::number(*durationMs);
    auto memo = m_durationMemo.constFind(memoKey);
    qsizetype match = -1;
    if (memo != m_durationMemo.constEnd()) {
        match = *memo;
    } else {
        int siblings = 0;
        int close = 0;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const CurrentPlaylistItem &other = m_rows.at(i);
            if (other.trackId() < 1 || strippedPath(i) != path)
                continue;
            ++siblings;
            if (other.duration() > 0 && qAbs(other.duration() - *durationMs) <= kDurationToleranceMs) {
                ++close;
                match = i;
            }
        }
        if (siblings <= 1 || close != 1)
            match = -1;
        m_durationMemo.insert(memoKey, match);
    }
    if (match < 0)
        return std::nullopt;
    return _playlistItemStableKey(m_rows.at(match)) == _playlistItemStableKey(m_rows.at(row));
}

bool QueueMatcher::_isCurrentPlaylistItemResolved(const CurrentPlaylistItem &row, const MusicModel *music,
                                                  const ThirdPartyMusicInfo *info, qsizetype rowIndex)
{
    const std::optional<QString> s = info ? _resolveCurrentExternalPlaylistSource(info) : std::nullopt;
    const std::optional<QString> r = s ? _resolvePlaylistItemSongId(row, *s) : std::nullopt;
    bool belongs = false;
    if (s) {
        const QString c = _resolvePlaylistItemControlSource(row);
        belongs = c == *s || (c.isEmpty() && r);
    }
    if (belongs) {
        const std::optional<QString> current = _resolveExternalSongId(info, *s);
        if (current && !current->isEmpty())
            return _samePlaylistSongId(current, r);
    }
    QString p = trimmedOr(info ? info->songPath : std::nullopt);
    if (p.isEmpty() && music)
        p = music->path().trimmed();
    const auto rowTrack = [&]() -> qint64 {
        if (row.trackId() >= 1)
            return row.trackId();
        return _extractPlaylistTrackSuffix(row.musicPath()).value_or(0);
    };
    // The caller's row index, when it names this row, lets the comparison use the cached paths.
    const bool indexed = rowIndex >= 0 && rowIndex < m_rows.size() && &m_rows.at(rowIndex) == &row;
    if (!p.isEmpty()) {
        if (indexed ? samePathAsRow(rowIndex, p) : _samePlaylistPath(row.musicPath(), p)) {
            std::optional<qint64> t = positive(info ? info->trackId : std::nullopt);
            if (!t && music)
                t = positive(music->trackId());
            if (!t)
                t = _extractPlaylistTrackSuffix(p);
            const qint64 rTrack = rowTrack();
            if (rTrack < 1 && (!t || *t < 1))
                return true;
            if (t && *t >= 1 && rTrack >= 1)
                return rTrack == *t;
            std::optional<qint64> d = info ? info->durationMs : std::nullopt;
            if (!d && music)
                d = music->duration();
            qsizetype index = rowIndex;
            if (index < 0 || index >= m_rows.size() || &m_rows.at(index) != &row) {
                index = -1;
                const QString key = _playlistItemStableKey(row);
                for (qsizetype i = 0; i < m_rows.size() && index < 0; ++i)
                    if (_playlistItemStableKey(m_rows.at(i)) == key)
                        index = i;
            }
            const std::optional<bool> scoped = index >= 0 ? _durationScopedPlaylistMatch(index, d) : std::nullopt;
            return scoped.value_or(false);
        }
        if (belongs) {
            const std::optional<QString> id = _resolveExternalSongIdBySource(*s, p);
            if (id && !id->isEmpty())
                return _samePlaylistSongId(id, r);
        }
        return false;
    }
    QString n = trimmedOr(info ? info->title : std::nullopt);
    if (n.isEmpty() && music)
        n = music->displayTitle().trimmed();
    if (n.isEmpty()) {
        const qint64 rTrack = rowTrack();
        qint64 t = info && info->trackId ? *info->trackId : 0;
        if (t == 0 && music)
            t = music->trackId().value_or(0);
        if (rTrack < 1 || t < 1)
            return row.isCurrentPlaying() == 1;
        return rTrack == t;
    }
    if (!s || belongs)
        return _samePlaylistTitle(rowTitle(row), n);
    return false;
}

const CurrentPlaylistItem *QueueMatcher::_resolvePlaylistBackedThirdPartyItem(const ThirdPartyMusicInfo *info)
{
    const QString p = info ? trimmedOr(info->songPath) : QString();
    if (p.isEmpty())
        return nullptr;
    const QString stripped = _stripPlaylistTrackSuffix(_decodePlaylistPathComponent(p));
    QList<qsizetype> candidates;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!decodedPath(i).isEmpty() && strippedPath(i) == stripped)
            candidates.append(i);
    if (candidates.isEmpty())
        return nullptr;
    if (candidates.size() == 1 && m_rows.at(candidates.first()).trackId() < 1)
        return nullptr;
    const auto only = [&](const std::function<bool(const CurrentPlaylistItem &)> &keep) -> const CurrentPlaylistItem * {
        const CurrentPlaylistItem *found = nullptr;
        for (qsizetype i : candidates) {
            if (!keep(m_rows.at(i)))
                continue;
            if (found)
                return nullptr;
            found = &m_rows.at(i);
        }
        return found;
    };
    std::optional<qint64> t = positive(info->trackId);
    if (!t)
        t = _extractPlaylistTrackSuffix(p);
    if (t && *t > 0)
        if (const CurrentPlaylistItem *row = only([&](const CurrentPlaylistItem &r) { return r.trackId() == *t; }))
            return row;
    if (info->durationMs && *info->durationMs > 0) {
        const qint64 d = *info->durationMs;
        if (const CurrentPlaylistItem *row = only([&](const CurrentPlaylistItem &r) {
                return r.duration() > 0 && qAbs(r.duration() - d) <= kDurationToleranceMs;
            }))
            return row;
    }
    const QString title = trimmedOr(info->title);
    if (!title.isEmpty())
        if (const CurrentPlaylistItem *row = only([&](const CurrentPlaylistItem &r) { return _samePlaylistTitle(rowTitle(r), title); }))
            return row;
    return nullptr;
}

bool _isLocalPlaylistBackedThirdPartyInfo(const ThirdPartyMusicInfo *info)
{
    if (!info)
        return false;
    const QString path = trimmedOr(info->songPath);
    const QString lower = path.toLower();
    if (path.isEmpty() || lower.startsWith(QLatin1String("external_")) || lower.startsWith(QLatin1String("http://"))
        || lower.startsWith(QLatin1String("https://")))
        return false;
    if (path.startsWith(u'/'))
        return true;
    return isLocalSourceValue(info->actualSource()) || isLocalSourceValue(info->metadataKeySource) || isLocalSourceValue(info->source);
}

namespace {

std::optional<ThirdPartyMusicInfo> playlistBackedInfo(const ThirdPartyMusicInfo *info, const QList<CurrentPlaylistItem> &rows,
                                                      const QList<QueueRowPath> *paths)
{
    if (!info)
        return std::nullopt;
    if (rows.isEmpty() || !_isLocalPlaylistBackedThirdPartyInfo(info))
        return *info;
    QueueMatcher matcher(rows, paths);
    const CurrentPlaylistItem *row = matcher._resolvePlaylistBackedThirdPartyItem(info);
    if (!row || rowTitle(*row).trimmed().isEmpty())
        return *info;
    ThirdPartyMusicInfo::Overrides o;
    o.title = rowTitle(*row).trimmed();
    if (!row->artist().trimmed().isEmpty())
        o.artist = row->artist().trimmed();
    if (!row->album().trimmed().isEmpty())
        o.album = row->album().trimmed();
    if (row->duration() >= 1)
        o.durationMs = row->duration();
    if (row->trackId() >= 1)
        o.trackId = row->trackId();
    return info->copyWith(o);
}

qsizetype currentRowIndex(const QList<CurrentPlaylistItem> &rows, const QList<QueueRowPath> *paths,
                          const MusicModel *music, const ThirdPartyMusicInfo *info)
{
    if (rows.isEmpty())
        return -1;
    const std::optional<ThirdPartyMusicInfo> backed = playlistBackedInfo(info, rows, paths);
    const ThirdPartyMusicInfo *effective = backed ? &*backed : nullptr;
    QueueMatcher matcher(rows, paths);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (matcher._isCurrentPlaylistItemResolved(rows.at(i), music, effective, i))
            return i;
    return -1;
}

std::optional<QString> currentRowKey(const QList<CurrentPlaylistItem> &rows, const QList<QueueRowPath> *paths,
                                     const std::optional<CurrentPlaylistItem> &deviceCurrent, const MusicModel *music,
                                     const ThirdPartyMusicInfo *info)
{
    const qsizetype index = currentRowIndex(rows, paths, music, info);
    if (index >= 0)
        return _playlistItemStableKey(rows.at(index));
    if (!deviceCurrent || rows.isEmpty())
        return std::nullopt;
    const std::optional<ThirdPartyMusicInfo> backed = playlistBackedInfo(info, rows, paths);
    QueueMatcher matcher(rows, paths);
    if (!matcher._isCurrentPlaylistItemResolved(*deviceCurrent, music, backed ? &*backed : nullptr))
        return std::nullopt;
    const QString key = _playlistItemStableKey(*deviceCurrent);
    for (const CurrentPlaylistItem &row : rows)
        if (_playlistItemStableKey(row) == key)
            return key;
    return std::nullopt;
}

} // namespace

std::optional<ThirdPartyMusicInfo> _resolvePlaylistBackedThirdPartyInfo(const ThirdPartyMusicInfo *info,
                                                                        const QList<CurrentPlaylistItem> &rows)
{
    return playlistBackedInfo(info, rows, nullptr);
}

qsizetype _resolveCurrentPlaylistItemIndex(const QList<CurrentPlaylistItem> &rows, const MusicModel *music,
                                           const ThirdPartyMusicInfo *info)
{
    return currentRowIndex(rows, nullptr, music, info);
}

std::optional<QString> _resolveCurrentPlaylistItemKey(const QList<CurrentPlaylistItem> &rows,
                                                      const std::optional<CurrentPlaylistItem> &deviceCurrent,
                                                      const MusicModel *music, const ThirdPartyMusicInfo *info)
{
    return currentRowKey(rows, nullptr, deviceCurrent, music, info);
}

qsizetype _resolveCurrentPlaylistItemIndex(const QueueWindow &window, const MusicModel *music,
                                           const ThirdPartyMusicInfo *info)
{
    return currentRowIndex(window.items(), &window.paths(), music, info);
}

std::optional<QString> _resolveCurrentPlaylistItemKey(const QueueWindow &window,
                                                      const std::optional<CurrentPlaylistItem> &deviceCurrent,
                                                      const MusicModel *music, const ThirdPartyMusicInfo *info)
{
    return currentRowKey(window.items(), &window.paths(), deviceCurrent, music, info);
}

// ---- The loaded window.

QString QueueWindow::_playlistDedupPath(const CurrentPlaylistItem &item)
{
    const QString path = item.musicPath();
    // Most rows are plain files: a path without '#' names no track and is found without the
    // case-insensitive search.
    if (path.isEmpty() || !path.contains(u'#'))
        return path;
    const qsizetype at = path.lastIndexOf(QLatin1String("#track"), -1, Qt::CaseInsensitive);
    return at > 0 ? path.left(at) : path;
}

const QList<QueueRowPath> &QueueWindow::paths() const
{
    if (m_paths.size() > m_items.size())
        m_paths.clear();
    m_paths.reserve(m_items.size());
    for (qsizetype i = m_paths.size(); i < m_items.size(); ++i)
        m_paths.append(queueRowPathOf(m_items.at(i)));
    return m_paths;
}

void QueueWindow::clear()
{
    m_items.clear();
    m_paths.clear();
    m_windowStart = 0;
    m_wholePaths.clear();
    m_trackIds.clear();
    m_indexedCount = 0;
}

void QueueWindow::_indexPlaylistItemForDedup(const CurrentPlaylistItem &item)
{
    const QString d = _playlistDedupPath(item);
    if (d.isEmpty())
        return;
    if (item.trackId() < 1) {
        if (!m_trackIds.contains(d))
            m_wholePaths.insert(d);
        return;
    }
    m_trackIds[d].insert(item.trackId());
}

void QueueWindow::_rebuildPlaylistDedupIndex()
{
    m_wholePaths.clear();
    m_trackIds.clear();
    for (const CurrentPlaylistItem &item : std::as_const(m_items))
        _indexPlaylistItemForDedup(item);
    m_indexedCount = m_items.size();
}

void QueueWindow::_ensurePlaylistDedupIndex()
{
    if (m_indexedCount != m_items.size())
        _rebuildPlaylistDedupIndex();
}

bool QueueWindow::_shouldAppendPlaylistItem(const CurrentPlaylistItem &item)
{
    const QString d = _playlistDedupPath(item);
    if (d.isEmpty())
        return true;
    if (item.trackId() < 1) {
        if (m_trackIds.contains(d))
            return false;
        const qsizetype wholes = m_wholePaths.size();
        m_wholePaths.insert(d);
        if (m_wholePaths.size() == wholes)
            return false;
        if (m_page)
            m_page->added.insert(d);
        return true;
    }
    auto ids = m_trackIds.find(d);
    if (ids == m_trackIds.end()) {
        if (m_wholePaths.remove(d)) {
            // The CUE tracks replace the whole file shown so far; a page appended removes the rows
            // of all the files it replaces in one pass, after its last row.
            if (m_page) {
                m_page->replaced.insert(d);
                if (!m_page->added.contains(d))
                    m_page->replacesEarlierRows = true;
            } else if (m_items.removeIf([&d](const CurrentPlaylistItem &row) {
                           return row.trackId() <= 0 && row.musicPath().startsWith(d) && _playlistDedupPath(row) == d;
                       })) {
                m_paths.clear();
            }
        }
        ids = m_trackIds.insert(d, {});
    }
    const qsizetype known = ids->size();
    ids->insert(item.trackId());
    return ids->size() != known;
}

void QueueWindow::_appendPlaylistItems(const QList<CurrentPlaylistItem> &items)
{
    _ensurePlaylistDedupIndex();
    const qsizetype loaded = m_items.size();
    PageAppend page;
    m_page = &page;
    for (const CurrentPlaylistItem &item : items)
        if (_shouldAppendPlaylistItem(item))
            m_items.append(item);
    m_page = nullptr;
    if (!page.replaced.isEmpty()) {
        // Every whole-file row of a path is in the index (as a whole file, or under the path's
        // tracks once they came): a file whose whole-file row this page added had no row before,
        // so its rows lie among the appended ones and the rows loaded before need no look.
        const auto isReplaced = [&replaced = page.replaced](const CurrentPlaylistItem &row) {
            return row.trackId() <= 0 && !row.musicPath().isEmpty() && replaced.contains(_playlistDedupPath(row));
        };
        const qsizetype from = page.replacesEarlierRows ? 0 : loaded;
        const auto first = std::find_if(m_items.cbegin() + from, m_items.cend(), isReplaced);
        if (first != m_items.cend()) {
            const qsizetype at = first - m_items.cbegin();
            m_items.erase(std::remove_if(m_items.begin() + at, m_items.end(), isReplaced), m_items.end());
            m_paths.clear();
        }
    }
    m_indexedCount = m_items.size();
}

void QueueWindow::_replacePlaylistItems(const QList<CurrentPlaylistItem> &items, qint64 windowStart)
{
    m_windowStart = std::max<qint64>(0, windowStart);
    m_items = items;
    m_paths.clear();
    _rebuildPlaylistDedupIndex();
}

qsizetype QueueWindow::indexOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (_playlistItemStableKey(m_items.at(i)) == key)
            return i;
    return -1;
}

bool QueueWindow::removeFirstWithKey(const QString &key)
{
    const qsizetype i = indexOfKey(key);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    m_paths.clear();
    _rebuildPlaylistDedupIndex();
    return true;
}

// ---- Pages.

PlaylistPageResult pageResultFrom(const CurrentPlaylistResponse &reply, int page)
{
    if (reply.code != 1 && reply.code != 200) {
        const QString message = reply.message.value_or(QString());
        throw std::runtime_error((message.isEmpty() ? QStringLiteral("获取播放列表失败") : message).toStdString());
    }
    CurrentPlaylistResponse copy;
    copy.code = 1;
    copy.data = reply.data;
    copy.total = reply.total;
    copy.currentIndex = reply.currentIndex;
    copy.currentPage = reply.currentPage;
    copy.currentItem = reply.currentItem;
    const CurrentPlaylistResponse deduped = copy.deduplicate();
    PlaylistPageResult result;
    result.page = page;
    result.items = deduped.data;
    result.total = reply.total;
    result.pageStart = qint64(page) * kPageSize;
    result.currentIndex = reply.currentIndex.value_or(-1);
    result.currentPage = reply.currentPage.value_or(-1);
    result.currentItem = reply.currentItem;
    result.rawCount = reply.data.size();
    if (result.currentIndex < 0 || result.currentPage < 0 || !result.currentItem) {
        for (qsizetype j = 0; j < result.items.size(); ++j) {
            if (result.items.at(j).isCurrentPlaying() != 1)
                continue;
            result.currentItem = result.items.at(j);
            result.currentPage = page;
            result.currentIndex = j + result.pageStart;
            break;
        }
    }
    if (result.currentIndex >= 0 && result.currentPage < 0)
        result.currentPage = result.currentIndex / kPageSize;
    result.hasMore = result.rawCount >= kPageSize && result.pageStart + result.rawCount < result.total;
    return result;
}

qsizetype _resolvePlaylistFocusIndexInPageResult(const PlaylistPageResult &result)
{
    if (result.currentItem) {
        const QString key = _playlistItemStableKey(*result.currentItem);
        for (qsizetype i = 0; i < result.items.size(); ++i)
            if (_playlistItemStableKey(result.items.at(i)) == key)
                return i;
    }
    const qint64 i = result.currentIndex - result.pageStart;
    return result.currentIndex >= 0 && i >= 0 && i < result.items.size() ? qsizetype(i) : -1;
}

qint64 _resolvePlaylistFocusRedirectPage(const PlaylistPageResult &result)
{
    if (_resolvePlaylistFocusIndexInPageResult(result) >= 0)
        return -1;
    if (result.currentPage >= 0 && result.currentPage != result.page)
        return result.currentPage;
    if (result.currentIndex >= 0 && result.currentIndex / kPageSize != result.page)
        return result.currentIndex / kPageSize;
    return -1;
}

QString _formatPlaylistIndex(qint64 windowStart, qsizetype i)
{
    return QString::number(windowStart + i + 1).rightJustified(2, u'0');
}

} // namespace MusicScreenQueue
