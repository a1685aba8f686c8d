/*
 * Caches each device's songs in an SQL table of its own, with one row per name, path and trackId.
 * The read methods turn the serial number into a table name and return an empty result when that
 * table does not exist, while a serial number that gives no name throws. Song queries run through
 * _songs, which lays the columns over the stored JSON record. The status updates write columns
 * only, so for the fields it covers a column outranks the record. Failed results from
 * DatabaseHelper become MusicDatabaseError.
 */
#include "data/repositories/music_database.h"

#include "core/database/database_helper.h"
#include "core/utils/json_utils.h"
#include "core/utils/log_utils.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

namespace {

// Local time without a zone offset, in whole seconds.
QString now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

// A table name cannot be bound as a value, so each statement that names one puts it through here
// first.
QString q(const QString &identifier)
{
    return DatabaseHelper::quoteIdentifier(identifier);
}

} // namespace

// Only a reference is kept, so the helper must outlive this object.
MusicDatabase::MusicDatabase(DatabaseHelper &db)
    : m_db(db)
{
}

MusicDatabase &MusicDatabase::instance()
{
    static MusicDatabase database(DatabaseHelper::instance());
    return database;
}

QString MusicDatabase::tableFor(const QString &sn) const
{
    const auto table = DatabaseHelper::tableNameForSn(sn);
    if (!table)
        throw MusicDatabaseError(QStringLiteral("设备SN无效"));
    return *table;
}

// Takes the bare name from tableFor, not the quoted one. A failed check throws rather than
// counting as a missing table, so callers do not take a database error for a device without data.
bool MusicDatabase::_exists(const QString &table)
{
    const auto r = m_db.tableExists(table);
    if (!r)
        throw MusicDatabaseError(r.error());
    return r.value();
}

QList<QVariantMap> MusicDatabase::_select(const QString &sql, const QVariantList &values)
{
    auto r = m_db.select(sql, values);
    if (!r)
        throw MusicDatabaseError(r.error());
    return r.value();
}

// The methods of this class drop the returned number, so an UPDATE that matches no row ends just
// like one that does.
int MusicDatabase::_execute(const QString &sql, const QVariantList &values)
{
    const auto r = m_db.execute(sql, values);
    if (!r)
        throw MusicDatabaseError(r.error());
    return r.value();
}

// Can be called before any write, as an existing table is left as it is. For the same reason a
// column added to this statement does not reach tables that were created earlier.
void MusicDatabase::ensureTable(const QString &sn)
{
    const QString table = q(tableFor(sn));
    // The whole record is kept as JSON beside the columns that are queried and updated.
    _execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table
                 + QStringLiteral(" (name TEXT NOT NULL, path TEXT NOT NULL, trackId INTEGER NOT NULL DEFAULT 0, "
                                  "title TEXT, album TEXT, artist TEXT, coverArt TEXT, addalbum INTEGER DEFAULT 0, "
                                  "is_artist_followed INTEGER DEFAULT 0, is_favorite INTEGER DEFAULT 0, "
                                  "add_play INTEGER DEFAULT 0, updated_at TEXT, localPath TEXT, singerPhoto TEXT, singerPhotoLocal TEXT, "
                                  "record TEXT NOT NULL, PRIMARY KEY (name, path, trackId))"),
             {});
}

void MusicDatabase::saveMusicList(const QString &sn, const QList<MusicModel> &songs)
{
    // Runs for an empty list too, so the table exists afterwards and later reads find it empty
    // instead of missing.
    ensureTable(sn);
    const QString table = q(tableFor(sn));
    QList<QVariantList> rows;
    rows.reserve(songs.size());
    const QString stamp = now();
    for (const MusicModel &m : songs) {
        // The 14 values must stay in the order of the column list in the INSERT below. A song
        // without a track id is stored under 0, because trackId is part of the key and the updates
        // look it up with the same default.
        rows.append({m.name(), m.path(), m.trackId().value_or(0), m.title().value_or(QString()),
                     m.album().value_or(QString()), m.artist().value_or(QString()), m.coverArt().value_or(QString()),
                     m.addalbum().value_or(0), m.isArtistFollowed().value_or(0), m.isFavorite().value_or(0),
                     m.addPlay().value_or(0), stamp, m.singerPhoto().value_or(QString()),
                     QString::fromStdString(m.toJson().dump())});
    }
    // A song whose name, path and trackId are already stored is updated in place. localPath and
    // singerPhotoLocal are left out of the SET list, which is what keeps them through a new save;
    // adding them there would overwrite them. Rows for songs not in the list are not touched.
    const auto r = m_db.executeBatch(
        QStringLiteral("INSERT INTO ") + table
            + QStringLiteral(" (name, path, trackId, title, album, artist, coverArt, addalbum, is_artist_followed, "
                             "is_favorite, add_play, updated_at, singerPhoto, record) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                             "ON CONFLICT(name, path, trackId) DO UPDATE SET title=excluded.title, album=excluded.album, "
                             "artist=excluded.artist, coverArt=excluded.coverArt, addalbum=excluded.addalbum, "
                             "is_artist_followed=excluded.is_artist_followed, is_favorite=excluded.is_favorite, "
                             "add_play=excluded.add_play, updated_at=excluded.updated_at, singerPhoto=excluded.singerPhoto, "
                             "record=excluded.record"),
        rows);
    if (!r)
        throw MusicDatabaseError(r.error());
}

