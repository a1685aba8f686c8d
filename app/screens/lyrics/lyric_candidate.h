#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <optional>

// One set of lyrics the player offers for a track: found on the web, in its cache or written by
// its AI. The texts are never absent; a list keeps the player's order.
struct LyricCandidate {
    QString title;
    QString artist;
    QString candidateId;
    QString sourceType;
    QString sourceLabel;
    QString lyricType;
    QString description;
    bool isSynced = false;
    bool isAiGenerated = false;
    QString lrcText;
    QString album;

    // The record's eleven keys in their order.
    nlohmann::ordered_json toJson() const;
};

// The reading rules of the player's lyric replies.
namespace LyricReplyRules {
// A flag: a boolean stays, a number is true when not 0, a text when it is "true" or "1" in any case.
bool _parseBool(const nlohmann::ordered_json &value);
// A code: an integer stays, a number is truncated, a text is parsed; anything else is none.
std::optional<qint64> _parseCode(const nlohmann::ordered_json &value);
// The value under the first present, non-null key, or null.
nlohmann::ordered_json firstPresent(const nlohmann::ordered_json &object, std::initializer_list<const char *> keys);
// A value as text: a text as is, null as "", anything else in its JSON form.
QString textOf(const nlohmann::ordered_json &value);
// The message under "message", else "msg", trimmed.
QString messageOf(const std::optional<nlohmann::ordered_json> &reply);
bool _isUnknownArtistText(const QString &text);
QString _normalizeArtistForSearchInput(const std::optional<QString> &text);
// Candidates of a search reply: only an absent code or 0 counts; entries that are not objects are skipped.
QList<LyricCandidate> _extractLyricCandidates(const std::optional<nlohmann::ordered_json> &reply, const QString &fallbackArtist);
// The one candidate an AI reply carries at its top level, when it has lyrics and no list.
std::optional<LyricCandidate> _candidateFromTopLevel(const nlohmann::ordered_json &reply, const QString &title, const QString &artist);
bool _isAiCandidate(const LyricCandidate &candidate);
// Success of a lyric-cache reply: code exactly 0 and "cleared" absent or true.
bool _isCacheReplySuccess(const std::optional<nlohmann::ordered_json> &reply);
} // namespace LyricReplyRules

// Any lyric payload of the player as one text: lists joined by line feeds, maps by their first
// non-empty lyric field, other values in their text form.
QString _normalizeLyricsText(const nlohmann::ordered_json &value);
