#pragma once

class QAbstractScrollArea;

// The app's scroll behaviour: lists can be dragged by touch, mouse, stylus and trackpad,
// with kinetic scrolling, as on a phone.
class AppScrollBehavior {
public:
    // Makes the area drag-scrollable and scroll per pixel; safe to call twice.
    static void apply(QAbstractScrollArea *area);
};
