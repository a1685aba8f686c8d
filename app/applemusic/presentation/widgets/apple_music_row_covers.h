#pragma once

#include <QtCore/QHash>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

class QAbstractListModel;
class QObject;

// Covers loaded through the shared cover cache, each address and size asked for once.
class AppleMusicRowCovers {
public:
    // The cover if the cache holds it; else asked for, and `arrived` run when it comes while the
    // receiver lives.
    QImage cover(const QString &url, const QSize &devicePixels, QObject *receiver, std::function<void()> arrived) const;
    // A list's row cover by its trimmed address; one that arrives repaints the rows that show it.
    QImage cover(QAbstractListModel *model, int row, const QString &url, const QSize &devicePixels,
                 std::function<QString(int)> urlOfRow, int rowCount) const;
    // The cover at that size with its corners cut, to be kept: a frame then only copies it.
    static QImage rounded(const QImage &source, const QSize &devicePixels, qreal radius, bool smoothHint);

private:
    mutable QHash<QString, bool> m_requested;
};
