#pragma once

#include "kit/widgets/music/sheet_messages.h"
#include "kit/widgets/music/song_action_sheet.h"

class QPainter;
class QPen;

// The sheet's header line in this look: the cover, then the title over the subtitle (no line
// when it is blank), `above` over them when given, and `trailing` at the end, at the top.
QWidget *newSongSheetHeader(const SongActionSheetHeader &header, const SongActionSheetLook &look, QWidget *parent, QLabel *above = nullptr,
                            QWidget *trailing = nullptr);

// The names of a sheet's rows as they read, in their order.
QStringList sheetRowNames(const KitSheetFrame &sheet);

// The help mark standing in for a row's missing icon: a question mark of this pixel size in a
// circle outline, both in this pen.
void paintSheetHelpMark(QPainter &painter, const QRectF &box, const QPen &pen, int px);

// Trims the id of the song a row acts on; a blank one fails with `missing` and gives false.
bool takeSheetSongId(const SheetMessages &said, QString &id, const QString &missing);
