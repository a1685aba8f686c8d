/*
 * Builds the song editor's sheet, keeps its genre choice and turns the user's input into a
 * SongInformationEdit. show() decides from the song's path whether genres can be edited, opens the
 * sheet and waits; Confirm runs _submit() and pops the result off the navigator as a map, which
 * show() unpacks, while any other ending gives nothing. Chip clicks and Reset change
 * _selectedGenre, and refreshGenre() then brings the strip in line with it. Keyboard changes set a
 * target inset, and an animation grows an empty widget under the form to that height. The
 * constructor must create the fields, chips and inset before its closing refreshGenre() and
 * applyPalette() calls, which work on them.
 */
#include "kit/widgets/music/edit_song_information_dialog.h"

#include "core/config/app_config.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/sideways_row.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QVariantAnimation>
#include <QtCore/QVariantMap>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

constexpr QRgb kAccent = 0xFF52C8FF;
// The least caption width in pixels; the constructor widens the captions to at most twice this,
// 152.
constexpr int kLabelWidth = 76;
// Chips ask for 4 less than this (32) and the strip is fixed at 12 more (48), which leaves room
// for the chip row's margins and the 4-pixel scroll bar.
constexpr int kStripHeight = 36;

// Entries must be lower case, since _editableMetadata() lowers a value before looking it up. Only
// a whole match counts: "Unknown Album" is a placeholder, "Unknown Album 2" is not.
const QStringList &placeholderValues()
{
    static const QStringList values = {
        QStringLiteral("unknown"),      QStringLiteral("unknown title"), QStringLiteral("unknown track"),
        QStringLiteral("unknown artist"), QStringLiteral("unknown album"), QStringLiteral("null"),
        QStringLiteral("none"),         QStringLiteral("未知"),          QStringLiteral("未知标题"),
        QStringLiteral("未知曲目"),     QStringLiteral("未知艺术家"),    QStringLiteral("未知歌手"),
        QStringLiteral("未知专辑"),
    };
    return values;
}

// The theme's text colour at low alpha, so it tints whatever lies under it in light and dark
// themes alike.
QColor faint(const ThemePalette &p)
{
    QColor c = p.primaryText;
    c.setAlphaF(p.isWhite ? 0.06 : 0.1);
    return c;
}

