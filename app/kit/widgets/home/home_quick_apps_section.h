#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class HomeDirectionLockedHorizontalList;
class QAbstractButton;

struct HomeQuickAppItem {
    QString iconAsset;
    QString label;
    std::function<void()> onTap;
    // The tile that adds apps: drawn in the theme's card colours rather than from a picture.
    bool adds = false;
};

// The quick apps row of the home screen: the title, then 72 px tiles that scroll sideways.
class HomeQuickAppsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTile = 72;
    // The app's name under its tile: two lines of 12 px text.
    static constexpr int kNameHeight = 38;

    HomeQuickAppsSection(const QString &title, const QList<HomeQuickAppItem> &items, QWidget *parent = nullptr);
    HomeDirectionLockedHorizontalList *list() const { return m_list; }
    QAbstractButton *tile(int index) const;
    // How a tile draws its icon: a vector picture, a raster picture, or a neutral letter tile when
    // the picture is not there.
    enum class IconKind { vector, raster };
    static IconKind iconKindFor(const QString &asset);

private:
    HomeDirectionLockedHorizontalList *m_list;
};
