#pragma once

#include "data/services/api_errors.h"

#include <QtCore/QString>

#include <optional>

// The load state of one list that the device hands out in pages: which request is current,
// what may still be fetched, and how the list reads meanwhile (loading, loading more, loaded,
// the error to show). A page owns one, starts each read through it and hands the answer back;
// an answer that comes after a newer start or a cancel is stale and changes nothing.
class PagedLoader {
public:
    struct Request {
        int generation = 0;
        CancelToken token;
        int page = 0;
        bool more = false;
    };

    bool isLoading() const { return m_loading; }
    bool hasLoaded() const { return m_loaded; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextPage() const { return m_page; }
    // The pages of this generation read up to the last that brought entries: the next page's
    // number while more follow, one past the last page once the list is complete. A reload of
    // what is shown reads this many again.
    int pagesRead() const { return m_read; }
    int generation() const { return m_generation; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasActiveRequest() const { return m_active.has_value(); }

    // A read of the first page: a new generation from page 0, with more to come until a short
    // page says otherwise. A read still running is not cancelled, only made stale: its answer is
    // dropped when it comes (cancel first to stop it).
    Request startFirst();
    // The read of the next page, when there is more and no read runs; nothing otherwise.
    std::optional<Request> startMore();
    // Cancels the running read, if any (whether one ran), and makes every answer to come stale.
    bool cancel(const QString &reason);
    // The request is no longer current: a newer start or a cancel came after it.
    bool isStale(const Request &request) const;
    // The request ended, however: it is no longer the running one.
    void release(const Request &request);

    // A page of `count` entries arrived for the request; one shorter than `pageSize` is the last,
    // unless the source said itself whether more follow. A page of none (or of nothing new,
    // counted as none) is not read: a reload does not ask for it again.
    void arrived(const Request &request, qsizetype count, qsizetype pageSize, std::optional<bool> more = std::nullopt);

    // The list reads as loading (nothing shown yet), with no error.
    void showLoading();
    // The list reads as loaded; nothing loads any more.
    void showLoaded();
    // The error the list shows in place of its rows, or none.
    void setError(std::optional<QString> error) { m_error = std::move(error); }
    // Reading stopped with no answer (the list left the screen): loaded when it shows rows.
    void stop(bool hasRows);
    // A new list (another device): loading when there is one to read, loaded and empty otherwise.
    void reset(bool loading);

private:
    bool m_loading = true;
    bool m_loaded = false;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 0;
    int m_read = 0;
    int m_generation = 0;
    std::optional<QString> m_error;
    std::optional<CancelToken> m_active;

public:
    // A list whose source says itself whether more follow (a cursor it hands out) reads nothing
    // more before its first answer, and a reload keeps the last answer's word until its own
    // answer comes, so the footer and the scroll rule read as they did meanwhile.
    static PagedLoader moreFromAnswers();
    // A read of the first page: startFirst, keeping what the last answer said of more when the
    // loader takes it from answers.
    Request startReload();
    // A page of `count` entries arrived for the request, its answer saying whether more follow.
    void answered(const Request &request, qsizetype count, bool more) { arrived(request, count, count, more); }
    // The request ended (release); whether its answer is still the one to take (not stale).
    bool finish(const Request &request);

private:
    bool m_moreFromAnswers = false;

public:
    // Paging by offset, for sources read by how many entries to skip rather than by page number.
    // The next read starts where the pages of this generation ended: at 0 until one arrives, then
    // moved on by what each page advanced (what the source counted for it, or the size it was
    // asked for, which may differ from the rows it brought).
    int nextOffset() const { return m_offsetGeneration == m_generation ? m_offset : 0; }
    // A page of `count` new entries arrived for the request and moves the offset on by `advance`;
    // the source (or the page's own rule) said whether more follow.
    void arrivedAt(const Request &request, qsizetype count, int advance, bool more);
    // Nothing can be read (the list has nothing to ask for): no further page starts.
    void end();
    // A page arrived for a source that says whether more follow, where a page of none while
    // more follow is asked for again rather than passed over.
    void arrivedAgainIfEmpty(const Request &request, qsizetype count, bool more);

private:
    int m_offset = 0;
    int m_offsetGeneration = -1;
};
