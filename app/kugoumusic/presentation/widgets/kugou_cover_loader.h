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

private:
    QWidget *m_owner;
};
