/*
 * Sorts file names into icon kinds by their extensions, paints those icons and the place icons
 * from SVG text, and compares device paths. The two icon choosers share one music list but differ
 * in their photo and text groups, so the same name can get a different icon from each. Painting
 * turns an enum value into an SVG fragment, which is wrapped in an svg element and rendered inside
 * a PaintCache callback. The only state held here is the extension lists, built on first use and
 * not changed afterwards.
 */
#include "screens/storage/storage_file_rules.h"

#include "kit/widgets/common/paint_cache.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace {

// Built once, on the first call, and shared by isMusicFile() and serverIconFor(). Entries must be
// lower case and carry no full stop, because both callers compare them with lower-cased text and
// deal with the full stop themselves; an entry such as ".MP3" would never match.
const QStringList &musicExtensions()
{
    static const QStringList list{
        QStringLiteral("mp3"),  QStringLiteral("mp2"),  QStringLiteral("wav"),  QStringLiteral("ogg"),
        QStringLiteral("flac"), QStringLiteral("aac"),  QStringLiteral("wma"),  QStringLiteral("m4a"),
        QStringLiteral("ape"),  QStringLiteral("opus"), QStringLiteral("3gp"),  QStringLiteral("mid"),
        QStringLiteral("midi"), QStringLiteral("amr"),  QStringLiteral("mmf"),  QStringLiteral("m4r"),
        QStringLiteral("alac"), QStringLiteral("aiff"), QStringLiteral("aif"),  QStringLiteral("dsf"),
        QStringLiteral("dff"),  QStringLiteral("mqa"),  QStringLiteral("wv"),   QStringLiteral("ac3"),
        QStringLiteral("dts"),  QStringLiteral("mka"),  QStringLiteral("iso"),  QStringLiteral("mds"),
        QStringLiteral("mdf"),  QStringLiteral("cue"),  QStringLiteral("dsd"),
    };
    return list;
}

// The comparison is case-sensitive, so the caller passes a name that is already lower-cased. The
// endings bring their own full stop: ".png" matches "a.png" but not "apng".
bool endsWithAny(const QString &lower, std::initializer_list<const char *> endings)
{
    for (const char *ending : endings)
        if (lower.endsWith(QLatin1String(ending)))
            return true;
    return false;
}

// Serves the whole-extension lookups in serverIconFor(); a word listed twice is kept once.
QSet<QString> setOf(std::initializer_list<const char *> words)
{
    QSet<QString> out;
    for (const char *word : words)
        out.insert(QString::fromLatin1(word));
    return out;
}

// Each icon is a rounded tile in its own colour with a white mark, on a 24-unit grid.
const char *markOf(StorageFileIcon icon)
{
    switch (icon) {
    case StorageFileIcon::folder:
        return R"(<path d="M2.5 6.5a2 2 0 0 1 2-2h4.6l2 2.2h8.4a2 2 0 0 1 2 2v9.8a2 2 0 0 1-2 2h-15a2 2 0 0 1-2-2z" fill="#F5B942"/><path d="M2.5 9.5h19v8.5a2 2 0 0 1-2 2h-15a2 2 0 0 1-2-2z" fill="#FFD36E"/>)";
    case StorageFileIcon::music:
        return R"(<rect x="3" y="2.5" width="18" height="19" rx="3.5" fill="#52C8FF"/><path d="M10 16.2V8l6-1.4v7.6" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/><circle cx="8.6" cy="16.2" r="1.7" fill="#fff"/><circle cx="14.6" cy="14.6" r="1.7" fill="#fff"/>)";
    case StorageFileIcon::photo:
        return R"(<rect x="3" y="2.5" width="18" height="19" rx="3.5" fill="#4CC38A"/><circle cx="9" cy="9" r="1.8" fill="#fff"/><path d="M5.5 18l4.5-5 3 3 2.5-2.5 3 4.5z" fill="#fff"/>)";
    case StorageFileIcon::text:
        return R"(<rect x="3" y="2.5" width="18" height="19" rx="3.5" fill="#8A96B0"/><path d="M7.5 8h9M7.5 11.5h9M7.5 15h6" fill="none" stroke="#fff" stroke-width="1.6" stroke-linecap="round"/>)";
    case StorageFileIcon::other:
        return R"(<path d="M6 2.5h8l5 5v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-15a2 2 0 0 1 2-2z" fill="#9AA0A6"/><path d="M14 2.5v5h5" fill="#C9CDD2"/><circle cx="12" cy="15" r="1.1" fill="#fff"/><path d="M10.4 11.4a1.7 1.7 0 1 1 2.4 1.6c-.5.3-.8.6-.8 1.1" fill="none" stroke="#fff" stroke-width="1.3" stroke-linecap="round"/>)";
    }
    // Reached only by a value outside the enum; paintIcon() then renders an svg element with no
    // shapes in it.
    return "";
}

