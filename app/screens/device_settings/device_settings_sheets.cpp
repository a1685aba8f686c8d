/*
 * Builds the contents of the settings sheets and the two picker dialogs: an option list,
 * brightness and volume sliders, a stepped counter, a calendar and a time field pair. The slider
 * sheets share one slider widget that reports each movement for the label and a separate settled
 * value for the caller's callback. The counter calls back on each click, while the pickers emit a
 * value only on confirmation. Titles, value labels and button rows come from common helpers. The
 * classes declared here with Q_OBJECT need the .moc include at the end of the file.
 */
#include "screens/device_settings/brightness_sheet.h"
#include "screens/device_settings/date_picker_dialog.h"
#include "screens/device_settings/max_volume_sheet.h"
#include "screens/device_settings/option_sheet.h"
#include "screens/device_settings/playlist_count_sheet.h"
#include "screens/device_settings/settled_slider.h"
#include "screens/device_settings/step_button.h"
#include "screens/device_settings/time_picker_dialog.h"

#include "core/localization/active_locale.h"
#include "core/utils/volume_display_utils.h"
#include "generated/l10n/app_localizations.h"
#include "screens/device_settings/device_info_kit.h"
#include "screens/device_settings/device_settings_rows.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/choice_list_view.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

// The one-line centred title of the settings sheets: 18 px, medium weight.
class _SheetTitle : public QLabel {
    Q_OBJECT
public:
    explicit _SheetTitle(const QString &text, QWidget *parent = nullptr);
};

// An hour or minute field that always shows two digits ("07", "05").
class _TwoDigitSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
};

// The pickers are light on the white theme and dark otherwise, with the accent blue.
QPalette pickerPalette(const QWidget *context)
{
    const ThemePalette p = ThemePalette::of(context);
    QPalette pal;
    pal.setColor(QPalette::Window, p.card);
    pal.setColor(QPalette::Base, p.card);
    pal.setColor(QPalette::AlternateBase, p.surfaceAlt);
    pal.setColor(QPalette::Button, p.surface);
    pal.setColor(QPalette::WindowText, p.primaryText);
    pal.setColor(QPalette::Text, p.primaryText);
    pal.setColor(QPalette::ButtonText, p.primaryText);
    pal.setColor(QPalette::Highlight, p.accent);
    pal.setColor(QPalette::HighlightedText, p.onAccent);
    pal.setColor(QPalette::PlaceholderText, p.secondaryText);
    // The calls above without a group set the colour for all groups, so the disabled colours must
    // come after them or they would be overwritten.
    pal.setColor(QPalette::Disabled, QPalette::Text, p.iconDisabled);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, p.iconDisabled);
    return pal;
}

// A sheet's value, in the primary text colour of the theme where the sheet opens.
QLabel *sheetValueLabel(QWidget *owner, const QWidget *themeFrom, const QFont &font)
{
    auto *label = new QLabel(owner);
    label->setObjectName(QStringLiteral("sheetValue"));
    label->setFont(font);
    setTextColour(label, ThemePalette::of(themeFrom).primaryText);
    return label;
}

// Returns a row with no parent, for the caller to add to its layout. Both callbacks are called
// without a check, so neither may be empty; the buttons share the width equally.
QHBoxLayout *dialogButtons(QWidget *owner, std::function<void()> onCancel, std::function<void()> onConfirm)
{
    const S &s = S::of(owner);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, owner);
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    auto *confirm = new AppButton(s.confirm(), AppButton::Kind::primary, owner);
    confirm->setObjectName(QStringLiteral("pickerConfirm"));
    QObject::connect(cancel, &QAbstractButton::clicked, owner, [onCancel] { onCancel(); });
    QObject::connect(confirm, &QAbstractButton::clicked, owner, [onConfirm] { onConfirm(); });
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    return row;
}

} // namespace

