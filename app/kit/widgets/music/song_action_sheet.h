#pragma once

#include "core/utils/task_utils.h"
#include "kit/navigation/route.h"
#include "kit/widgets/music/kit_sheet_frame.h"
#include "kit/widgets/music/song_action_option.h"

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

// A failure's text as a sheet says it: without a leading "Exception: " (the text trimmed before
// and after when `trim`), `fallback` when nothing is left.
QString sheetErrorText(const QString &text, const QString &fallback, bool trim = true);

// What the sheet shows of its song: the title and subtitle as they read (no subtitle line when
// it is blank) and the service's cover view.
struct SongActionSheetHeader {
    QString title;
    QString subtitle;
    std::function<QWidget *(QWidget *parent)> cover;
};

// How one service draws its sheet. The frame is the same for every service: the header (cover,
// title, subtitle), a divider, one row per option; the look gives its measures and colours.
struct SongActionSheetLook : KitSheetLook {
    QString titleName;
    QString subtitleName;
    // The size hint without the rows: each row adds its height.
    QSize hint;
    QMargins headerMargins;
    // Title and subtitle centred beside the cover (else they share its height).
    bool centreTexts = true;
    int bottomSpacing = 0;
    // The header's texts (title true: the title, else the subtitle); plain labels when none.
    std::function<QLabel *(const QString &text, bool title, QWidget *parent)> label;

    int rowHeight = 52;
    int rowMargin = 20;
    int iconSize = 22;
    int iconGap = 14;
    int labelPx = 15;
    QColor labelColour = Qt::white;
    bool lightWhenDown = false;
    bool antialias = false;
    // The label keeps the reading side the row had when it was made and the direction of its own
    // script, and is clipped; otherwise it follows the row and is cut with an ellipsis.
    bool fixedTextSide = true;
    // The label's font from the row (else the application's).
    bool rowFont = true;
    // The icon of an asset (null: missing), its presence, and the stand-in for a missing one.
    std::function<QPixmap(const QString &asset, int size, qreal dpr)> icon;
    std::function<bool(const QString &asset)> hasIcon;
    std::function<void(QPainter &painter, const QRect &box)> missingIcon;
    // A row the service draws itself, in place of the painted one.
    std::function<QAbstractButton *(const QString &label, const SongActionOption &option, QWidget *sheet)> row;
};

// The sheet's view: arrows move between the rows, Enter chooses, Esc closes.
class SongActionSheet : public KitSheetFrame {
    Q_OBJECT
public:
    SongActionSheet(const SongActionSheetHeader &header, const QList<SongActionOption> &options, SongActionSheetLook look,
                    QWidget *parent = nullptr);
    QStringList rowLabels() const { return m_labels; }
    bool rowHasIcon(int index) const { return m_iconsFound.value(index); }
    bool hasSubtitleLine() const { return m_hasSubtitle; }
    QSize sizeHint() const override;

private:
    SongActionSheetLook m_look;
    bool m_hasSubtitle = false;
    QStringList m_labels;
    QList<bool> m_iconsFound;
};

// The character a sheet's cover shows without a picture: the title's first (both halves of one
// outside the basic plane), "S" without a title.
QString sheetCoverLetter(const QString &title);

// A plain-text label in this pixel size, weight and colour that takes the widths its layout gives.
QLabel *sheetTextLabel(const QString &text, int px, QFont::Weight weight, const QColor &colour, QWidget *parent);

// A one-pixel line in this colour (the theme's divider when none is given).
QWidget *newSheetDivider(const QColor &colour, QWidget *parent);

// Pops the route of the sheet only while it is the top one: a second tap while it closes does
// not close the page below.
void popSheetIfCurrent(QWidget *sheet, const QVariant &value = QVariant());

// A sheet's panel with rounded upper corners (`below` hides the lower ones past its bottom) and
// a handle of that width at its top.
void paintRoundedSheetPanel(QWidget *sheet, const QColor &panel, const QColor &handle, int handleWidth, int below);

// A row's action on the page that opened the sheet: `run` takes the page while it still stands,
// nothing once it has gone. sheetTask starts the task `make` gives, detached, its failure
// reported under `tag`.
template <typename Page, typename Run>
std::function<void()> sheetAction(QPointer<Page> page, Run run)
{
    return [page, run] {
        if (page)
            run(page.data());
    };
}
template <typename Page, typename Make>
std::function<void()> sheetTask(QPointer<Page> page, QString tag, Make make)
{
    return sheetAction(page, [tag, make](Page *shown) { runDetached(make(shown), tag); });
}

// What a test runs in place of a routine the sheets call (a picker, a page opener, a dialog), one
// for each type of routine; while it is empty the real routine runs.
template <typename Routine>
Routine &standInForTesting()
{
    static Routine routine;
    return routine;
}

// Opens the sheet that `build` makes as a modal bottom sheet named `routeName`; the future
// completes when it has closed, with the chosen row's index (no value when dismissed).
RouteFuture showKitSheet(QWidget *context, const QString &routeName, std::function<KitSheetFrame *()> build);

// Opens the sheet that `build` makes as a modal bottom sheet named `routeName`. The sheet closes
// first; then the chosen option's action runs, while the context still stands. The future
// completes when the sheet has closed.
RouteFuture showSongActionSheet(QWidget *context, QList<SongActionOption> options, const QString &routeName,
                                std::function<SongActionSheet *()> build);
