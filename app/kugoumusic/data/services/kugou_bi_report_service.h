#pragma once

#include "kugoumusic/data/constants/kugou_bi_constants.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>

// What one search page showed, for the search event.
struct KugouBiSearchResultIds {
    QStringList songIds;
    QStringList albumIds;
    QStringList playlistIds;
    QStringList singerIds;
    int num = 0;
};

// Kugou's usage events (pages shown, taps, searches, favourites), handed to the player, which
// relays them. They are fire-and-forget: callers start them with runDetached and never wait;
// every argument is copied, so an event holds no page. A failed event is dropped.
class KugouBiReportService {
public:
    using Json = nlohmann::ordered_json;

    static KugouBiReportService &instance();

    QCoro::Task<std::optional<Json>> reportPageExposure(KugouBiPage page);
    QCoro::Task<std::optional<Json>> reportPageClick(KugouBiPage page, KugouBiElement element);
    // Nothing is sent for a blank keyword.
    QCoro::Task<std::optional<Json>> reportSearch(QString keyword, QString requestId, KugouBiSearchResultIds resultIds, QString url);
    // Nothing is sent for a blank media id.
    QCoro::Task<std::optional<Json>> reportFavor(QString api, bool isFavorite, QString keyword, QString mediaId, QString mediaType,
                                                 KugouBiPage page, QString requestId);

    // The given id trimmed, else "kg_bi_<epoch ms>_<event id with non-alphanumerics as _>".
    static QString _requestIdFor(const QString &eventId, const QString &given);
    // The fields of each event in the order the device body carries them.
    static Json _pageFields(KugouBiPage page);
    static Json _elementFields(KugouBiElement element);

private:
    KugouBiReportService() = default;
    QCoro::Task<std::optional<Json>> _send(QString eventId, Json fields, QString requestId);
};
