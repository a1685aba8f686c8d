#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QColor;
class QPainter;
class QRectF;

// Paints an icon into a rectangle in a colour.
using PlaylistIconPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// Opens the song store the playlist pages read (and first the preferences, when asked); the
// failure's text when it cannot open.
QCoro::Task<std::optional<QString>> openPlaylistStore(bool readPreferences);

namespace PlaylistIcons {
void paintAdd(QPainter &painter, const QRectF &rect, const QColor &color);
void paintDelete(QPainter &painter, const QRectF &rect, const QColor &color);
void paintEdit(QPainter &painter, const QRectF &rect, const QColor &color);
} // namespace PlaylistIcons