// Rebuilds songs from full rows, so the queries feeding it use SELECT *. The record supplies the
// fields without special handling here, and the columns then replace what may have changed since
// it was saved.
QList<MusicModel> MusicDatabase::_songs(const QList<QVariantMap> &rows)
{
    QList<MusicModel> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        const QByteArray text = row.value(QStringLiteral("record")).toString().toUtf8();
        const auto json = parseJsonOrDiscarded(text);
        // The starting point when the record is not a JSON object or cannot be read: just the two
        // key texts, with the overrides below added to them.
        MusicModel base(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("path")).toString());
        if (json.is_object()) {
            try {
                base = MusicModel::fromJson(json);
            } catch (const std::exception &) {
                // A record written by another version: the columns still describe the song.
            }
        }
        MusicModel::Overrides o;
        // Status updates do not rewrite the record. If a song was saved with is_favorite 0 and
        // then marked, the record still says 0 while the column says 1, and the song comes out as
        // 1.
        o.isFavorite = row.value(QStringLiteral("is_favorite")).toLongLong();
        const QString local = row.value(QStringLiteral("localPath")).toString();
        if (!local.isEmpty())
            o.localPath = local;
        // The local photo wins over the device's one. If both are empty, no override is set and
        // the record's own value stays.
        QString photo = row.value(QStringLiteral("singerPhotoLocal")).toString();
        if (photo.isEmpty())
            photo = row.value(QStringLiteral("singerPhoto")).toString();
        if (!photo.isEmpty())
            o.singerPhoto = photo;
        MusicModel::Builder b(base.copyWith(o));
        b.set(MusicModel::Int::addalbum, row.value(QStringLiteral("addalbum")).toLongLong());
        b.set(MusicModel::Int::isArtistFollowed, row.value(QStringLiteral("is_artist_followed")).toLongLong());
        b.set(MusicModel::Int::addPlay, row.value(QStringLiteral("add_play")).toLongLong());
        out.append(b.build());
    }
    return out;
}

QList<QMap<QString, QString>> MusicDatabase::getFavoriteAlbums(const QString &sn, int flag)
{
    const QString table = tableFor(sn);
    if (!_exists(table)) {
        LogUtils::d(QStringLiteral("表 ") + table + QStringLiteral(" 不存在"));
        return {};
    }
    // Grouping by album and artist gives two entries for one album title shared by two artists.
    // MAX(coverArt) picks a filled cover over an empty one, since empty text sorts lowest. The
    // test album <> '' also drops rows where album is NULL.
    const auto rows = _select(QStringLiteral("SELECT album, artist, COUNT(*) AS songCount, MIN(path) AS path, "
                                             "MAX(coverArt) AS coverArt FROM ")
                                  + q(table)
                                  + QStringLiteral(" WHERE addalbum = ? AND album <> '' GROUP BY album, artist ORDER BY album"),
                              {flag});
    QList<QMap<QString, QString>> out;
    for (const QVariantMap &row : rows) {
        QMap<QString, QString> m;
        // Every column becomes text under its SQL alias, so a songCount of 3 is returned as "3".
        for (auto it = row.begin(); it != row.end(); ++it)
            m.insert(it.key(), it.value().toString());
        out.append(m);
    }
    return out;
}

QStringList MusicDatabase::getFavoriteArtists(const QString &sn, int flag)
{
    const QString table = tableFor(sn);
    if (!_exists(table)) {
        LogUtils::d(QStringLiteral("表 ") + table + QStringLiteral(" 不存在"));
        return {};
    }
    const auto rows = _select(QStringLiteral("SELECT artist, COUNT(*) AS songCount FROM ") + q(table)
                                  + QStringLiteral(" WHERE is_artist_followed = ? AND artist <> '' GROUP BY artist ORDER BY artist"),
                              {flag});
    QStringList out;
    for (const QVariantMap &row : rows)
        out.append(row.value(QStringLiteral("artist")).toString());
    return out;
}

