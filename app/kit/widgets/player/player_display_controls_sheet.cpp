/*
 * Builds a bottom sheet with one tappable row for each display mode and reports the chosen mode to
 * a callback. show passes showAppBottomSheet a builder that creates the sheet; the constructor
 * takes the rows from items, stacks them between named spacers and connects each one to the stored
 * callback. Colours are not settled at construction: rows look theirs up at each paint, and the
 * title and subtitle get theirs in showEvent. A tap only runs the callback; closing the sheet is
 * not done here.
 */
#include "kit/widgets/player/player_display_controls_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// Looked up afresh on each call, so a row takes the current theme at its next repaint.
QColor rowColor(const QWidget *w)
{
    return ThemePalette::of(w).isWhite ? QColor(Qt::black) : QColor(Qt::white);
}

// One row: icon, gap, label; one tap target with a rounded press highlight.
class PlayerDisplayRow : public QAbstractButton {
public:
    PlayerDisplayRow(const PlayerDisplayControlsSheet::Item &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(item.iconAsset)
    {
        // The button's own text holds the label; paintEvent reads it back and shortens it to fit.
        setText(item.label);
        setAccessibleName(item.label);
        // The name is built from the mode, for example "player-display-vuMeter", so it does not
        // change with the language.
        setObjectName(QStringLiteral("player-display-") + PlayerDisplayControlsSheet::modeName(item.mode));
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse()
        // highlight below depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = rowColor(this);
        if (isDown() || underMouse() || FocusFrame::shows(this)) {
            QColor fill = colour;
            // A press takes precedence: 0.12 while held down, 0.06 for hover or focus alone.
            fill.setAlphaF(isDown() ? 0.12 : 0.06);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(rect()).adjusted(-6, 0, 6, 0), 8, 8);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The row is mirrored by hand. At a width of 300, left to right puts the icon at 0 and the
        // text from 30 to 300; right to left puts the icon at 280 and the text from 0 to 270.
        // Either way 10 px stay between them.
        const QRect icon(rtl ? width() - 20 : 0, (height() - 20) / 2, 20, 20);
        p.drawPixmap(icon, AppAssets::pixmap(m_icon, icon.size(), devicePixelRatioF(), colour));
        QFont f = font();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(colour);
        const QRect text = rtl ? QRect(0, 0, width() - 30, height()) : QRect(30, 0, width() - 30, height());
        // The side is already chosen here, so AlignAbsolute stops Qt from swapping left and right
        // a second time in a right-to-left layout.
        p.drawText(text, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                   QFontMetrics(f).elidedText(this->text(), Qt::ElideRight, text.width()));
    }

private:
    QString m_icon;
};

// A gap made as a real widget, so it can be found by its object name, which layout spacing would
// not allow. The parent owns it.
QWidget *spacer(int height, const QString &key, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(key);
    w->setFixedHeight(height);
    return w;
}

} // namespace

// These strings become part of the rows' object names, so changing one renames its row. With no
// default case, a compiler can warn about an unhandled enumerator; a value outside the list yields
// an empty string.
QString PlayerDisplayControlsSheet::modeName(DevicePlayerDisplayMode mode)
{
    switch (mode) {
    case DevicePlayerDisplayMode::player: return QStringLiteral("player");
    case DevicePlayerDisplayMode::spectrum: return QStringLiteral("spectrum");
    case DevicePlayerDisplayMode::vuMeter: return QStringLiteral("vuMeter");
    case DevicePlayerDisplayMode::lyrics: return QStringLiteral("lyrics");
    case DevicePlayerDisplayMode::artLyrics: return QStringLiteral("artLyrics");
    }
    return QString();
}

// Puts the mode's localized name into the "now displaying" sentence; a value outside the list
// gives that sentence with an empty name.
QString PlayerDisplayControlsSheet::nowShowingText(const S &s, DevicePlayerDisplayMode mode)
{
    switch (mode) {
    case DevicePlayerDisplayMode::player: return s.deviceNowDisplaying(s.devicePlaybackScreen());
    case DevicePlayerDisplayMode::spectrum: return s.deviceNowDisplaying(s.spectrum());
    case DevicePlayerDisplayMode::vuMeter: return s.deviceNowDisplaying(s.vuMeter());
    case DevicePlayerDisplayMode::lyrics: return s.deviceNowDisplaying(s.lyrics());
    case DevicePlayerDisplayMode::artLyrics: return s.deviceNowDisplaying(s.artLyrics());
    }
    return s.deviceNowDisplaying(QString());
}

