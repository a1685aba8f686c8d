#pragma once

#include <QtCore/QHash>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QStaticText>

class QPainter;

// Single lines of text cut to a width with an ellipsis once, not on every frame; a line is cut
// again when its font or width changes.
class AppleMusicTextLines {
public:
    // The text in the font, cut to the box's width, centred in the box's height, against its left
    // edge, or its right one when rtl.
    void draw(QPainter *painter, const QRectF &box, const QString &text, const QFont &font, bool rtl);
    void clear() { m_lines.clear(); }

private:
    struct Line {
        QStaticText shaped;
        QFont font;
        qreal limit = -1;
        qreal advance = 0;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    };
    QHash<QString, Line> m_lines;
};