_SheetTitle::_SheetTitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("sheetTitle"));
    // Plain text keeps a title that contains markup characters from being read as rich text.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFont(infoPageFont(ThemePalette::of(this), 18, QFont::Medium));
    setTextColour(this, ThemePalette::of(parent).primaryText);
    setContentsMargins(16, 16, 16, 16);
}

// currentRow goes to the list as given, to mark the current choice. A tapped or activated row
// leaves through the chosen signal; the sheet does not close itself here.
_OptionSheet::_OptionSheet(const QString &title, const QStringList &labels, int currentRow, int maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("settingsOptionSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 12);
    column->setSpacing(0);
    column->addWidget(new _SheetTitle(title, this));
    m_list = new ChoiceListView(this);
    m_list->setObjectName(QStringLiteral("settingsOptionList"));
    m_list->choices()->setChoices(labels, currentRow);
    // Puts the keyboard position on the current choice, or on the first row when currentRow is
    // negative. An empty list has no row to point at.
    if (!labels.isEmpty())
        m_list->setCurrentIndex(m_list->model()->index(std::max(0, currentRow), 0));
    connect(m_list, &ChoiceListView::chosen, this, &_OptionSheet::chosen);
    column->addWidget(m_list, 1);
    setFocusProxy(m_list);
}

// Adds the top margin, 56 px for the title, the list and the bottom margin. A list of 200 px wants
// 272; with m_maxHeight 250 the hint is 250 and the list, which has the stretch, takes the loss. A
// limit of 0 or less means no limit.
QSize _OptionSheet::sizeHint() const
{
    const int wanted = 4 + 56 + m_list->contentHeight() + 12;
    return QSize(360, m_maxHeight > 0 ? std::min(wanted, m_maxHeight) : wanted);
}

// QSlider holds whole numbers, so positions are stored multiplied by m_scale: a fine slider from
// -64 to 0 runs from -6400 to 0 inside, a plain one uses the numbers as they are.
_SettledSlider::_SettledSlider(double minimum, double maximum, double initial, bool fine, QWidget *parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_settle(new QTimer(this))
    , m_scale(fine ? 100.0 : 1.0)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_slider);
    m_slider->setObjectName(QStringLiteral("sheetSlider"));
    m_slider->setRange(int(std::lround(minimum * m_scale)), int(std::lround(maximum * m_scale)));
    // One key step is a whole unit on either scale, and a page step is five units; only dragging
    // reaches the hundredths between.
    m_slider->setSingleStep(int(m_scale));
    m_slider->setPageStep(int(m_scale * 5));
    // A start value outside the range moves to the nearer end, so 130 on a 0 to 100 slider starts
    // at 100. It is set before the signals are connected, so opening a sheet emits nothing.
    m_slider->setValue(int(std::lround(std::clamp(initial, minimum, maximum) * m_scale)));
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setCursor(Qt::PointingHandCursor);
    QPalette pal = m_slider->palette();
    const ThemePalette p = ThemePalette::of(parent);
    pal.setColor(QPalette::Highlight, p.accent);
    pal.setColor(QPalette::Button, p.surface);
    m_slider->setPalette(pal);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    // Reports every change at once through moved. Outside a drag it also restarts the single-shot
    // timer, so several quick wheel steps end in one settled signal, kSettleMs after the last.
    connect(m_slider, &QSlider::valueChanged, this, [this] {
        Q_EMIT moved(value());
        // A wheel or key step: one drag that ends when the steps pause.
        if (!m_slider->isSliderDown())
            m_settle->start();
    });
    // The end of a drag settles at once. A timer still running from an earlier key or wheel step
    // is stopped first, or the same value would be reported twice.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_settle->stop();
        Q_EMIT settled(value());
    });
    connect(m_settle, &QTimer::timeout, this, [this] { Q_EMIT settled(value()); });
}

// Turns the stored position back into the caller's unit: -2250 on a fine slider gives -22.5.
double _SettledSlider::value() const
{
    return m_slider->value() / m_scale;
}