// Line icons on a 24-unit grid: "ink" is the theme's stroke, the accent marks one detail.
const char *placeMarkOf(StoragePlaceIcon icon)
{
    switch (icon) {
    case StoragePlaceIcon::favorites:
        return R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" fill="none" stroke="ink" stroke-width="1.6" stroke-linejoin="round"/><path d="M12 9.6l1.2 2.4 2.6.4-1.9 1.8.5 2.6-2.4-1.3-2.4 1.3.5-2.6-1.9-1.8 2.6-.4z" fill="#52C8FF"/>)";
    case StoragePlaceIcon::internalStorage:
        return R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2.2" fill="none" stroke="ink" stroke-width="1.6"/><path d="M9.5 16.5h5" stroke="#52C8FF" stroke-width="1.6" stroke-linecap="round"/><path d="M9 6.5h6M9 9.5h6" stroke="ink" stroke-width="1.2" stroke-linecap="round" opacity=".6"/>)";
    case StoragePlaceIcon::drive:
        return R"(<rect x="3" y="7" width="18" height="10" rx="2.2" fill="none" stroke="ink" stroke-width="1.6"/><circle cx="17" cy="12" r="1.2" fill="#52C8FF"/><path d="M6.5 12h6" stroke="ink" stroke-width="1.4" stroke-linecap="round" opacity=".6"/>)";
    case StoragePlaceIcon::server:
        return R"(<rect x="4" y="3.5" width="16" height="7" rx="1.8" fill="none" stroke="ink" stroke-width="1.6"/><rect x="4" y="13.5" width="16" height="7" rx="1.8" fill="none" stroke="ink" stroke-width="1.6"/><circle cx="16.5" cy="7" r="1.1" fill="#52C8FF"/><circle cx="16.5" cy="17" r="1.1" fill="#52C8FF"/><path d="M7 7h5M7 17h5" stroke="ink" stroke-width="1.3" stroke-linecap="round" opacity=".6"/>)";
    case StoragePlaceIcon::noServer:
        return R"(<rect x="4" y="4" width="16" height="7" rx="1.8" fill="none" stroke="ink" stroke-width="1.3" opacity=".5"/><rect x="4" y="13" width="16" height="7" rx="1.8" fill="none" stroke="ink" stroke-width="1.3" opacity=".5"/><path d="M3 3l18 18" stroke="#52C8FF" stroke-width="1.4" stroke-linecap="round"/>)";
    case StoragePlaceIcon::cdDrive:
        return R"(<circle cx="12" cy="12" r="9" fill="none" stroke="ink" stroke-width="1.6"/><circle cx="12" cy="12" r="2.5" fill="#52C8FF"/>)";
    }
    return "";
}

} // namespace

bool StorageFileRules::isMusicFile(const QString &name)
{
    const QString lower = name.toLower();
    for (const QString &extension : musicExtensions()) {
        // The size test comes first so that the index of the character before the extension cannot
        // be negative. "mp3" is no longer than its extension and stops there; "a.mp3" has 5
        // characters and looks at index 5 - 3 - 1 = 1, the full stop. "song_flac" gets as far as
        // the last test and fails on the underscore.
        if (lower.size() > extension.size() && lower.endsWith(extension)
            && lower.at(lower.size() - extension.size() - 1) == QLatin1Char('.'))
            return true;
    }
    return false;
}

StorageFileIcon StorageFileRules::iconFor(const QString &name, const QString &type)
{
    // The type wins over the name, so a folder called "live.mp3" stays a folder. The match is
    // exact: "Folder" with a capital, like an empty type, is judged by the name's extension.
    if (type == QLatin1String("folder"))
        return StorageFileIcon::folder;
    if (isMusicFile(name))
        return StorageFileIcon::music;
    const QString lower = name.toLower();
    if (endsWithAny(lower, {".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp"}))
        return StorageFileIcon::photo;
    if (endsWithAny(lower, {".txt", ".lrc", ".log", ".md", ".json", ".xml"}))
        return StorageFileIcon::text;
    return StorageFileIcon::other;
}