QList<MusicModel> MusicDatabase::getFavoriteMusicList(const QString &sn)
{
    const QString table = tableFor(sn);
    if (!_exists(table))
        return {};
    // An upsert keeps the rowid of the row it updates, so a song that is saved again holds its
    // place in this order.
    return _songs(_select(QStringLiteral("SELECT * FROM ") + q(table) + QStringLiteral(" WHERE is_favorite = 1 ORDER BY rowid"), {}));
}

// Matches the title alone, so albums of the same name by different artists come back together,
// though getFavoriteAlbums lists them apart.
QList<MusicModel> MusicDatabase::getMusicListByAlbum(const QString &sn, const QString &album)
{
    const QString table = tableFor(sn);
    if (!_exists(table)) {
        LogUtils::d(QStringLiteral("表 ") + table + QStringLiteral(" 不存在"));
        return {};
    }
    return _songs(_select(QStringLiteral("SELECT * FROM ") + q(table) + QStringLiteral(" WHERE album = ? ORDER BY rowid"), {album}));
}

QList<MusicModel> MusicDatabase::searchMusic(const QString &sn, const QString &keyword)
{
    // A blank keyword returns before the serial number is looked at, so it gives an empty list
    // even where tableFor would throw.
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return {};
    const QString table = tableFor(sn);
    if (!_exists(table)) {
        LogUtils::d(QStringLiteral("表 ") + table + QStringLiteral(" 不存在"));
        return {};
    }
    // The keyword is a bound value; LIKE wildcards in it are escaped so it matches literally.
    QString pattern = k;
    // The backslash has to be replaced first, or those added for the wildcards would be doubled.
    // The keyword 50%_a becomes 50\%\_a, and then %50\%\_a% once wrapped to match anywhere in the
    // text.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('%'), QLatin1String("\\%")).replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    return _songs(_select(QStringLiteral("SELECT * FROM ") + q(table)
                              + QStringLiteral(" WHERE title LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\' OR artist LIKE ? "
                                               "ESCAPE '\\' OR album LIKE ? ESCAPE '\\' ORDER BY rowid"),
                          {pattern, pattern, pattern, pattern}));
}

// An update of the device's table; a missing table is logged instead.
void MusicDatabase::_updateTable(const QString &sn, const QString &change, const QVariantList &values, bool logTable)
{
    // The change text is joined straight onto the table name, so it must begin with a space, and
    // its placeholders must follow the order of the values.
    const QString table = tableFor(sn);
    if (_exists(table)) {
        _execute(QStringLiteral("UPDATE ") + q(table) + change, values);
        return;
    }
    // The flag governs only the line naming the table; the hint after it is logged in either case.
    if (logTable)
        LogUtils::d(QStringLiteral("错误: 表 ") + table + QStringLiteral(" 不存在"));
    LogUtils::d(QStringLiteral("请检查设备SN是否正确，音乐数据是否已同步"));
}

void MusicDatabase::updateMusicFavoriteStatus(const QString &sn, const MusicModel &song, bool favorite)
{
    _updateTable(sn, QStringLiteral(" SET is_favorite = ?, updated_at = ? WHERE path = ? AND name = ? AND trackId = ?"),
                 {favorite ? 1 : 0, now(), song.path(), song.name(), song.trackId().value_or(0)}, true);
}

void MusicDatabase::updateMusicAddPlayStatus(const QString &sn, const MusicModel &song)
{
    _updateTable(sn, QStringLiteral(" SET add_play = 1, updated_at = ? WHERE path = ? AND name = ? AND trackId = ?"),
                 {now(), song.path(), song.name(), song.trackId().value_or(0)}, true);
}

void MusicDatabase::updateArtistFollowedStatus(const QString &sn, const QString &artist, bool followed)
{
    // Follows are kept per song row, so this marks every stored song whose artist text is exactly
    // equal.
    _updateTable(sn, QStringLiteral(" SET is_artist_followed = ?, updated_at = ? WHERE artist = ?"), {followed ? 1 : 0, now(), artist}, true);
}

void MusicDatabase::updateAlbumAddAlbumStatus(const QString &sn, const QString &album, int flag)
{
    // The flag is stored as given, and getFavoriteAlbums finds the album only when asked for the
    // same value, 1 by default.
    _updateTable(sn, QStringLiteral(" SET addalbum = ?, updated_at = ? WHERE album = ?"), {flag, now(), album}, false);
}

