/*
 * Pairs a list of album summaries with the code, message and total of the reply; both types are
 * read from JSON and declare no writer.
 */
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The library browser's album summaries; the reader is tolerant.

struct AlbumSummaryItem {
    QString name;
    qint64 trackCount = 0;
    std::optional<QString> coverArt;
    std::optional<QString> artist;
    std::optional<QString> firstLetter;

    static AlbumSummaryItem fromJson(const nlohmann::ordered_json &map);
};

struct AlbumSummaryListResponse {
    QList<AlbumSummaryItem> data;
    // Starts at 0, not -1, so the code alone does not mark a reply that was never filled.
    qint64 code = 0;
    QString message;
    qint64 total = 0;

    static AlbumSummaryListResponse fromJson(const nlohmann::ordered_json &map);
};
