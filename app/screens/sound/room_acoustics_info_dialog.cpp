/*
 * Builds the room acoustics dialog from an optional report: a header that stays in place and a
 * scrolling body of one summary box and a run of titled texts. The constructor creates all labels
 * and works out their colours, while paintEvent reads the theme again for the background. The
 * close button and Escape take the same way out, popping the Navigator found from the dialog.
 * showRoomAcousticsInfoDialog works out the height limit first and leaves creation to a builder
 * that it hands to the route.
 */
#include "screens/sound/room_acoustics_info_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "screens/sound/sound_page_widgets.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// Black on the white theme and white on the others; secondary text differs by alpha alone, 54 % on
// white and 70 % elsewhere.
QColor textColor(const ThemePalette &p, bool secondary)
{
    QColor c = p.isWhite ? QColor(0, 0, 0) : QColor(255, 255, 255);
    if (secondary)
        c.setAlphaF(p.isWhite ? 0.54 : 0.70);
    return c;
}

QLabel *label(const QString &text, int px, bool bold, const QColor &color, QWidget *parent)
{
    QLabel *l = soundTextLabel(text, px, bold ? QFont::DemiBold : QFont::Normal, parent);
    setTextColour(l, color);
    return l;
}

// Draws itself completely: the base paintEvent is not called, so no style frame appears, just a
// disc of 10 % text colour under the cross while the button is hovered or shows focus.
class CloseButton : public QToolButton {
public:
    explicit CloseButton(QWidget *parent) : QToolButton(parent)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // An auto-raise tool button asks for a repaint when the pointer enters or leaves, and the
        // hover disc in paintEvent depends on that repaint.
        setAutoRaise(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const ThemePalette palette = ThemePalette::of(this);
        if (underMouse() || FocusFrame::shows(this)) {
            p.setRenderHint(QPainter::Antialiasing);
            QColor hover = textColor(palette, false);
            hover.setAlphaF(0.10);
            p.setPen(Qt::NoPen);
            p.setBrush(hover);
            p.drawEllipse(rect());
        }
        SoundIcons::paint(p, SoundIcons::Icon::cross, QRectF(6, 6, 20, 20), textColor(palette, false));
    }
};

class CurrentMeasurementBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = QColor::fromRgba(kSoundAccent);
        fill.setAlphaF(0.12);
        QColor line = QColor::fromRgb(0x7FB2FF);
        line.setAlphaF(0.25);
        p.setPen(QPen(line, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the centre of the 1 px outline on pixel centres, so the line
        // stays sharp and its outer half is not cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

} // namespace

// Needs no dialog instance. Without a report it returns a fixed text; with one, the values go in
// by position, so their order must match the localized message. The sample rate is passed in kHz:
// 44100 becomes 44.1.
QString RoomAcousticsInfoDialog::summaryFor(const S &s, const std::optional<RoomCorrectionReport> &report)
{
    if (!report)
        return s.roomAcousticsInfoNoReport();
    const QString input = report->inputCalibrated ? s.roomAcousticsInfoCalibratedInput() : s.measurementSystemInputUncalibrated();
    return s.roomAcousticsInfoSummary(report->measurementPointCount, input, report->tapCount, report->correctionStartHz,
                                      report->correctionEndHz, report->sampleRate / 1000.0);
}

RoomAcousticsInfoDialog::RoomAcousticsInfoDialog(std::optional<RoomCorrectionReport> report, int maxHeight, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("room-acoustics-info-dialog"));
    // Language and theme are looked up from the parent when there is one, and from the dialog
    // itself otherwise, so a null parent is accepted.
    const S &s = S::of(parent ? parent : this);
    const ThemePalette palette = ThemePalette::of(parent ? parent : this);
    const QColor primary = textColor(palette, false), secondary = textColor(palette, true);
    // The scroll area added last has the only stretch in the column, so once this limit is reached
    // the body scrolls and the header keeps its height.
    setMaximumHeight(maxHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 12, 14);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(label(s.roomAcousticsInfoTitle(), 18, true, primary, this));
    titles->addWidget(label(s.roomAcousticsInfoSubtitle(), 12, false, secondary, this));
    header->addLayout(titles, 1);
    auto *close = new CloseButton(this);
    close->setObjectName(QStringLiteral("room-acoustics-close"));
    close->setToolTip(s.closeAction());
    close->setAccessibleName(s.closeAction());
    connect(close, &QAbstractButton::clicked, this, [this] {
        // Without a Navigator above the dialog the click does nothing.
        if (Navigator *n = Navigator::of(this))
            n->pop();
    });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(palette.isWhite ? QStringLiteral("background: rgba(0,0,0,26);") : QStringLiteral("background: rgba(255,255,255,26);"));
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("room-acoustics-body"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // With the bar always on, the width left for the text does not depend on whether the body
    // overflows.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it
    // together with the labels inside.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 16, 20, 28);
    body->setSpacing(0);
    auto *box = new CurrentMeasurementBox(content);
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 14, 14, 14);
    boxColumn->setSpacing(7);
    boxColumn->addWidget(label(s.roomAcousticsInfoCurrentMeasurement(), 14, true, primary, box));
    auto *summary = label(summaryFor(s, report), 13, false, secondary, box);
    summary->setObjectName(QStringLiteral("room-acoustics-summary"));
    boxColumn->addWidget(summary);
    body->addWidget(box);
    const std::pair<QString, QString> sections[] = {
        {s.roomAcousticsInfoWhatTitle(), s.roomAcousticsInfoWhatBody()},
        {s.roomAcousticsInfoPeaksTitle(), s.roomAcousticsInfoPeaksBody()},
        {s.roomAcousticsInfoReflectionsTitle(), s.roomAcousticsInfoReflectionsBody()},
        {s.roomAcousticsInfoMicrophoneTitle(), s.roomAcousticsInfoMicrophoneBody()},
        {s.roomAcousticsInfoReportTitle(), s.roomAcousticsInfoReportBody()},
        {s.roomAcousticsInfoPlaybackTitle(), s.roomAcousticsInfoPlaybackBody()},
    };
    for (const auto &[title, text] : sections) {
        body->addSpacing(20);
        body->addWidget(label(title, 15, true, primary, content));
        body->addSpacing(7);
        body->addWidget(label(text, 13, false, secondary, content));
    }
    body->addSpacing(28);
    auto *end = new QFrame(content);
    end->setFixedHeight(1);
    end->setStyleSheet(divider->styleSheet());
    body->addWidget(end);
    body->addSpacing(14);
    auto *signature = label(s.roomAcousticsInfoSignature(), 12, true, QColor::fromRgb(0x7FB2FF), content);
    QFont sf = signature->font();
    // font() returns a copy, so the spacing takes effect only through setFont on the next line.
    sf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    signature->setFont(sf);
    signature->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    body->addWidget(signature);
    m_scroll->setWidget(content);
    // Must come after setWidget, which turns background filling on for the widget it takes.
    // Without this second call the content would cover the rounded background that paintEvent
    // draws.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
}

// The blue and white themes have a colour of their own and any other theme gets the dark one. The
// area outside the rounded corners is left unpainted.
void RoomAcousticsInfoDialog::paintEvent(QPaintEvent *)
{
    const ThemePalette palette = ThemePalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = palette.theme == AppTheme::blue ? QColor::fromRgb(0x15313D)
        : palette.theme == AppTheme::white      ? QColor::fromRgb(0xF4F6FA)
                                                : QColor::fromRgb(0x17181A);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(rect(), 20, 20);
}

// Escape is used up here even when no Navigator is found; other keys go on to the base class.
void RoomAcousticsInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (Navigator *n = Navigator::of(this))
            n->pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

RouteFuture showRoomAcousticsInfoDialog(QWidget *context, const std::optional<RoomCorrectionReport> &report)
{
    QWidget *window = context ? context->window() : nullptr;
    // Nine tenths of the window's height less 40: a window 800 high gives 720 - 40 = 680. Without
    // a window the limit is 600.
    const int maxHeight = window ? int(window->height() * 0.9) - 40 : 600;
    // The builder may run after the context is gone. The guarded pointer is then null, and the
    // constructor falls back to the dialog itself for language and theme. The report is captured
    // by value for the same reason.
    QPointer<QWidget> owner(context);
    return showAppDialogWith(
        context, [report, maxHeight, owner] { return new RoomAcousticsInfoDialog(report, maxHeight, owner); }, false,
        RouteSettings{QStringLiteral("room_acoustics_info"), {}});
}
