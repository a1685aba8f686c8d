/*
 * Declares a widget whose height depends on its width, with sizing worked out by a static function
 * and the tile buttons kept in a list that can be read whole or looked up by id.
 */
#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

struct HomeFeatureShortcutItem {
    QString id;
    QString iconAsset;
    QString label;
    std::function<void()> onTap;
};

// The feature shortcuts of the home screen: a header with the title and the customise button,
// then tiles in rows of four.
class HomeFeatureShortcutGrid : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        double cellWidth = 0;
        double tileWidth = 0;
        double tileHeight = 0;
        double scale = 0;
        double iconSize = 0;
    };
    // Being static, it can give the sizes for a width before a grid exists.
    static Metrics metricsFor(double width);

    HomeFeatureShortcutGrid(const QString &title, const QList<HomeFeatureShortcutItem> &items, const QString &customizeLabel,
                            std::function<void()> onCustomize, QWidget *parent = nullptr);

    QAbstractButton *tile(const QString &id) const;
    // The list is a copy, but its pointers still refer to the grid's own buttons.
    QList<QAbstractButton *> tiles() const { return m_tiles; }
    int heightForWidth(int width) const override;
    // Qt layouts ask this first and call heightForWidth() only when it returns true.
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTiles();

    QLabel *m_title;
    QAbstractButton *m_customize;
    QList<QAbstractButton *> m_tiles;
};
