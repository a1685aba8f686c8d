#pragma once

#include "kit/navigation/app_navigator.h"

#include <QtWidgets/QWidget>

// A page that stands where a screen will come: a back bar with its title and a note that the
// page is not available yet.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &objectName, const QString &title, QWidget *parent = nullptr);
    QString title() const { return m_title; }

    // Pushes a placeholder page with the given bottom-bar behaviour.
    static RouteFuture open(QWidget *context, const QString &objectName, const QString &title, BottomBarBehavior behavior);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};