_StepButton::_StepButton(bool plus, QWidget *parent)
    : QAbstractButton(parent)
    , m_plus(plus)
{
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setObjectName(plus ? QStringLiteral("stepPlus") : QStringLiteral("stepMinus"));
}

void _StepButton::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers the frame, the fill and the icon, so a button at the end of its range
    // fades as a whole.
    if (!isEnabled())
        painter.setOpacity(0.35);
    painter.setPen(FocusFrame::shows(this) ? QPen(p.accent, 1.5) : Qt::NoPen);
    // The hover fill also shows while the button is held down, and not at all on a disabled
    // button.
    painter.setBrush(isEnabled() && (underMouse() || isDown()) ? p.rowHover : p.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The 22 px icon sits in the middle of the 44 px button, with 11 px on each side.
    device_settings_icons::paint(painter, m_plus ? device_settings_icons::Icon::plus : device_settings_icons::Icon::minus,
                                 QRectF(11, 11, 22, 22), p.primaryText);
}

// The label follows moved while the callback waits for settled, so a drag updates the number on
// screen throughout but calls onSettled once, at its end.
_BrightnessSheet::_BrightnessSheet(const QString &title, double brightness, std::function<void(int)> onSettled, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("brightnessSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 28);
    column->addWidget(new _SheetTitle(title, this));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *sun = new QWidget(this);
    sun->setFixedSize(24, 24);
    // Paints the sun icon through an event filter, which spares a widget subclass for one picture.
    // The colour is read at each paint and so follows the theme.
    struct SunPainter : QObject {
        using QObject::QObject;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() != QEvent::Paint)
                return false;
            auto *w = static_cast<QWidget *>(o);
            QPainter painter(w);
            device_settings_icons::paint(painter, device_settings_icons::Icon::sun, QRectF(w->rect()), ThemePalette::of(w).primaryText);
            // Returning true ends the handling of the paint event, so the widget's own paintEvent
            // does not run after it.
            return true;
        }
    };
    // The filter is a child of the widget it watches, so the two are deleted together.
    sun->installEventFilter(new SunPainter(sun));
    row->addWidget(sun);
    m_slider = new _SettledSlider(0, 100, brightness, false, this);
    row->addWidget(m_slider, 1);
    m_label = sheetValueLabel(this, parent, infoPageFont(ThemePalette::of(this), 15));
    m_label->setFixedWidth(36);
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    // Read from the slider and not from the argument, so the label shows the clamped value.
    m_label->setText(QString::number(std::lround(m_slider->value())));
    row->addWidget(m_label);
    column->addLayout(row);
    connect(m_slider, &_SettledSlider::moved, this, [this](double v) { m_label->setText(QString::number(std::lround(v))); });
    connect(m_slider, &_SettledSlider::settled, this, [onSettled = std::move(onSettled)](double v) {
        // The slider has a scale of 1, so v is already whole and the truncation loses nothing. An
        // empty callback is allowed.
        if (onSettled)
            onSettled(int(std::trunc(v)));
    });
    // Focus given to the sheet lands on the inner QSlider, so the arrow keys work as soon as the
    // sheet opens.
    setFocusProxy(m_slider->slider());
}