// The list order is the order of the rows on the sheet. Labels are resolved at the time of the
// call, so rows already built keep the language they were made with.
QList<PlayerDisplayControlsSheet::Item> PlayerDisplayControlsSheet::items(const QObject *context)
{
    const S &s = S::of(context);
    return {
        {DevicePlayerDisplayMode::player, s.openDevicePlaybackScreen(), QStringLiteral("assets/images/svg/icon_player_open_device_screen.svg")},
        {DevicePlayerDisplayMode::spectrum, s.spectrumOnDevice(), QStringLiteral("assets/images/svg/icon_player_show_spectrum.svg")},
        {DevicePlayerDisplayMode::vuMeter, s.vuMeter(), QStringLiteral("assets/images/svg/icon_player_show_vu_meter.svg")},
        {DevicePlayerDisplayMode::lyrics, s.lyricsOnDevice(), QStringLiteral("assets/images/svg/icon_player_lyrics.svg")},
        {DevicePlayerDisplayMode::artLyrics, s.artLyricsOnDevice(), QStringLiteral("assets/images/svg/icon_player_show_art_lyrics.svg")},
    };
}

PlayerDisplayControlsSheet::PlayerDisplayControlsSheet(OnSelected onSelected, QWidget *parent)
    : QWidget(parent)
    , m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("player-display-controls-sheet"));
    auto *column = new QVBoxLayout(this);
    // The panel above draws the handle in its first 28 px; the title follows 18 below the handle.
    column->setContentsMargins(20, 4, 20, 34);
    column->setSpacing(0);
    const S &s = S::of(this);
    auto *title = new QLabel(s.playbackInfo(), this);
    title->setObjectName(QStringLiteral("player-display-title"));
    title->setAlignment(Qt::AlignCenter);
    setPixelFont(title, 20, QFont::Medium);
    auto *subtitle = new QLabel(s.sendCommandsToDevice(), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    setPixelFont(subtitle, 14);
    // Kept because showEvent colours both labels later.
    m_title = title;
    m_subtitle = subtitle;
    column->addWidget(title);
    column->addSpacing(16);
    column->addWidget(subtitle);
    column->addWidget(spacer(22, QStringLiteral("player-display-subtitle-item-spacing"), this));
    const QList<Item> rows = items(this);
    for (int i = 0; i < rows.size(); ++i) {
        auto *row = new PlayerDisplayRow(rows.at(i), this);
        // Copied out so that the handler captures the mode by value; the rows list is gone by the
        // time a click arrives.
        const DevicePlayerDisplayMode mode = rows.at(i).mode;
        connect(row, &QAbstractButton::clicked, this, [this, mode] {
            // With an empty callback a tap does nothing.
            if (m_onSelected)
                m_onSelected(mode);
        });
        column->addWidget(row);
        // Gaps go between rows only: five rows get four, numbered 0 to 3.
        if (i + 1 < rows.size())
            column->addWidget(spacer(25, QStringLiteral("player-display-item-spacing-") + QString::number(i), this));
    }
    // Has no height, so it adds no space and only marks the end of the column by name.
    column->addWidget(spacer(0, QStringLiteral("player-display-bottom-spacing"), this));
}

void PlayerDisplayControlsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The theme is known once the sheet hangs under the window.
    const bool white = ThemePalette::of(this).isWhite;
    // Set again on each show, so the labels take the theme in force at that moment.
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(white ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF")));
    // The alpha here runs from 0 to 255: 138 is about 54% and 179 about 70%.
    m_subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(white ? QStringLiteral("rgba(0,0,0,138)")
                                                                       : QStringLiteral("rgba(255,255,255,179)")));
}

RouteFuture PlayerDisplayControlsSheet::show(QWidget *context, OnSelected onSelected)
{
    // The callback moves into the builder, so it outlives this call. The builder copies it into
    // the sheet rather than moving it on, so its own copy stays intact. The sheet is created
    // without a parent.
    return showAppBottomSheet(context, [onSelected = std::move(onSelected)]() -> QWidget * {
        return new PlayerDisplayControlsSheet(onSelected);
    });
}
