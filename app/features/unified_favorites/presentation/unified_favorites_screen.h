#pragma once

class QWidget;

// The favourites hub; a placeholder page until the hub is built.
class UnifiedFavoritesScreen {
public:
    static void open(QWidget *context);
};