// Works without a trackId, so tracks sharing a name and path are treated as one, as in
// setLocalCoverPath.
std::optional<QString> MusicDatabase::localCoverPath(const QString &sn, const QString &name, const QString &path)
{
    const QString table = tableFor(sn);
    if (!_exists(table))
        return std::nullopt;
    const auto rows = _select(QStringLiteral("SELECT localPath FROM ") + q(table) + QStringLiteral(" WHERE name = ? AND path = ? LIMIT 1"),
                              {name, path});
    // Only NULL counts as no path; an empty text is returned as it is.
    if (rows.isEmpty() || rows.first().value(QStringLiteral("localPath")).isNull())
        return std::nullopt;
    return rows.first().value(QStringLiteral("localPath")).toString();
}

std::optional<std::pair<QString, QString>> MusicDatabase::localPaths(const QString &sn, const QString &name,
                                                                     const QString &path, qint64 trackId)
{
    const QString table = tableFor(sn);
    if (!_exists(table))
        return std::nullopt;
    // NULLIF turns an empty local photo into NULL, so COALESCE moves on to the device's photo.
    // Without it an empty text would hide that photo.
    const auto rows = _select(QStringLiteral("SELECT localPath, COALESCE(NULLIF(singerPhotoLocal, ''), singerPhoto) AS singerPhoto FROM ") + q(table)
                                  + QStringLiteral(" WHERE name = ? AND path = ? AND trackId = ? LIMIT 1"),
                              {name, path, trackId});
    if (rows.isEmpty())
        return std::nullopt;
    // Once the row is found, a missing path comes back as empty text, so callers check each half
    // for emptiness.
    return std::pair{rows.first().value(QStringLiteral("localPath")).toString(),
                     rows.first().value(QStringLiteral("singerPhoto")).toString()};
}

void MusicDatabase::setLocalCoverPath(const QString &sn, const QString &name, const QString &path, const QString &localPath)
{
    // Keeps the UPDATE from failing on a missing table. A table created here has no rows yet, so
    // the path is then stored nowhere.
    ensureTable(sn);
    _execute(QStringLiteral("UPDATE ") + q(tableFor(sn)) + QStringLiteral(" SET localPath = ? WHERE name = ? AND path = ?"),
             {localPath, name, path});
}

// Writes singerPhotoLocal and leaves singerPhoto alone, because saveMusicList overwrites the
// latter with the device's value.
void MusicDatabase::setSingerPhotoPath(const QString &sn, const QString &artist, const QString &photoPath)
{
    ensureTable(sn);
    _execute(QStringLiteral("UPDATE ") + q(tableFor(sn)) + QStringLiteral(" SET singerPhotoLocal = ? WHERE artist = ?"),
             {photoPath, artist});
}

// A song drops out of this list as soon as a non-empty localPath is stored for it.
QList<MusicModel> MusicDatabase::songsNeedingCovers(const QString &sn)
{
    const QString table = tableFor(sn);
    if (!_exists(table))
        return {};
    return _songs(_select(QStringLiteral("SELECT * FROM ") + q(table)
                              + QStringLiteral(" WHERE coverArt <> '' AND (localPath IS NULL OR localPath = '') ORDER BY rowid"),
                          {}));
}

QList<QMap<QString, QString>> MusicDatabase::artistsNeedingPhotos(const QString &sn)
{
    const QString table = tableFor(sn);
    if (!_exists(table))
        return {};
    // The check is made per row, so an artist with a stored photo is listed again when a newly
    // saved song has none. MIN picks one photo where the songs name several.
    const auto rows = _select(QStringLiteral("SELECT artist, MIN(singerPhoto) AS singerPhoto FROM ") + q(table)
                                  + QStringLiteral(" WHERE artist <> '' AND singerPhoto <> '' AND (singerPhotoLocal IS NULL OR "
                                                   "singerPhotoLocal = '') GROUP BY artist ORDER BY artist"),
                              {});
    QList<QMap<QString, QString>> out;
    for (const QVariantMap &row : rows)
        out.append({{QStringLiteral("artistName"), row.value(QStringLiteral("artist")).toString()},
                    {QStringLiteral("artistPath"), row.value(QStringLiteral("singerPhoto")).toString()}});
    return out;
}

// Fills every row with this path and cover at once, whatever its name or trackId. The table must
// already exist: unlike setLocalCoverPath this does not create it, and the failed statement would
// throw.
void MusicDatabase::setLocalCoverPathForCover(const QString &sn, const QString &path, const QString &coverArt,
                                              const QString &localPath)
{
    _execute(QStringLiteral("UPDATE ") + q(tableFor(sn)) + QStringLiteral(" SET localPath = ? WHERE path = ? AND coverArt = ?"),
             {localPath, path, coverArt});
}
