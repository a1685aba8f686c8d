#pragma once

#include "screens/playlist/playlist_widgets.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <initializer_list>

class QStackedLayout;

// The centred loading, error and empty views of the playlist pages: an icon (or the loading
// animation), a text, an optional note below it and an optional button.
class PlaylistStateView : public QWidget {
    Q_OBJECT
public:
    static QWidget *loading(QWidget *parent, const QString &text = QString());
    static QWidget *message(QWidget *parent, PlaylistIconPainter icon, const QString &text, const QString &note = QString(),
                            const QString &buttonLabel = QString(), std::function<void()> onButton = {});
    // Shows next in a page's stack. A message view is the page's one passing view: the one shown
    // before goes, and next takes its place unless it is one of the views the page keeps.
    static void show(QStackedLayout *stack, QWidget *&passing, QWidget *next, std::initializer_list<const QWidget *> kept);

private:
    explicit PlaylistStateView(QWidget *parent);
};