// The limit comes in as an attenuation, a positive number of dB below full level, and goes out in
// the same form as text. In between, the slider works on the display scale that rawScale selects.
_MaxVolumeSheet::_MaxVolumeSheet(const QString &title, double attenuation, bool rawScale, std::function<void(QString)> onSettled,
                                 QWidget *parent)
    : QWidget(parent)
    , m_attenuation(attenuation)
    , m_raw(rawScale)
{
    setObjectName(QStringLiteral("maxVolumeSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 28);
    column->addWidget(new _SheetTitle(title, this));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The attenuation is negated to get a dB value, so 23 is looked up as -23 dB.
    const double position = VolumeDisplayUtils::displayValueFromDbValue(rawScale, -attenuation);
    // Both scales span 64 units, 0 to 64 or -64 to 0. The slider is fine, so a drag can stop
    // between whole units and the results are rounded where they are shown or sent.
    m_slider = rawScale ? new _SettledSlider(0, 64, position, true, this) : new _SettledSlider(-64, 0, position, true, this);
    row->addWidget(m_slider, 1);
    m_label = sheetValueLabel(this, parent, infoPageFont(ThemePalette::of(this), 15));
    m_label->setFixedWidth(56);
    m_label->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    // Rounds before formatting, so a position of -22.6 shows as -23. The lambda is used once now
    // for the opening value and copied into the moved handler below.
    auto label = [this](double shown) {
        m_label->setText(VolumeDisplayUtils::formatDisplayValue(m_raw, double(std::lround(shown))));
    };
    label(m_slider->value());
    row->addWidget(m_label);
    column->addLayout(row);
    connect(m_slider, &_SettledSlider::moved, this, [this, label](double v) {
        // Keeps the member in step with the drag, unrounded. The raw volume counts up from the
        // bottom, so the attenuation is its distance from 64: a raw volume of 41 gives 23.
        m_attenuation = 64.0 - VolumeDisplayUtils::rawVolumeFromDisplayValue(m_raw, v);
        label(v);
    });
    connect(m_slider, &_SettledSlider::settled, this, [this, onSettled = std::move(onSettled)](double v) {
        // The attenuation as a non-negative whole number: "23" for a limit of -23 dB.
        const double attenuationSent = 64.0 - VolumeDisplayUtils::rawVolumeFromDisplayValue(m_raw, v);
        if (onSettled)
            onSettled(QString::number(std::lround(attenuationSent)));
    });
    setFocusProxy(m_slider->slider());
}

// Unlike the slider sheets, this one has no settling delay: every click on a step button calls
// onStep with the new count.
_PlaylistCountSheet::_PlaylistCountSheet(const QString &title, int count, std::function<void(int)> onStep, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
    , m_onStep(std::move(onStep))
{
    setObjectName(QStringLiteral("playlistCountSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 28);
    column->addWidget(new _SheetTitle(title, this));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    m_minus = new _StepButton(false, this);
    m_plus = new _StepButton(true, this);
    m_label = sheetValueLabel(this, parent, infoPageFont(ThemePalette::of(this), 18, QFont::DemiBold));
    m_label->setFixedSize(96, 44);
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_minus);
    row->addWidget(m_label);
    row->addWidget(m_plus);
    row->addStretch(1);
    column->addLayout(row);
    connect(m_minus, &QAbstractButton::clicked, this, [this] { updateCount(-500); });
    connect(m_plus, &QAbstractButton::clicked, this, [this] { updateCount(500); });
    // A step of 0 fills in the label and the button states for the opening count without calling
    // onStep.
    updateCount(0);
}

// The one place that changes the count and refreshes the label and buttons, so the three stay in
// step.
void _PlaylistCountSheet::updateCount(int delta)
{
    if (delta != 0) {
        // A step past an end stops at it: 4800 + 500 gives 5000. The opening count is not clamped,
        // so 320 is shown as it is and the first plus makes it 820.
        m_count = std::clamp(m_count + delta, 500, 5000);
        if (m_onStep)
            m_onStep(m_count);
    }
    m_label->setText(QString::number(m_count));
    // Each button is off at its own end of the range, so a click always has room to change the
    // count.
    m_minus->setEnabled(m_count > 500);
    m_plus->setEnabled(m_count < 5000);
}

// Pads to two places with zeros in base 10, so 7 becomes "07" and 23 stays "23".
QString _TwoDigitSpinBox::textFromValue(int value) const
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Both ends can be picked. The constants serve twice, as the calendar's range and as the limits
// for the opening date.
const QDate _DatePickerDialog::kFirstDate(2007, 1, 1);
const QDate _DatePickerDialog::kLastDate(2037, 12, 31);

// The result leaves through confirmed or cancelled, and the dialog does not close itself here.
// Theme and language are taken from the parent when there is one, otherwise from the dialog.
_DatePickerDialog::_DatePickerDialog(const QDate &initial, QWidget *parent)
    : AppDialogCard(parent)
{
    setObjectName(QStringLiteral("datePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addWidget(new _SheetTitle(S::of(parent ? parent : this).dateLabel(), this));
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setDateRange(kFirstDate, kLastDate);
    // Month and weekday names in the app's language, not the computer's.
    m_calendar->setLocale(QLocale(ActiveLocale::instance().tag()));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(false);
    m_calendar->setPalette(pickerPalette(parent ? parent : this));
    m_calendar->setAutoFillBackground(true);
    // A player date outside the picker's years opens on the nearer end of its range.
    m_calendar->setSelectedDate(std::clamp(initial, kFirstDate, kLastDate));
    column->addWidget(m_calendar, 1);
    column->addLayout(dialogButtons(this, [this] { Q_EMIT cancelled(); },
                                    [this] { Q_EMIT confirmed(m_calendar->selectedDate()); }));
    // Activating a day, by a double click or Enter, confirms it at once, without the confirm
    // button.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) { Q_EMIT confirmed(d); });
    setFocusProxy(m_calendar);
}

// Two separate fields for hour and minute; the result is sent only by the confirm button.
_TimePickerDialog::_TimePickerDialog(const QTime &initial, QWidget *parent)
    : AppDialogCard(parent)
{
    setObjectName(QStringLiteral("timePicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    column->addWidget(new _SheetTitle(S::of(parent ? parent : this).timeLabel(), this));
    auto *fields = new QHBoxLayout;
    fields->addStretch(1);
    // Makes one field that runs from 0 to max. The range is set before the value, because QSpinBox
    // clamps a new value to the range it has, and its default range ends at 99.
    auto makeField = [this, parent](int max, int value, const QString &name) {
        auto *box = new _TwoDigitSpinBox(this);
        box->setObjectName(name);
        box->setRange(0, max);
        // Stepping past an end goes on at the other: 23 steps up to 00. The fields do not carry,
        // so minutes going from 59 to 00 leave the hour alone.
        box->setWrapping(true);
        box->setValue(value);
        box->setAlignment(Qt::AlignCenter);
        // The wheel, the arrow keys and typing change the fields; no step buttons to crowd them.
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setFixedSize(88, 56);
        box->setFont(infoPageFont(ThemePalette::of(this), 26, QFont::DemiBold));
        box->setPalette(pickerPalette(parent ? parent : this));
        box->setSpecialValueText(QString());
        box->setDisplayIntegerBase(10);
        return box;
    };
    m_hour = makeField(23, initial.hour(), QStringLiteral("timePickerHour"));
    m_minute = makeField(59, initial.minute(), QStringLiteral("timePickerMinute"));
    auto *colon = new QLabel(QStringLiteral(":"), this);
    colon->setFont(infoPageFont(ThemePalette::of(this), 26, QFont::DemiBold));
    setTextColour(colon, ThemePalette::of(parent).primaryText);
    fields->addWidget(m_hour);
    fields->addWidget(colon);
    fields->addWidget(m_minute);
    fields->addStretch(1);
    column->addLayout(fields);
    column->addStretch(1);
    // The time is built from hour and minute alone, so any seconds in the initial time are
    // dropped: 07:05:42 confirms as 07:05:00.
    column->addLayout(dialogButtons(this, [this] { Q_EMIT cancelled(); },
                                    [this] { Q_EMIT confirmed(QTime(m_hour->value(), m_minute->value())); }));
    // The hour field gets the focus first, so typing can start there.
    setFocusProxy(m_hour);
}

#include "device_settings_sheets.moc"