// A genre chip: accent fill and border with white semibold text when selected, else a faint fill.
class GenreChip : public QAbstractButton {
public:
    GenreChip(const QString &genre, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(genre);
        setAccessibleName(genre);
        // A click flips a checkable button before clicked() is emitted. Clicking the selected chip
        // would thus switch it off, but the selectGenre() call that follows checks it again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("edit-song-genre-") + genre);
    }
    QSize sizeHint() const override
    {
        // Measured in the semibold weight even when the chip is unselected, so selecting it
        // neither clips the text nor shifts its neighbours. The 28 extra pixels leave 14 at each
        // side.
        QFont f = ThemePalette::of(this).captionFont();
        f.setWeight(QFont::DemiBold);
        return QSize(QFontMetrics(f).horizontalAdvance(text()) + 28, kStripHeight - 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel pen on whole pixels; without it antialiasing
        // would smear the border over two and the widget's edge would cut it.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool on = isChecked();
        QColor border = on ? QColor::fromRgba(kAccent) : faint(p).lighter(130);
        // An unselected chip's border gets about twice the alpha of its fill, or the two would
        // blend into one another.
        if (!on)
            border.setAlphaF(p.isWhite ? 0.12 : 0.18);
        painter.setPen(QPen(border, 1));
        painter.setBrush(on ? QColor::fromRgba(kAccent) : faint(p));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        QFont f = p.captionFont();
        f.setWeight(on ? QFont::DemiBold : QFont::Normal);
        painter.setFont(f);
        painter.setPen(on ? QColor(Qt::white) : p.secondaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
        // The focus ring is in the accent colour, which would not stand out on a selected chip's
        // accent fill, so it is drawn on unselected chips only.
        if (FocusFrame::shows(this) && !on) {
            painter.setPen(QPen(QColor::fromRgba(kAccent), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
    }
};

// Cancel (faint fill), Confirm (accent fill, white text) and Reset (accent text).
class SheetButton : public QAbstractButton {
public:
    enum class Look { faint, accent, text };
    SheetButton(const QString &text, Look look, QWidget *parent)
        : QAbstractButton(parent)
        , m_look(look)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(look == Look::text ? 28 : 44);
        // With a Fixed vertical policy the height comes from sizeHint(), 44, while the width
        // shares out the row. The Reset button gets its own fixed size in the dialog's
        // constructor.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(120, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = QColor::fromRgba(kAccent);
        // The text look has no fill at rest and takes the faint one when lit; the other two darken
        // their own fill while pressed.
        QColor fill = m_look == Look::accent ? accent : m_look == Look::faint ? faint(p) : QColor(Qt::transparent);
        if (isDown() || (m_look == Look::text && underMouse()))
            fill = m_look == Look::text ? faint(p) : fill.darker(112);
        // The focus border is in the accent colour except on the accent button, where it would
        // vanish into the fill and the text colour is used.
        painter.setPen(FocusFrame::shows(this) ? QPen(m_look == Look::accent ? p.primaryText : accent, 1) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(r, 12, 12);
        painter.setFont(p.buttonFont());
        painter.setPen(m_look == Look::accent ? QColor(Qt::white) : m_look == Look::text ? accent : p.primaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    Look m_look;
};

// The sheet's scroll areas: see-through, with thin bars in the theme's faint colour instead of
// the platform's light ones.
QString scrollAreaStyle(const ThemePalette &p)
{
    // The colour goes into the style sheet as #AARRGGBB so that its alpha survives: 0.2 becomes
    // the leading 33. The plain name() form would give a solid handle.
    QColor handle = p.primaryText;
    handle.setAlphaF(p.isWhite ? 0.2 : 0.24);
    return QStringLiteral("QScrollArea { background: transparent; }"
                          " QScrollBar:horizontal { background: transparent; height: 4px; }"
                          " QScrollBar:vertical { background: transparent; width: 4px; }"
                          " QScrollBar::handle { background: %1; border-radius: 2px; min-width: 24px; min-height: 24px; }"
                          " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                          " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(handle.name(QColor::HexArgb));
}

// The border is there but transparent at rest, so gaining focus only colours it and the text does
// not move by a pixel. %3, the accent, serves both the selection and the focus border.
QString fieldStyle(const ThemePalette &p)
{
    QColor fill = p.primaryText;
    fill.setAlphaF(p.isWhite ? 0.05 : 0.08);
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid transparent;"
                          " border-radius: 8px; padding: 6px 10px; selection-background-color: %3; }"
                          " QLineEdit:focus { border: 1px solid %3; }")
        .arg(fill.name(QColor::HexArgb), p.primaryText.name(QColor::HexArgb), QColor::fromRgba(kAccent).name(QColor::HexArgb));
}

// Appends a caption and field row to the column and returns the field. The captions share one
// object name, by which the constructor finds them again to even out their widths; the width set
// here is provisional.
QLineEdit *metadataField(QVBoxLayout *column, const QString &label, const QString &value, const QString &name,
                         QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *caption = new ThemedLabel(label + QStringLiteral(":"), ThemedLabel::Role::primary, parent);
    caption->setObjectName(QStringLiteral("edit-song-field-caption"));
    caption->setFixedWidth(kLabelWidth);
    caption->setWordWrap(true);
    row->addWidget(caption);
    auto *field = new QLineEdit(value, parent);
    field->setObjectName(name);
    field->setAccessibleName(label);
    field->setFrame(false);
    field->setMinimumHeight(38);
    row->addWidget(field, 1);
    column->addLayout(row);
    return field;
}

// Used both to fill the title field and, in _submit(), as the value to fall back on, so a cleared
// title returns to what the field first showed.
QString titleOf(const MusicModel &music)
{
    const QString title = music.title().value_or(QString());
    return title.isEmpty() ? music.name() : title;
}

} // namespace

// The strip's order. Each text is also the value stored in _selectedGenre and compared exactly
// with the song's genre, so a reworded or translated entry would no longer match songs already
// tagged with it.
const QStringList &EditSongInformationDialog::genres()
{
    static const QStringList list = {
        QStringLiteral("Pop"),     QStringLiteral("Rock"),  QStringLiteral("Hip-Hop/Rap"), QStringLiteral("R&B/Soul"),
        QStringLiteral("Dance/Electronic"), QStringLiteral("Classical"), QStringLiteral("Jazz"), QStringLiteral("Blues"),
        QStringLiteral("Country"), QStringLiteral("Folk"),  QStringLiteral("Latin"),       QStringLiteral("World"),
        QStringLiteral("Reggae"),
    };
    return list;
}

// Returns true unless the path looks like a web or cloud-drive address. Path and configured hosts
// are all trimmed and lowered first, so the comparisons ignore case.
bool EditSongInformationDialog::_supportsGenreEditing(const QString &path)
{
    const QString p = path.trimmed().toLower();
    if (p.startsWith(QLatin1String("http://")) || p.startsWith(QLatin1String("https://")))
        return false;
    // An empty setting must be skipped: every string contains the empty string, so the test would
    // otherwise refuse genre editing for all paths.
    const QString webHost = AppConfig::value(ConfigKeys::cloudDriveWebHost).trimmed().toLower();
    if (!webHost.isEmpty() && p.contains(webHost))
        return false;
    const QString storage = AppConfig::value(ConfigKeys::cloudDriveStorageDomain).trimmed().toLower();
    // The domain counts only when a slash follows it. With no domain set, the search would be for
    // "/" alone and would refuse ordinary local paths, hence the isEmpty() test first.
    return storage.isEmpty() || !p.contains(storage + QLatin1Char('/'));
}

QString EditSongInformationDialog::_editableMetadata(const std::optional<QString> &value)
{
    if (!value)
        return QString();
    // Cuts at whichever of the two line-end characters comes first: "Blue\r\nLive" gives "Blue". A
    // value that starts with a line break has its cut at 0 and so gives an empty string.
    const qsizetype cut = value->indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    const QString first = (cut < 0 ? *value : value->left(cut)).trimmed();
    return placeholderValues().contains(first.toLower()) ? QString() : first;
}

// The starting genre is the stored one, trimmed only; unlike the three fields it does not pass
// through _editableMetadata(). It is set even when the genre strip is not offered, so _submit()
// can hand it back unchanged.
EditSongInformationDialog::EditSongInformationDialog(const MusicModel &music, bool supportsGenreEditing, QWidget *parent)
    : QWidget(parent)
    , m_music(music)
    , m_supportsGenreEditing(supportsGenreEditing)
    , _selectedGenre(music.genre().value_or(QString()).trimmed())
{
    setObjectName(QStringLiteral("edit-song-information-surface"));
    const S &s = S::of(this);
    const ThemePalette p = ThemePalette::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so the form scrolls only up and down, as it must
    // when the keyboard inset shortens the viewport.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport must not paint a background, or it would cover the card drawn in paintEvent().
    scroll->viewport()->setAutoFillBackground(false);
    m_scrollAreas.append(scroll);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(14);
    auto *heading = new ThemedLabel(s.editSongInformation(), ThemedLabel::Role::title, content);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    _titleController = metadataField(column, s.songTitleLabel(), _editableMetadata(titleOf(music)),
                                     QStringLiteral("edit-song-title-field"), content);
    _artistController = metadataField(column, s.songArtistLabel(), _editableMetadata(music.artist()),
                                      QStringLiteral("edit-song-artist-field"), content);
    _albumController = metadataField(column, s.albumTitleLabel(), _editableMetadata(music.album()),
                                     QStringLiteral("edit-song-album-field"), content);
    // The keyboard's "next" action moves on to the following field.
    const QList<QLineEdit *> fields = {_titleController, _artistController, _albumController};
    // The captions share one column as wide as the widest caption, within limits; a caption
    // wider still wraps.
    const QList<QLabel *> captions = content->findChildren<QLabel *>(QStringLiteral("edit-song-field-caption"));
    // Starts at 76 and grows to the widest text plus 2 pixels, then is capped at 152. A widest
    // text of 100 gives 102 for all captions; one of 180 gives 152, and that caption wraps.
    int captionWidth = kLabelWidth;
    for (const QLabel *caption : captions)
        captionWidth = std::max(captionWidth, caption->fontMetrics().horizontalAdvance(caption->text()) + 2);
    for (QLabel *caption : captions)
        caption->setFixedWidth(std::min(captionWidth, kLabelWidth * 2));
    // Links title to artist and artist to album; the album field, being last, gets no link. The
    // bound i + 1 < size keeps fields[i + 1] within the list.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i)
        connect(fields[i], &QLineEdit::returnPressed, fields[i + 1], [next = fields[i + 1]] { next->setFocus(Qt::TabFocusReason); });

    // Without genre editing m_genreValue stays null and m_chips empty, which refreshGenre() allows
    // for.
    if (supportsGenreEditing) {
        auto *genreRow = new QHBoxLayout;
        genreRow->setSpacing(8);
        genreRow->addWidget(new ThemedLabel(s.musicGenreLabel() + QStringLiteral(":"), ThemedLabel::Role::primary, content));
        m_genreValue = new ThemedLabel(QString(), ThemedLabel::Role::secondary, content);
        m_genreValue->setObjectName(QStringLiteral("edit-song-genre-value"));
        genreRow->addWidget(m_genreValue, 1);
        auto *resetAction = new SheetButton(s.resetAction(), SheetButton::Look::text, content);
        resetAction->setObjectName(QStringLiteral("edit-song-genre-reset"));
        resetAction->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Replaces the button's general 120 by 44 hint with the text's width plus 12 pixels a
        // side, so that Reset leaves the row's space to the genre value.
        resetAction->setFixedSize(QFontMetrics(p.buttonFont()).horizontalAdvance(s.resetAction()) + 24, 32);
        connect(resetAction, &QAbstractButton::clicked, this, &EditSongInformationDialog::resetGenre);
        genreRow->addWidget(resetAction);
        column->addLayout(genreRow);

        auto *strip = new QScrollArea(content);
        strip->setObjectName(QStringLiteral("edit-song-genre-list"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setFixedHeight(kStripHeight + 12);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        strip->viewport()->setAutoFillBackground(false);
        SidewaysRow::attach(strip);
        m_scrollAreas.append(strip);
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 2, 0, 2);
        chipRow->setSpacing(8);
        for (const QString &genre : genres()) {
            auto *chip = new GenreChip(genre, chips);
            // clicked() comes from the user's action, not from setChecked(), so refreshGenre() can
            // set the chips without calling back into selectGenre().
            connect(chip, &QAbstractButton::clicked, this, [this, genre] { selectGenre(genre); });
            chipRow->addWidget(chip);
            m_chips.append(chip);
        }
        // Takes up spare width, which keeps the chips together at the left when the strip is wider
        // than they are.
        chipRow->addStretch(1);
        strip->setWidget(chips);
        // setWidget() turns on the content's background fill, which would hide the sheet's card.
        chips->setAutoFillBackground(false);
        column->addWidget(strip);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new SheetButton(s.cancel(), SheetButton::Look::faint, content);
    m_cancel->setObjectName(QStringLiteral("edit-song-cancel"));
    m_confirm = new SheetButton(s.confirm(), SheetButton::Look::accent, content);
    m_confirm->setObjectName(QStringLiteral("edit-song-confirm"));
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 1);
    column->addSpacing(4);
    column->addLayout(buttons);
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    // An empty spacer below the scroll area. As it grows, the scroll area, which has the stretch,
    // gives up the height and the form ends above the keyboard.
    m_inset = new QWidget(this);
    m_inset->setFixedHeight(0);
    outer->addWidget(m_inset);

    connect(m_cancel, &QAbstractButton::clicked, this, &EditSongInformationDialog::cancelled);
    // _submit() runs at the click, so the signal carries the fields as they stand at that moment.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { Q_EMIT confirmed(_submit()); });

    m_insetAnimation = new QVariantAnimation(this);
    m_insetAnimation->setDuration(kKeyboardInsetMs);
    m_insetAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_insetAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { applyInset(v.toInt()); });
    // The input method outlives the dialog; passing this as the context ends the connection when
    // the dialog is destroyed. A hidden keyboard counts as 0 whatever rectangle it still reports.
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        connect(input, &QInputMethod::keyboardRectangleChanged, this, [this, input] {
            setKeyboardInset(input->isVisible() ? int(input->keyboardRectangle().height()) : 0);
        });
    }
    // Shows the song's own genre and checks its chip, if the strip has one, before the user
    // touches anything.
    refreshGenre();
    applyPalette();
}

// Safe to repeat, since each style sheet replaces the one before. It colours only the fields and
// scroll areas; the chips, buttons and card read the theme whenever they paint.
void EditSongInformationDialog::applyPalette()
{
    const ThemePalette p = ThemePalette::of(this);
    for (QLineEdit *field : {_titleController, _artistController, _albumController})
        field->setStyleSheet(fieldStyle(p));
    for (QWidget *area : std::as_const(m_scrollAreas))
        area->setStyleSheet(scrollAreaStyle(p));
}

void EditSongInformationDialog::showEvent(QShowEvent *event)
{
    // The sheet builds the editor before it is placed under the app's theme: style it again there.
    applyPalette();
    QWidget::showEvent(event);
}

// Takes the wanted height in pixels, negative values counting as 0. The same target again returns
// early, so repeated keyboard signals do not restart the easing.
void EditSongInformationDialog::setKeyboardInset(int pixels)
{
    pixels = std::max(0, pixels);
    if (pixels == m_targetInset)
        return;
    m_targetInset = pixels;
    m_insetAnimation->stop();
    // Starts from the height now shown, not from the old target: if the keyboard closes when the
    // spacer has reached 120 of 300, it eases from 120 to 0 without a jump.
    m_insetAnimation->setStartValue(m_inset->height());
    m_insetAnimation->setEndValue(pixels);
    m_insetAnimation->start();
}

// Called for each step of the animation; updateGeometry() has the parent's layout look at the size
// again.
void EditSongInformationDialog::applyInset(int pixels)
{
    m_inset->setFixedHeight(pixels);
    updateGeometry();
}

void EditSongInformationDialog::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    const double r = p.sheetRadius;
    // The rectangle runs one radius past the widget's bottom, where it is clipped, so only the top
    // corners look round. At height 400 and radius 20 it ends at 420 and its lower curves start at
    // 400.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
}

// Adds the inset's target, not its present height, so the hint has its final value from the start
// of the easing: 400 with genres and a keyboard of 300 give 700.
QSize EditSongInformationDialog::sizeHint() const
{
    const int base = m_supportsGenreEditing ? 400 : 320;
    return QSize(402, base + m_targetInset);
}

// Accepts any text. One that matches no chip is still kept and shown as the value, with every chip
// unchecked.
void EditSongInformationDialog::selectGenre(const QString &genre)
{
    _selectedGenre = genre;
    refreshGenre();
}

// Goes back to the genre the song came with, not to an empty one.
void EditSongInformationDialog::resetGenre()
{
    _selectedGenre = m_music.genre().value_or(QString()).trimmed();
    refreshGenre();
}

void EditSongInformationDialog::refreshGenre()
{
    // The dash is for display only; _selectedGenre stays empty and is submitted so.
    if (m_genreValue)
        m_genreValue->setText(_selectedGenre.isEmpty() ? QStringLiteral("-") : _selectedGenre);
    // The chips form no exclusive group, so each one is set here; this is what unchecks the
    // previous choice.
    for (QAbstractButton *chip : m_chips) {
        chip->setChecked(chip->text() == _selectedGenre);
        chip->update();
    }
}

SongInformationEdit EditSongInformationDialog::_submit() const
{
    // An empty or blank field means "keep the stored value", not "erase it": clearing an album
    // stored as "Blue" yields "Blue". If the stored value is a placeholder the result is empty, as
    // the field was at the start.
    const auto pick = [](const QLineEdit *field, const std::optional<QString> &stored) {
        const QString typed = field->text().trimmed();
        return typed.isEmpty() ? _editableMetadata(stored) : typed;
    };
    return SongInformationEdit{pick(_titleController, titleOf(m_music)), pick(_artistController, m_music.artist()),
                               pick(_albumController, m_music.album()), _selectedGenre};
}

// The song is taken by value because the coroutine suspends at co_await, and a reference could
// outlive the caller's object.
QCoro::Task<std::optional<SongInformationEdit>> EditSongInformationDialog::show(QWidget *context, MusicModel music)
{
    const bool genre = _supportsGenreEditing(music.path());
    // The builder holds its own copies of the song and the flag, so it does not depend on this
    // function's locals.
    RouteFuture future = showAppBottomSheet(context, [music, genre]() -> QWidget * {
        auto *dialog = new EditSongInformationDialog(music, genre);
        // The navigator is looked up when Confirm is clicked, by which time the dialog has its
        // place in the sheet; if there is none, nothing is popped. The map's keys must match those
        // read at the end of show().
        QObject::connect(dialog, &EditSongInformationDialog::confirmed, dialog, [dialog](const SongInformationEdit &edit) {
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop(QVariantMap{{QStringLiteral("title"), edit.title},
                                       {QStringLiteral("artist"), edit.artist},
                                       {QStringLiteral("album"), edit.album},
                                       {QStringLiteral("genre"), edit.genre}});
        });
        // Pops without a value, so the result is no map and show() returns nothing.
        QObject::connect(dialog, &EditSongInformationDialog::cancelled, dialog, [dialog] {
            if (Navigator *owner = Navigator::of(dialog))
                owner->pop();
        });
        return dialog;
    }, true, RouteSettings{QStringLiteral("/edit_song_information"), {}});
    const QVariant result = co_await future;
    // The type, not the content, tells Confirm from the rest: an edit whose four texts are all
    // empty is still a map and is returned as an edit.
    if (result.typeId() != QMetaType::QVariantMap)
        co_return std::nullopt;
    const QVariantMap map = result.toMap();
    co_return SongInformationEdit{map.value(QStringLiteral("title")).toString(), map.value(QStringLiteral("artist")).toString(),
                                  map.value(QStringLiteral("album")).toString(), map.value(QStringLiteral("genre")).toString()};
}
