#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

// The app's scroll behaviour: lists can be dragged by touch, mouse, stylus and trackpad,
// with kinetic scrolling, as on a phone.
class AppScrollBehavior {
public:
    // Makes the area drag-scrollable and scroll per pixel; safe to call twice.
    static void apply(QAbstractScrollArea *area);
    // A frameless area that scrolls `content` up and down only, at the area's width; neither the
    // viewport nor the content fills, so the background beneath shows through the list.
    static QScrollArea *clearColumn(QWidget *content, QWidget *parent);
};
