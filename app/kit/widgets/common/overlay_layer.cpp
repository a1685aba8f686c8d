/*
 * Keeps one overlay object per window as a direct child of it, with a list of entries and the
 * function that places each. Inserting an entry, resizing the window or adding a child to it runs
 * the same layout pass.
 */
#include "kit/widgets/common/overlay_layer.h"

#include <QtCore/QEvent>

OverlayLayer *OverlayLayer::of(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *host = context->window();
    // The search is limited to direct children, and this is what makes later calls for the same
    // window share one overlay.
    if (auto *existing = host->findChild<OverlayLayer *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OverlayLayer(host);
}

OverlayLayer::OverlayLayer(QWidget *host)
    : QObject(host)
    , m_host(host)
{
    host->installEventFilter(this);
}

void OverlayLayer::insert(QWidget *entry, Placement placement)
{
    entry->setParent(m_host);
    m_entries.append({entry, std::move(placement)});
    relayout();
    entry->show();
    entry->raise();
}

void OverlayLayer::remove(QWidget *entry)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).first == entry) {
            m_entries.removeAt(i);
            break;
        }
    // Deletion is deferred to the event loop, so an entry may remove itself from its own handler.
    if (entry)
        entry->deleteLater();
}

QList<QWidget *> OverlayLayer::entries() const
{
    QList<QWidget *> out;
    for (const auto &e : m_entries)
        if (e.first)
            out << e.first.data();
    return out;
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        relayout();
    return QObject::eventFilter(watched, event);
}

void OverlayLayer::relayout()
{
    // An entry deleted elsewhere leaves a null pointer here and must go before the loop
    // dereferences it.
    m_entries.removeIf([](const auto &e) { return e.first.isNull(); });
    for (const auto &e : std::as_const(m_entries)) {
        // Raising in list order leaves the last inserted entry on top.
        e.first->setGeometry(e.second(m_host->rect(), e.first));
        // Pages added later must not cover the overlay.
        e.first->raise();
    }
}
