#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

// The overlay of a window: entries float above everything else in it (toasts, snack bars)
// and are laid out again when the window changes size. Entries stack in insertion order.
class OverlayLayer : public QObject {
    Q_OBJECT
public:
    // How an entry is placed in the window's rectangle.
    using Placement = std::function<QRect(const QRect &window, const QWidget *entry)>;

    // The overlay of the window that holds context; created on first use.
    static OverlayLayer *of(QWidget *context);

    void insert(QWidget *entry, Placement placement);
    void remove(QWidget *entry);
    QList<QWidget *> entries() const;
    QWidget *host() const { return m_host; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayLayer(QWidget *host);
    void relayout();

    QWidget *m_host;
    QList<std::pair<QPointer<QWidget>, Placement>> m_entries;
};
