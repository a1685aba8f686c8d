#pragma once

#include "kit/widgets/music/sheet_row_button.h"
#include "kugoumusic/presentation/widgets/kugou_cover_loader.h"
#include "kit/widgets/music/song_picker_sheet.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;

// What the Kugou song sheet and its pickers share: the dark panel with rounded upper corners, its
// divider and row light, labels that leave their clicks to the row, the covers and the icons.
namespace KugouSheetLook {
// The frame of a sheet so named: the panel, the divider and row light, the focus once shown.
KitSheetLook frame(const QString &name);
QLabel *label(const QString &text, int px, QFont::Weight weight, const QColor &colour, QWidget *parent);
// A vector resource drawn at this size (null when it is not one).
QPixmap svg(const QString &resource, int size, qreal dpr);
// A picker in this look, its rows' titles in this weight.
SongPickerLook picker(const QString &name, QFont::Weight titleWeight);
// A heading button: an icon (and whatever the caller adds) on a row that lights like the rows.
SheetRowButton *headingButton(const QString &name, const QString &accessibleName, const QString &icon, QWidget *sheet);
} // namespace KugouSheetLook

// A small square (or round) cover: the generated cover of the title over the address, or the
// default playlist cover.
class KugouSheetCover : public QWidget {
public:
    KugouSheetCover(const QString &title, const QString &coverUrl, bool defaultArtwork, int size, bool round, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_url;
    bool m_default;
    bool m_round;
    KugouCoverLoader m_covers{this};
};
