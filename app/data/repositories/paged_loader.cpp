/*
 * Decides which page read is current and whether another may start. Starting a read hands out a
 * request stamped with the generation and its own token; an answer given back through the arrival
 * methods changes the paging state only if that stamp still matches and the token is not
 * cancelled. Ending a request is separate from taking its answer.
 */
#include "data/repositories/paged_loader.h"

PagedLoader::Request PagedLoader::startFirst()
{
    Request request{++m_generation, CancelToken(), 0, false};
    m_active = request.token;
    m_page = 0;
    m_read = 0;
    m_hasMore = true;
    m_loadingMore = false;
    return request;
}

std::optional<PagedLoader::Request> PagedLoader::startMore()
{
    // Releasing a request clears only m_active, so after a failed read m_loadingMore still blocks
    // here until stop() or showLoaded() clears it.
    if (!m_hasMore || m_loadingMore || m_active)
        return std::nullopt;
    Request request{m_generation, CancelToken(), m_page, true};
    m_active = request.token;
    m_loadingMore = true;
    return request;
}

bool PagedLoader::cancel(const QString &reason)
{
    ++m_generation;
    std::optional<CancelToken> token = std::move(m_active);
    // Moving from an optional leaves it engaged, so it must be emptied explicitly.
    m_active.reset();
    if (!token || token->isCancelled())
        return false;
    token->cancel(reason);
    return true;
}

bool PagedLoader::isStale(const Request &request) const
{
    return request.generation != m_generation || request.token.isCancelled();
}

void PagedLoader::release(const Request &request)
{
    // Comparing token state keeps a superseded request that ends late from clearing the newer
    // one's entry.
    if (m_active && m_active->state() == request.token.state())
        m_active.reset();
}

void PagedLoader::arrived(const Request &request, qsizetype count, qsizetype pageSize, std::optional<bool> more)
{
    if (isStale(request))
        return;
    m_loading = false;
    m_loaded = true;
    m_loadingMore = false;
    // Without the source's word, 50 of 50 means more, 49 of 50 the end.
    m_hasMore = more.value_or(count >= pageSize);
    if (m_hasMore)
        m_page = request.page + 1;
    if (count > 0)
        m_read = request.page + 1;
}

void PagedLoader::showLoading()
{
    m_loading = true;
    m_loaded = false;
    m_error.reset();
}

void PagedLoader::showLoaded()
{
    m_loading = false;
    m_loaded = true;
    m_loadingMore = false;
}

void PagedLoader::stop(bool hasRows)
{
    m_loading = false;
    m_loaded = hasRows;
    m_loadingMore = false;
}

void PagedLoader::reset(bool loading)
{
    m_loading = loading;
    m_loaded = !loading;
    m_loadingMore = false;
    m_error.reset();
}

PagedLoader PagedLoader::moreFromAnswers()
{
    PagedLoader load;
    load.m_moreFromAnswers = true;
    load.m_hasMore = false;
    return load;
}

bool PagedLoader::finish(const Request &request)
{
    release(request);
    return !isStale(request);
}

PagedLoader::Request PagedLoader::startReload()
{
    // Saved first because startFirst() sets m_hasMore to true.
    const bool more = m_hasMore;
    Request request = startFirst();
    if (m_moreFromAnswers)
        m_hasMore = more;
    return request;
}

void PagedLoader::arrivedAt(const Request &request, qsizetype count, int advance, bool more)
{
    if (isStale(request))
        return;
    // Must precede the generation update: with 100 left from an older generation, nextOffset()
    // gives 0, so advancing 50 yields 50, not 150.
    m_offset = nextOffset() + advance;
    m_offsetGeneration = m_generation;
    arrived(request, count, count, more);
}

void PagedLoader::end()
{
    m_hasMore = false;
    m_loadingMore = false;
}

void PagedLoader::arrivedAgainIfEmpty(const Request &request, qsizetype count, bool more)
{
    if (isStale(request))
        return;
    arrived(request, count, count, more);
    // Undoes the step made by arrived(): an empty page 3 leaves 3 next, not 4.
    if (count == 0 && m_hasMore)
        m_page = request.page;
}
