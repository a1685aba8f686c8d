/*
 * Builds the JSON body of each usage event and hands it to KugouDeviceCommands::biReport. The
 * report methods trim their input, leave early when a required value is blank, and gather the
 * event's own fields; they then meet in _send, which settles the request id and stamps the event
 * id just before the hand-off. The bodies are ordered JSON, so the sequence of assignments is the
 * sequence of the fields sent. Apart from the shared instance and one compiled pattern, nothing is
 * kept between events.
 */
#include "kugoumusic/data/services/kugou_bi_report_service.h"

#include "kugoumusic/data/device/kugou_device_commands.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

using Json = nlohmann::ordered_json;

namespace {

// Building a std::string from a null pointer is undefined, so a constant without a value becomes
// an empty string.
std::string text(const char *value) { return value ? std::string(value) : std::string(); }

// The trimmed, non-blank ids, at most limit of them, joined with "|".
std::string joinedIds(const QStringList &ids, int limit)
{
    QStringList kept;
    for (const QString &id : ids) {
        const QString trimmed = id.trimmed();
        // Blank ids are passed over before the count, so they use up no place: {" 12 ", "", "34"}
        // with limit 2 gives "12|34".
        if (trimmed.isEmpty())
            continue;
        kept.append(trimmed);
        if (kept.size() >= limit)
            break;
    }
    return kept.join(QLatin1Char('|')).toStdString();
}

void append(Json &into, const Json &fields)
{
    // A key already present keeps its position and takes the new value; a new key goes to the end.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        into[it.key()] = it.value();
}

} // namespace

KugouBiReportService &KugouBiReportService::instance()
{
    static KugouBiReportService service;
    return service;
}

Json KugouBiReportService::_pageFields(KugouBiPage page)
{
    // Both spellings of a key carry the same value, so a change to one has to be made to its twin
    // as well.
    Json fields = Json::object();
    fields["pageId"] = text(page.pageId);
    fields["page_id"] = text(page.pageId);
    fields["pageName"] = text(page.pageName);
    fields["page_name"] = text(page.pageName);
    return fields;
}

Json KugouBiReportService::_elementFields(KugouBiElement element)
{
    Json fields = Json::object();
    fields["elemId"] = text(element.elemId);
    fields["elem_id"] = text(element.elemId);
    fields["elemName"] = text(element.elemName);
    fields["elem_name"] = text(element.elemName);
    return fields;
}

QString KugouBiReportService::_requestIdFor(const QString &eventId, const QString &given)
{
    const QString trimmed = given.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // The plus folds a run of other characters into one underscore: "a--b" becomes "a_b", while
    // "Page_Exposure" comes out unchanged.
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString id = eventId;
    id.replace(others, QStringLiteral("_"));
    return QStringLiteral("kg_bi_") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') + id;
}

QCoro::Task<std::optional<Json>> KugouBiReportService::reportPageExposure(KugouBiPage page)
{
    Json fields = _pageFields(page);
    // An exposure has no tapped element, yet it carries the same element keys as a click, filled
    // from the none constant.
    append(fields, _elementFields(KugouBiElements::none));
    co_return co_await _send(QStringLiteral("Page_Exposure"), std::move(fields), QString());
}

QCoro::Task<std::optional<Json>> KugouBiReportService::reportPageClick(KugouBiPage page, KugouBiElement element)
{
    Json fields = _pageFields(page);
    append(fields, _elementFields(element));
    co_return co_await _send(QStringLiteral("Page_Click"), std::move(fields), QString());
}

QCoro::Task<std::optional<Json>> KugouBiReportService::reportSearch(QString keyword, QString requestId, KugouBiSearchResultIds resultIds,
                                                                    QString url)
{
    const QString query = keyword.trimmed();
    if (query.isEmpty())
        co_return std::nullopt;
    const QString trimmedUrl = url.trimmed();
    Json fields = Json::object();
    fields["query"] = query.toStdString();
    fields["keyword"] = query.toStdString();
    // A blank address is sent as "-" rather than as an empty string.
    fields["url"] = trimmedUrl.isEmpty() ? std::string("-") : trimmedUrl.toStdString();
    fields["songList"] = joinedIds(resultIds.songIds, 10);
    fields["albums"] = joinedIds(resultIds.albumIds, 5);
    fields["playlists"] = joinedIds(resultIds.playlistIds, 5);
    fields["singers"] = joinedIds(resultIds.singerIds, 5);
    // Sent as the caller gave it, not counted from the lists above, which are cut to 10 and 5 ids.
    fields["num"] = resultIds.num;
    co_return co_await _send(QStringLiteral("Search"), std::move(fields), requestId);
}

QCoro::Task<std::optional<Json>> KugouBiReportService::reportFavor(QString api, bool isFavorite, QString keyword, QString mediaId,
                                                                   QString mediaType, KugouBiPage page, QString requestId)
{
    const QString media = mediaId.trimmed();
    if (media.isEmpty())
        co_return std::nullopt;
    Json fields = Json::object();
    fields["mediaId"] = media.toStdString();
    fields["mediaType"] = mediaType.trimmed().toStdString();
    fields["action"] = isFavorite ? 1 : 2;
    fields["isFavorite"] = isFavorite;
    append(fields, _pageFields(page));
    append(fields, _elementFields(isFavorite ? KugouBiElements::fav : KugouBiElements::unFav));
    // Unlike mediaType, which is sent even when blank, api and keyword are left out of the body
    // when they hold nothing.
    if (!api.trimmed().isEmpty())
        fields["api"] = api.trimmed().toStdString();
    if (!keyword.trimmed().isEmpty())
        fields["keyword"] = keyword.trimmed().toStdString();
    co_return co_await _send(QStringLiteral("Favor"), std::move(fields), requestId);
}

QCoro::Task<std::optional<Json>> KugouBiReportService::_send(QString eventId, Json fields, QString requestId)
{
    // Settled once and used twice, so the id inside the body and the one given to biReport agree.
    const QString id = _requestIdFor(eventId, requestId);
    fields["eventId"] = eventId.toStdString();
    fields["event_id"] = eventId.toStdString();
    fields["requestId"] = id.toStdString();
    co_return co_await KugouDeviceCommands::instance().biReport(std::move(fields), id);
}
