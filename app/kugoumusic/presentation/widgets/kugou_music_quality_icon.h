#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

// The picture of a quality label, or none: an exact match (after trimming) on four labels.
std::optional<QString> resolveKugouQualityIconAsset(const QString &label);

// The quality badge: a lettered chip of the given height; it takes no space without a picture.
class KugouMusicQualityIcon : public QWidget {
    Q_OBJECT
public:
    KugouMusicQualityIcon(const QString &label, int height, QWidget *parent = nullptr);
    bool hasBadge() const { return m_text.has_value(); }
    QSize sizeHint() const override;
    static void paintBadge(QPainter &painter, const QRectF &rect, const QString &label);
    static double badgeWidth(const QString &label, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_text;
    int m_height;
};
