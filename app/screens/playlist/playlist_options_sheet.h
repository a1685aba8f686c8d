#pragma once

#include "screens/playlist/playlist_widgets.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

// The content of an options sheet: a header (any widget), a hairline and the rows, each closing
// the sheet with its key as the result.
class PlaylistOptionsSheet : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString key;
        QString label;
        PlaylistIconPainter icon;
    };
    PlaylistOptionsSheet(QWidget *header, const QList<Option> &options, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    int m_rows;
};
