#pragma once

#include <QtWidgets/QWidget>

#include <functional>

// The app's mini player bar for pages that sit below the shell's screens (each streaming service's
// pages): the shell registers how a bar is made once at start-up, and a page floats the bar it gets
// over its own bottom. Without a registered maker (a page built alone in a test) a page shows none.
namespace FloatingMiniPlayer {

using Factory = std::function<QWidget *(QWidget *parent)>;

void setFactory(Factory factory);

// A new bar, a child of parent, or nullptr when no maker is registered.
QWidget *create(QWidget *parent);

// The bar floated over the bottom of page or of the nearest page around it, or nullptr.
QWidget *barAbove(const QWidget *page);

// The property that marks a bar made by create().
inline constexpr char kBarProperty[] = "_velmoraFloatingMiniPlayer";

// Lays the bar over the bottom of host (its parent), inset by margin, and raises it.
void place(QWidget *bar, QWidget *host, int margin = 12);

} // namespace FloatingMiniPlayer
