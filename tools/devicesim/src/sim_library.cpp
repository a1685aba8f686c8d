/*
 * Generates a made-up music library in which a song's fields all follow from its index, so the
 * same count and naming mode give the same songs again. generate() replaces the whole list,
 * picking words from fixed tables with different divisors so that titles, artists and albums
 * change at different rates. albums() and artists() derive their lists from the songs at each
 * call, and toJson() turns one song into its wire form.
 */
#include "sim_library.h"

#include <QtCore/QSet>

namespace devicesim {

namespace {

const char *const kLatinWords[] = {"Morning", "River", "Echo", "Velvet", "Northern", "Glass", "Summer",
                                   "Silent", "Paper", "Golden", "Midnight", "Harbor"};
const char *const kChineseWords[] = {"月亮", "春风", "海边", "远方", "夜曲", "晴天", "故乡", "星空", "雨后", "青花"};
const char *const kLatinArtists[] = {"The Lanterns", "Mira Holt", "Oskar Vale", "Blue Meridian", "Ana Sol"};
const char *const kChineseArtists[] = {"林晓", "周远", "陈雨", "王菲菲"};
const char *const kGenres[] = {"Pop", "Jazz", "Classical", "Rock", "Folk", "流行", "民谣"};
const char *const kFormats[] = {"flac", "mp3", "wav", "dsf", "m4a", "ape"};

// Spread names: one title word, artist and album word per initial, then names filed under "#", then Chinese.
const char *const kSpreadWords[] = {"Amber", "Bright", "Cedar", "Dawn", "Ember", "Falcon", "Garnet", "Hollow", "Iris",
                                    "Jade", "Kite", "Lumen", "Maple", "Nova", "Opal", "Pine", "Quartz", "Raven",
                                    "Sable", "Tide", "Umber", "Vesper", "Willow", "Xenon", "Yarrow", "Zephyr",
                                    "7 Seas", "(Intro)", "月光", "周末", "刘海", "陈年", "安静", "白云"};
const char *const kSpreadArtists[] = {"Aria Lind", "Bram Costa", "Cleo Marsh", "Dario Fenn", "Elin Moss", "Felix Hart",
                                      "Greta Vos", "Hugo Lane", "Ines Roy", "Jonah Pike", "Kaia Berg", "Leo Strand",
                                      "Maren Oak", "Nils Reed", "Olive Ash", "Piet Wren", "Quinn Sol", "Rosa Hale",
                                      "Sven Lark", "Tess Vale", "Uma Frey", "Vik Stone", "Wes Dunn", "Xia Ming",
                                      "Yuri Salt", "Zoe Quill", "2Tone", "@Home", "周远", "刘星", "陈雨", "王菲菲"};

// Takes the array by reference, so the length comes from its type and a plain pointer does not
// compile.
template <typename T, size_t N>
constexpr size_t count(T (&)[N]) { return N; }

QString u8(const char *text) { return QString::fromUtf8(text); }

} // namespace

// toStdString() gives UTF-8, the encoding the JSON library expects in its strings. Durations and
// offsets go out in milliseconds.
nlohmann::ordered_json SimSong::toJson() const
{
    nlohmann::ordered_json j;
    j["id"] = id;
    j["musicPath"] = path.toStdString();
    j["title"] = title.toStdString();
    j["artist"] = artist.toStdString();
    j["album"] = album.toStdString();
    j["genre"] = genre.toStdString();
    j["duration"] = durationMs;
    j["format"] = format.toStdString();
    j["cover"] = cover.toStdString();
    j["isCue"] = isCueTrack;
    j["isIso"] = isIsoTrack;
    j["startOffset"] = startOffsetMs;
    j["endOffset"] = endOffsetMs;
    j["createdAt"] = createdAt;
    return j;
}

SimLibrary::SimLibrary(int songCount) { generate(songCount); }

void SimLibrary::generate(int songCount, Names names)
{
    ++m_generation;
    m_songs = QList<SimSong>();
    // A negative count reserves nothing and skips the loop, which leaves the library empty.
    m_songs.reserve(qMax(0, songCount));
    for (int i = 0; i < songCount; ++i) {
        SimSong song;
        song.id = i + 1;
        // Indexes 1, 4, 7 and so on get Chinese names, one song in three.
        const bool chinese = i % 3 == 1;
        if (chinese) {
            // Index 16 takes words 6 and 2, which gives "故乡海边", and artist 3, "王菲菲".
            song.title = u8(kChineseWords[i % count(kChineseWords)]) + u8(kChineseWords[(i / 7) % count(kChineseWords)]);
            song.artist = u8(kChineseArtists[(i / 5) % count(kChineseArtists)]);
        } else {
            song.title = u8(kLatinWords[i % count(kLatinWords)]) + u8(" ") + u8(kLatinWords[(i / 11) % count(kLatinWords)]);
            song.artist = u8(kLatinArtists[(i / 4) % count(kLatinArtists)]);
        }
        // Ten songs in a row share an album number, but the language splits them: indexes 0 to 9
        // fall into "Album 1" and "专辑 1".
        const int albumIndex = i / 10;
        song.album = (chinese ? u8("专辑 ") : u8("Album ")) + QString::number(albumIndex + 1);
        if (names == Names::spread) {
            const size_t words = count(kSpreadWords);
            // The three parts count like digits, so no title repeats. With 34 spread words and 12
            // Latin ones, index 0 is "Amber Morning 1", 34 is "Amber River 1" and 408 is "Amber
            // Morning 2".
            song.title = u8(kSpreadWords[size_t(i) % words]) + u8(" ") + u8(kLatinWords[(size_t(i) / words) % count(kLatinWords)])
                + u8(" ") + QString::number(i / int(words * count(kLatinWords)) + 1);
            song.artist = u8(kSpreadArtists[size_t(i / 4) % count(kSpreadArtists)]);
            // 7 and 34 share no factor, so the steps of seven visit every word before one returns.
            // The first two albums are "Amber 1" and "Hollow 2".
            song.album = u8(kSpreadWords[size_t(albumIndex * 7) % words]) + u8(" ") + QString::number(albumIndex + 1);
        }
        song.genre = u8(kGenres[albumIndex % count(kGenres)]);
        // Between 120000 and 359999 ms. Index 31 gives 245489, which wraps to 5489, so 125489 ms.
        song.durationMs = 120000 + (i * 7919) % 240000;
        song.createdAt = 1700000000 + qint64(i) * 3600;
        // Built after the spread names have replaced the plain ones, so the path agrees with the
        // artist and album shown.
        const QString folder = u8("/mnt/sdcard/Music/") + song.artist + u8("/") + song.album;
        // Tested before the ISO case, which settles an index that meets both: 49 becomes a cue
        // track, while 24 and 74 become ISO tracks.
        if (i % 10 == 9) {
            // Tracks of one disc image described by a cue sheet.
            song.isCueTrack = true;
            song.format = u8("flac");
            song.path = folder + u8("/disc.cue");
            song.startOffsetMs = (i % 5) * 240000;
            song.endOffsetMs = song.startOffsetMs + song.durationMs;
        } else if (i % 25 == 24) {
            song.isIsoTrack = true;
            song.format = u8("iso");
            song.path = folder + u8("/disc.iso");
            // Index 74 starts at 600000 ms, lasts 226006 ms and so ends at 826006 ms.
            song.startOffsetMs = (i % 4) * 300000;
            song.endOffsetMs = song.startOffsetMs + song.durationMs;
        } else {
            song.format = u8(kFormats[i % count(kFormats)]);
            // In the plain naming, index 14 becomes "05 Echo River.wav" in the folder "Blue
            // Meridian/Album 2".
            song.path = folder + u8("/") + QString::number(i % 10 + 1).rightJustified(2, u'0') + u8(" ") + song.title
                + u8(".") + song.format;
        }
        // Follows the album number alone, so "Album 1" and "专辑 1" share one cover.
        song.cover = u8("/cover/") + QString::number(albumIndex + 1) + u8(".jpg");
        m_songs.append(song);
    }
}

// The list keeps the order in which albums first appear; the set only makes the duplicate check
// quick.
QStringList SimLibrary::albums() const
{
    QStringList out;
    QSet<QString> seen;
    for (const SimSong &song : m_songs) {
        if (!seen.contains(song.album)) {
            seen.insert(song.album);
            out.append(song.album);
        }
    }
    return out;
}

// Works as albums() does: each artist once, in order of first appearance, and an empty list for an
// empty library.
QStringList SimLibrary::artists() const
{
    QStringList out;
    QSet<QString> seen;
    for (const SimSong &song : m_songs) {
        if (!seen.contains(song.artist)) {
            seen.insert(song.artist);
            out.append(song.artist);
        }
    }
    return out;
}

} // namespace devicesim
