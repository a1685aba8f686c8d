#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

class QWidget;

// Loads covers for a widget through the one cover cache and repaints it when one arrives.
class KugouCoverLoader {
public:
    explicit KugouCoverLoader(QWidget *owner) : m_owner(owner) {}
    // The picture at the size, or null while it loads, when it failed or for a non-network source.
    QImage image(const QString &address, const QSize &logicalSize);
    // The picture of a card's source: a network address as image() gives it, else the bundled
    // asset of that name; null for none.
    QImage picture(const QString &source, const QSize &logicalSize, qreal devicePixelRatio);

private:
    QWidget *m_owner;
};
