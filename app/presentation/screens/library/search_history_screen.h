#pragma once

#include <QtWidgets/QWidget>

// The search page the library's search button opens. Search has its own screens; until they
// come this page shows its title and the shared empty state.
class SearchHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SearchHistoryScreen(QWidget *parent = nullptr);
    static void open(QWidget *context);

protected:
    void paintEvent(QPaintEvent *event) override;
};