// Matches the whole text after the last full stop, so "cover.jpg.zip" is looked up as "zip" and
// becomes other, and "name." yields an empty extension that no list holds. The groups differ from
// iconFor(): "song.lrc" is text there but other here, while "a.pdf" is other there and text here.
StorageFileIcon StorageFileRules::serverIconFor(const QString &name, bool isFolder)
{
    if (isFolder)
        return StorageFileIcon::folder;
    const QString lower = name.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return StorageFileIcon::other;
    const QString extension = lower.mid(dot + 1);
    if (musicExtensions().contains(extension))
        return StorageFileIcon::music;
    static const QSet<QString> photos = setOf({"jpg", "jpeg", "png", "gif", "bmp", "webp", "svg", "ico", "tiff", "tif",
                                               "heic", "heif", "raw", "cr2", "nef", "arw"});
    static const QSet<QString> texts = setOf({"txt", "doc", "docx", "pdf", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp",
                                              "rtf", "csv", "xml", "json", "md", "log", "ini", "cfg", "conf", "yaml", "yml"});
    if (photos.contains(extension))
        return StorageFileIcon::photo;
    if (texts.contains(extension))
        return StorageFileIcon::text;
    return StorageFileIcon::other;
}

QString StorageFileRules::iconAssetPath(StorageFileIcon icon)
{
    switch (icon) {
    case StorageFileIcon::folder: return QStringLiteral("assets/images/icon_wenjianjia.png");
    case StorageFileIcon::music: return QStringLiteral("assets/images/icon_file_music.png");
    case StorageFileIcon::photo: return QStringLiteral("assets/images/icon_file_photo.png");
    case StorageFileIcon::text: return QStringLiteral("assets/images/icon_file_txt.png");
    case StorageFileIcon::other: return QStringLiteral("assets/images/icon_file_unknown.png");
    }
    // The switch has no default case, so a compiler that checks enum switches can warn when a new
    // kind is left out. This line answers a value outside the enum with the same asset as other.
    return QStringLiteral("assets/images/icon_file_unknown.png");
}

// Rows draw their icons from pictures kept by size: a list repaints a dozen of them a frame.
void StorageFileRules::paintIcon(QPainter &painter, StorageFileIcon icon, const QRectF &rect)
{
    // The key has to cover everything that changes the picture; the icon's number is enough here
    // because the colours are fixed, so music gives "storage-file-icon:1". The prefix is needed
    // because both icon enums count from 0: without it folder and favorites would ask for the same
    // key.
    PaintCache::draw(painter, rect, QStringLiteral("storage-file-icon:") + QString::number(int(icon)), [icon](QPainter &p, const QRectF &r) {
        QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)");
        svg += markOf(icon);
        svg += "</svg>";
        QSvgRenderer renderer(svg);
        renderer.render(&p, r);
    });
}

void StorageFileRules::paintPlaceIcon(QPainter &painter, StoragePlaceIcon icon, const QRectF &rect, bool whiteTheme)
{
    // The theme is part of the key because it changes the stroke colour: server gives
    // "storage-place-icon:3:white" on the white theme and "storage-place-icon:3" elsewhere.
    // Without the suffix, a picture kept for one theme could be drawn on the other.
    const QString key = QStringLiteral("storage-place-icon:") + QString::number(int(icon)) + (whiteTheme ? QStringLiteral(":white") : QString());
    PaintCache::draw(painter, rect, key, [icon, whiteTheme](QPainter &p, const QRectF &r) {
        QByteArray svg = QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)");
        svg += placeMarkOf(icon);
        svg += "</svg>";
        // "ink" is a placeholder, not an SVG colour, so this must run before the renderer parses
        // the text. It replaces those three letters wherever they occur in the document, so a mark
        // must not contain them in another word, such as an "xlink" attribute.
        svg.replace("ink", whiteTheme ? "#1F1F1F" : "#FFFFFF");
        QSvgRenderer renderer(svg);
        renderer.render(&p, r);
    });
}

// Works on copies because replace() edits in place. "a\b" matches "a/b", but letter case and a
// trailing slash still count: "a/b/" does not match "a/b".
bool StorageFileRules::pathsMatch(const QString &a, const QString &b)
{
    QString left = a;
    QString right = b;
    left.replace(QLatin1Char('\\'), QLatin1Char('/'));
    right.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return left == right;
}
