/*
 * Builds the bottom sheet that picks a player's audio input and output and tunes the current
 * output. show() asks the provider for a fresh status and opens the sheet; the constructor lays
 * out the fixed widgets once, and rebuild() fills them from the provider at construction, after a
 * gain change and on each changed signal. Taps go to the provider, mostly as detached coroutines
 * that check the sheet still exists before touching it, and the tiles follow what the provider
 * then reports. The displayed port name is the key that ties ports, tiles, icons and taps
 * together, so lookups compare translated names.
 */
#include "kit/widgets/player/audio_io_settings_sheet.h"

#include "core/utils/audio_device_profile.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/models/audio_route_status.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/theme/pixel_font.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace {

const QColor kSelected = QColor::fromRgba(0xFF2A73FF);
const QColor kCheck = QColor::fromRgba(0xFF52C8FF);
// Width and height of a port tile in pixels; horizontalRow derives its fixed height from it, 94 +
// 8 = 102.
constexpr int kTile = 94;
constexpr int kToastMs = 2000;

// Turns a colour into a style sheet rule with the alpha as an integer from 0 to 255, so an opaque
// colour ends in 255 and not in 1.0.
QString colourCss(const QColor &c)
{
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Makes a label owned by its parent. Plain text is forced because QLabel otherwise guesses the
// format and would render a string that looks like markup as rich text.
QLabel *label(const QString &text, int px, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(pixelFont(l->font(), px, weight));
    return l;
}

// Reads a whole number from a setting the provider keeps as text. " 3 " gives 3, while a missing
// value, "", "3.5" and a number too large for int give nullopt, so callers choose their own
// fallback.
std::optional<int> wholeNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int v = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A port tile: the icon over the name; the selected one in the accent blue with a border.
class PortTileButton : public QAbstractButton {
public:
    // The tile's state is fixed here and has no setters: rebuildTiles makes new buttons whenever
    // something changes. The object name joins the direction and the displayed name, so it varies
    // with the UI's language.
    PortTileButton(const AudioIoSettingsSheet::Tile &tile, bool input, bool pending, QWidget *parent)
        : QAbstractButton(parent)
        , m_tile(tile)
    {
        setObjectName(QString::fromLatin1(input ? "input" : "output") + QStringLiteral("_port_") + tile.name);
        setFixedSize(kTile, kTile);
        setText(tile.name);
        setAccessibleName(tile.name);
        setToolTip(tile.name);
        // An unavailable port stays at 0.4 even while a switch is pending; 0.55 is for tiles that
        // are blocked just for the duration of the switch.
        m_opacity = !tile.available ? 0.4 : pending ? 0.55 : 1.0;
        // This must come before the cursor line below, which reads isEnabled().
        setEnabled(tile.available && !pending);
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Makes Qt repaint the tile when the pointer enters or leaves; paintEvent reads
        // underMouse() and would otherwise show a stale hover fill.
        setAttribute(Qt::WA_Hover);
    }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        const ThemePalette palette = ThemePalette::of(this);
        const QColor ink = m_tile.selected ? kSelected : palette.primaryText;
        // The half pixel inset centres the 1 px border on whole pixels, which keeps it sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_tile.selected ? kSelected : palette.primaryText;
        // A hovered tile and the selected one share the strength 0.12 but not the colour: the
        // hover tints with the text colour, the selection with the accent. An idle tile, or a
        // disabled one under the pointer, gets 0.07.
        fill.setAlphaF(m_tile.selected ? 0.12 : (underMouse() && isEnabled() ? 0.12 : 0.07));
        p.setPen(m_tile.selected ? QPen(kSelected, 1) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 12, 12);
        // The picture's shape is told by its file name: an asset with "rca" in it is drawn 53 px
        // wide, the others 32. On the 94 px tile that puts the left edge at 20.5 or 31, hence the
        // fractional point below.
        const bool wide = m_tile.asset.contains(QLatin1String("rca"));
        const QSize icon(wide ? 53 : 32, 32);
        const QPixmap pixmap = AppAssets::pixmap(m_tile.asset, icon, devicePixelRatioF(), ink);
        p.drawPixmap(QPointF((width() - icon.width()) / 2.0, 18), pixmap);
        // The name takes the tile's width; a long one is set a little smaller before it is cut.
        const QRect textBox(4, 58, width() - 8, 22);
        QFont f = font();
        int px = 13;
        // Tries 13, 12 and 11 px against the 86 px the text box has. When none fits, the loop ends
        // with px at 10, a size it has not measured, and the elision below cuts whatever is still
        // too long.
        for (; px > 10; --px) {
            f.setPixelSize(px);
            if (QFontMetrics(f).horizontalAdvance(m_tile.name) <= textBox.width())
                break;
        }
        // Needed after the loop as well: when it runs out, the font still holds 11 px while px is
        // 10.
        f.setPixelSize(px);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(textBox, Qt::AlignCenter, p.fontMetrics().elidedText(m_tile.name, Qt::ElideRight, textBox.width()));
    }

private:
    // A copy, so a tile that waits for its deferred deletion can still paint after rebuildTiles
    // has replaced the sheet's list.
    AudioIoSettingsSheet::Tile m_tile;
    double m_opacity = 1;
};

// A flat button that paints its own text or glyph.
class SheetButton : public QAbstractButton {
public:
    // Draws the whole button and is given the button itself, so a lambda can read its text, size
    // and state without capturing a pointer. Without one the button paints nothing.
    std::function<void(QPainter &, SheetButton *)> painter;
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (painter)
            painter(p, this);
    }
};

// The cross that closes the sheet it heads; a hovering one shows a faint disc under the pointer
// and its name as a tip.
SheetButton *closeButton(QWidget *sheet, bool hovering)
{
    // The sheet is used for the texts, as the button's parent and as the starting point for
    // finding the navigator on a click.
    const S &s = S::of(sheet);
    auto *close = new SheetButton(sheet);
    close->setFixedSize(36, 36);
    close->setCursor(Qt::PointingHandCursor);
    if (hovering)
        close->setToolTip(s.closeAction());
    close->setAccessibleName(s.closeAction());
    // The palette is looked up on each paint instead of being captured, so the cross uses the
    // theme in force at that moment.
    close->painter = [hovering](QPainter &p, SheetButton *b) {
        const ThemePalette palette = ThemePalette::of(b);
        if (hovering && b->underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette.rowHover);
            p.drawEllipse(QRectF(b->rect()).adjusted(2, 2, -2, -2));
        }
        p.setPen(QPen(palette.primaryText, 2, Qt::SolidLine, Qt::RoundCap));
        // The centre of the 36 px box is (18, 18), so the two strokes run between 12 and 24 on
        // both axes.
        const QPointF c = QRectF(b->rect()).center();
        p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
        p.drawLine(c + QPointF(6, -6), c + QPointF(-6, 6));
    };
    // Without the hover attribute the disc would not appear or vanish as the pointer crosses the
    // button.
    if (hovering)
        close->setAttribute(Qt::WA_Hover);
    // The navigator is looked up at click time because the sheet is still being built when this
    // runs and has not been handed to its route. Having the sheet as context drops the connection
    // when it is destroyed.
    QObject::connect(close, &QAbstractButton::clicked, sheet, [sheet] {
        if (Navigator *owner = Navigator::of(sheet))
            owner->maybePop();
    });
    return close;
}

// Swallows every pointer event over the sheet while a route switch runs.
class SwitchingLayer : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A light dim, black at 60 of 255 or about 24 %, so the sheet stays readable below.
        p.fillRect(rect(), QColor(0, 0, 0, 60));
    }
    // QWidget ignores mouse events by default, which passes them on to the parent; accepting them
    // here ends them at the layer instead of letting them reach the sheet and what holds it.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }
};

// A frameless, resizable scroll area without a horizontal bar, over which the sheet shows through.
QScrollArea *clearScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    // The viewport paints its own background, separate from the scroll area's, so both need a
    // transparent style and no automatic fill before the sheet shows through.
    scroll->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return scroll;
}

// Returns the scroll area for the layout and hands out the content widget through inner. Callers
// keep the inner one: rebuildTiles works on its layout, and rebuild() climbs from it back to the
// scroll area to hide the whole strip.
QWidget *horizontalRow(QWidget *parent, const QString &key, QWidget **inner)
{
    // Scrolled by the wheel or the trackpad; a bar under the tiles would only crowd them.
    QScrollArea *scroll = clearScroll(parent);
    scroll->setObjectName(key);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(kTile + 8);
    *inner = new QWidget;
    (*inner)->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(*inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // This stretch packs the tiles to the leading edge and stays the last item of the layout for
    // good: rebuildTiles removes items until one is left and inserts new tiles in front of it.
    row->addStretch(1);
    // The scroll area takes ownership of the content here and makes it a child of its viewport,
    // two levels below the area itself.
    scroll->setWidget(*inner);
    return scroll;
}

// Holds a strip's place with a centred spinner while its list of ports is empty; rebuild() shows
// either this or the strip.
QWidget *progressPlace(QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedHeight(80);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new GifLoadingWidget(32, QColor::fromRgba(0xFF00BCD4), 800, box));
    layout->addStretch(1);
    return box;
}

} // namespace

// ---- Gain row.

_AudioOutputGainSlider::_AudioOutputGainSlider(QWidget *parent)
    : QWidget(parent)
    , m_value(label(QString(), 14, this, QFont::DemiBold))
    , m_minLabel(label(QString(), 12, this))
    , m_maxLabel(label(QString(), 12, this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    // The labels and the slider exist already as children from the initialiser list; what follows
    // puts them in rows and wires the slider. No value is shown as real until setValues has been
    // called once.
    setObjectName(QStringLiteral("audio_output_gain_slider"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QWidget(this);
    title->setFixedHeight(42);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(label(S::of(this).audioGainLabel(), 14, title));
    titleRow->addStretch(1);
    m_value->setParent(title);
    titleRow->addWidget(m_value);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(m_minLabel);
    row->addWidget(m_slider, 1);
    row->addWidget(m_maxLabel);
    column->addLayout(row);
    // The negative margin lets the 16 px handle stand out above and below the 5 px groove, where
    // it would otherwise be squeezed to the groove's height.
    m_slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 5px; border-radius: 2px; background: rgba(128,128,128,90); }"
        "QSlider::sub-page:horizontal { height: 5px; border-radius: 2px; background: #2A73FF; }"
        "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0; border-radius: 8px; background: #FFFFFF;"
        " border: 1px solid rgba(0,0,0,40); }"
        "QSlider::handle:horizontal:disabled { background: #9E9E9E; }"));
    m_slider->setCursor(Qt::PointingHandCursor);
    // From the press until _commitGain, setValues leaves the shown value alone, so a status update
    // cannot pull the handle away from the pointer.
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
    // The slider counts in steps of 1/kStepsPerDb dB, so its integer is divided back into dB here.
    // During a drag this just updates the text; the value goes out on release.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        _localDb = double(v) / kStepsPerDb;
        m_value->setText(titleValueText());
        // A tap on the track or a key moves the value without a drag: it is released at once.
        if (!m_dragging && !m_committing && !m_slider->isSliderDown() && m_hasValues)
            _commitGain(_localDb);
    });
    // The release is what sends a dragged value; a press let go without a move sends the value
    // already shown.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { _commitGain(_localDb); });
}

QString _AudioOutputGainSlider::titleValueText() const
{
    // Rounds as _commitGain does, so the number on screen is the one that would be sent: a handle
    // at -12.4 reads "-12 dB" and commits -12.
    return QString::number(qint64(std::llround(_localDb))) + QStringLiteral(" dB");
}

QString _AudioOutputGainSlider::minText() const
{
    return QString::number(m_min) + QStringLiteral(" dB");
}

QString _AudioOutputGainSlider::maxText() const
{
    return QString::number(m_max) + QStringLiteral(" dB");
}

// Takes the device's values, but not during a drag or a running commit. A skipped update is not
// lost: the stored numbers stay old, so the next call with the same values still counts as a
// change. The enabled flag is taken in every case.
void _AudioOutputGainSlider::setValues(qint64 currentDb, qint64 minDb, qint64 maxDb, bool enabled)
{
    m_enabled = enabled;
    const bool changed = !m_hasValues || currentDb != m_current || minDb != m_min || maxDb != m_max;
    if (changed && !m_dragging && !m_committing) {
        m_current = currentDb;
        m_min = minDb;
        // Keeps the upper bound from falling below the lower one, since std::clamp has undefined
        // behaviour when they are reversed.
        m_max = std::max(minDb, maxDb);
        // The shown value is held inside the range while m_current keeps what was reported: 5 in a
        // range of -20 to 0 is shown as 0.
        _localDb = double(std::clamp(currentDb, m_min, m_max));
    }
    m_hasValues = true;
    refresh();
}

void _AudioOutputGainSlider::refresh()
{
    // setRange and setValue would emit valueChanged, and its handler would take the change for a
    // tap on the track and send the device's own value back as a new commit.
    const QSignalBlocker block(m_slider);
    // The range goes first because QSlider clamps a new value to the range it has at that moment.
    m_slider->setRange(int(m_min * kStepsPerDb), int(m_max * kStepsPerDb));
    m_slider->setValue(int(std::lround(_localDb * kStepsPerDb)));
    // Disabled for the length of a commit, so a second one cannot start before finishCommit has
    // closed the first.
    m_slider->setEnabled(m_enabled && !m_committing);
    m_value->setText(titleValueText());
    m_minLabel->setText(minText());
    m_maxLabel->setText(maxText());
}

// Snaps the value to a whole dB inside the range, locks the slider and asks the owner to send it.
// Each commitRequested has to be answered by finishCommit, or the slider stays disabled.
void _AudioOutputGainSlider::_commitGain(double value)
{
    const qint64 db = std::clamp(qint64(std::llround(value)), m_min, m_max);
    _localDb = double(db);
    m_dragging = false;
    m_committing = true;
    refresh();
    // Emitted last because the owner may answer within the emit: when its provider is gone,
    // finishCommit runs before this returns and has to find m_committing already set.
    Q_EMIT commitRequested(db);
}

// Ends the commit. After a failure the handle returns to the device's reported gain, or to the
// last known one when nothing is reported; after a success the sent value becomes the current one.
void _AudioOutputGainSlider::finishCommit(bool ok, std::optional<qint64> deviceDb)
{
    m_committing = false;
    if (!ok) {
        // Back to what the device says.
        if (deviceDb)
            m_current = *deviceDb;
        // The reported gain may lie outside the range, so it is clamped again before it reaches
        // the slider.
        _localDb = double(std::clamp(m_current, m_min, m_max));
    } else {
        // Nothing is cut off here: _commitGain stored a whole number and the slider has been
        // locked since.
        m_current = qint64(_localDb);
    }
    refresh();
}

// ---- Rules.

QString AudioIoSettingsSheet::_displayNameForUiType(const S &s, const QString &uiType)
{
    // The match ignores case and outer spaces, so " USB_C " and "usb_c" give the same name. That
    // name is also what iconAsset, the selection and tapTile compare, which makes it more than a
    // label.
    const QString t = uiType.trimmed().toLower();
    if (t == QLatin1String("internal_player"))
        return s.audioPortInternalPlayerShort();
    if (t == QLatin1String("this_device"))
        return s.audioPortThisDeviceShort();
    if (t == QLatin1String("usb_c"))
        return s.audioPortUsbCShort();
    if (t == QLatin1String("usb_b"))
        return s.audioPortUsbBShort();
    if (t == QLatin1String("bluetooth"))
        return s.audioPortBluetoothShort();
    if (t == QLatin1String("coaxial"))
        return s.audioPortCoaxialShort();
    if (t == QLatin1String("speaker"))
        return s.audioPortSpeakerShort();
    if (t == QLatin1String("headphone_amp"))
        return s.audioPortHeadphoneAmpShort();
    if (t == QLatin1String("xlr_rca"))
        return s.audioPortXlrRcaShort();
    if (t == QLatin1String("usb_dac"))
        return s.audioPortUsbDacShort();
    // Two spellings of the type lead to one name, and so to the same icon and selection.
    if (t == QLatin1String("hdmi_audio") || t == QLatin1String("hdmi"))
        return s.audioPortHdmiShort();
    if (t == QLatin1String("optical"))
        return s.audioPortOpticalShort();
    if (t == QLatin1String("aes"))
        return QStringLiteral("AES");
    // An unknown type is shown as the device wrote it, neither trimmed nor lowered, so a new kind
    // of port still gets a tile with the default icon.
    return uiType;
}

bool AudioIoSettingsSheet::_isUsbDacFamilyOutput(const QString &id, const QString &uiType)
{
    // These four ids have cards of their own in rebuild(), so they are ruled out before the looser
    // tests: "HDMI_AUDIO" is refused even if its type says usb_dac, while "usb_2" passes by its
    // prefix whatever its type.
    static const QStringList special{QStringLiteral("XLR_RCA"), QStringLiteral("HEADPHONE_AMP"),
                                     QStringLiteral("COAXIAL_FIBER"), QStringLiteral("HDMI_AUDIO")};
    if (id.trimmed().isEmpty() || special.contains(id))
        return false;
    // Only a port that says it is a USB DAC joins the family: an id of another kind ("COAX", a
    // speaker output) would otherwise light the USB DAC tile and claim its formats.
    return id.trimmed().startsWith(QLatin1String("USB"), Qt::CaseInsensitive)
           || uiType.trimmed().compare(QLatin1String("usb_dac"), Qt::CaseInsensitive) == 0;
}

AudioIoSettingsSheet::IconSet AudioIoSettingsSheet::iconSetFor(const std::optional<QString> &deviceModel,
                                                               const QString &statusModel)
{
    // The connected device's model wins; a missing or blank one falls back to the model in the
    // audio status. A model of any other series than the two below, an unresolved one included,
    // gets set b.
    const QString model = deviceModel && !deviceModel->trimmed().isEmpty() ? *deviceModel : statusModel;
    const AudioDeviceSeries series = AudioDeviceProfile::resolveSeries(model);
    return series == AudioDeviceSeries::ulva || series == AudioDeviceSeries::corvi40 ? IconSet::a : IconSet::b;
}

QString AudioIoSettingsSheet::iconAsset(IconSet set, bool input, const QString &name, bool selected, const S &s)
{
    // One row of the table: the displayed port name and its two pictures. A null unselected
    // picture means the same file serves both states, and the tile's ink and fill tell them apart.
    struct Entry {
        QString name;
        const char *selected;
        const char *unselected;
    };
    // Not a port name but the label of the fallback row, which has to stay last in each table
    // because the search starts from table.last().
    const QString dflt = QStringLiteral("default");
    QList<Entry> table;
    if (set == IconSet::a && input) {
        table = {{s.audioPortInternalPlayerShort(), "svg/audio_io_input_internal_player.svg", nullptr},
                 {s.audioPortUsbCShort(), "svg/audio_io_input_usb_c.svg", nullptr},
                 {s.audioPortBluetoothShort(), "svg/audio_io_input_bluetooth.svg", nullptr},
                 {s.audioPortCoaxialShort(), "svg/audio_io_input_coaxial.svg", nullptr},
                 {dflt, "svg/audio_io_input_internal_player.svg", nullptr}};
    } else if (set == IconSet::b && input) {
        table = {{s.audioPortThisDeviceShort(), "icon_output_local_yes.png", "icon_output_local_not.png"},
                 {s.audioPortUsbBShort(), "icon_output_usb_yes.png", "icon_output_usb_not.png"},
                 {dflt, "icon_output_local_yes.png", "icon_output_local_not.png"}};
    } else if (set == IconSet::a) {
        table = {{s.audioPortSpeakerShort(), "svg/audio_io_output_speaker.svg", nullptr},
                 {s.audioPortHeadphoneAmpShort(), "svg/audio_io_output_headphone_amp.svg", nullptr},
                 {s.audioPortUsbDacShort(), "icon_usb_general_yes.png", nullptr},
                 {s.audioPortHdmiShort(), "icon_hdmi_yes.png", nullptr},
                 {s.audioPortOpticalShort(), "icon_optical_fiber_yes.png", nullptr},
                 {dflt, "icon_hdmi_yes.png", "icon_hdmi_not.png"}};
    } else {
        // The "rca" in these two file names is also what PortTileButton looks for when it gives
        // the icon its wide box, so renaming the files changes the layout.
        table = {{s.audioPortXlrRcaShort(), "icon_output_rca_yes.png", "icon_output_rca_not.png"},
                 {s.audioPortHeadphoneAmpShort(), "svg/audio_io_output_headphone_amp.svg", nullptr},
                 {s.audioPortUsbDacShort(), "icon_usb_general_yes.png", nullptr},
                 {s.audioPortOpticalShort(), "icon_optical_fiber_yes.png", "icon_optical_fiber_not.png"},
                 {s.audioPortHdmiShort(), "icon_hdmi_yes.png", "icon_hdmi_not.png"},
                 {dflt, "icon_hdmi_yes.png", "icon_hdmi_not.png"}};
    }
    // Starting at the fallback row means a name without an entry still gets a picture. In set b an
    // unselected output that is not listed ends as "assets/images/icon_hdmi_not.png".
    const Entry *found = &table.last();
    for (const Entry &e : table)
        if (e.name == name) {
            found = &e;
            break;
        }
    const char *asset = selected || !found->unselected ? found->selected : found->unselected;
    return QStringLiteral("assets/images/") + QLatin1String(asset);
}

QString AudioIoSettingsSheet::digitalFilterName(const S &s, int index)
{
    // The index is the device's own number for the filter: rebuild() reads it, the selector lists
    // 0 to 7 and chooseDigitalFilter sends it, so the order here cannot change freely. Any other
    // number, such as the -1 used for an unknown filter, gives an empty text.
    switch (index) {
    case 0: return s.digitalFilterMinimumPhaseShort();
    case 1: return s.digitalFilterLinearFastSharpShort();
    case 2: return s.digitalFilterLinearFastRolloff();
    case 3: return s.digitalFilterLinearFastLowRippleShort();
    case 4: return s.digitalFilterLinearSlowShort();
    case 5: return s.digitalFilterMinimumFastShort();
    case 6: return s.digitalFilterMinimumSlowShort();
    case 7: return s.digitalFilterMinimumSlowLowDispersionShort();
    default: return QString();
    }
}

bool AudioIoSettingsSheet::digitalVolumeControlOn(const DeviceSettingsProvider &settings)
{
    // The flag in the device's settings decides when it is present. Without the settings or the
    // flag the provider's own value is used, and if that is unknown too, the control counts as on
    // and the DSD choice stays open.
    if (settings.deviceSettingsInfo())
        if (const std::optional<bool> flag = settings.deviceSettingsInfo()->data.audio.flag("digital_signal_output_volume_control"))
            return *flag;
    return settings.digitalFixedVolumeEnabled().value_or(true);
}

// ---- Opening.

void AudioIoSettingsSheet::refreshAudioStatus(DeviceSettingsProvider *settings, MdnsDeviceProvider *connection)
{
    // Asks for nothing while an input or output switch is pending.
    if (!settings || settings->pendingAudioInput() || settings->pendingAudioOutput())
        return;
    // Without a connection provider, a current device or a usable address, the request goes out
    // without an address and no device key is bound.
    const std::optional<ServiceInfo> device = connection ? connection->currentDevice() : std::nullopt;
    const QString address = device ? device->address.trimmed() : QString();
    if (!address.isEmpty()) {
        // Binding another player's key drops what was cached for the previous one.
        settings->bindAudioDevice(AudioDeviceProfile::buildDeviceKey(address, device->model, device->sn));
        runDetached(settings->requestAudioStatus(address), QStringLiteral("audio status on opening"));
        return;
    }
    runDetached(settings->requestAudioStatus(), QStringLiteral("audio status on opening"));
}

// The settings provider is required; the connection provider is optional and may be null from here
// on.
void AudioIoSettingsSheet::show(QWidget *context)
{
    QPointer<DeviceSettingsProvider> settings = AppScope::find<DeviceSettingsProvider>(context);
    QPointer<MdnsDeviceProvider> connection = AppScope::find<MdnsDeviceProvider>(context);
    if (!settings) {
        LogUtils::w(QStringLiteral("[AudioIoSettingsSheet] no settings provider"));
        return;
    }
    // Requested before the sheet exists; the sheet opens with what the provider holds now and
    // rebuilds when the answer changes it.
    refreshAudioStatus(settings, connection);
    // The window's height is read once and passed on; it bounds this sheet and the filter
    // selector. 720 stands in when there is no window to measure.
    const int screenHeight = context && context->window() ? context->window()->height() : 720;
    // The builder keeps guarded pointers, which turn null if a provider is destroyed before the
    // sheet is built.
    showAppBottomSheet(context, [settings, connection, screenHeight]() -> QWidget * {
        return new AudioIoSettingsSheet(settings, connection, screenHeight);
    }, true, RouteSettings{QStringLiteral("/audio_io_settings"), {}});
}

// ---- The sheet.

AudioIoSettingsSheet::AudioIoSettingsSheet(DeviceSettingsProvider *settings, MdnsDeviceProvider *connection,
                                           int screenHeight, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_connection(connection)
    , m_screenHeight(screenHeight)
{
    // Creates each permanent widget once and leaves the values, tiles and pills to rebuild().
    // Colours are left to applyTheme, which runs when the sheet is shown.
    setObjectName(QStringLiteral("audio_io_settings_sheet"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    m_title = label(s.audioInputOutputSettingsTitle(), 18, this, QFont::Medium);
    // Labels in m_themed and m_themedSecondary are the ones applyTheme colours; a label left out
    // of both keeps its default colour.
    m_themed << m_title;
    header->addWidget(m_title, 1);
    SheetButton *close = closeButton(this, true);
    close->setObjectName(QStringLiteral("audio_io_close"));
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(8);

    QScrollArea *scroll = clearScroll(this);
    auto *body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    QLabel *inputLabel = label(s.inputSourceLabel(), 14, body, QFont::Medium);
    m_themedSecondary << inputLabel;
    content->addWidget(inputLabel);
    content->addWidget(horizontalRow(body, QStringLiteral("audio_input_port_list"), &m_inputRow));
    // Shares its place with the strip above; rebuild() keeps one of the two visible.
    m_inputProgress = progressPlace(body);
    content->addWidget(m_inputProgress);
    QLabel *outputLabel = label(s.outputPortLabel(), 14, body, QFont::Medium);
    m_themedSecondary << outputLabel;
    content->addSpacing(6);
    content->addWidget(outputLabel);
    content->addWidget(horizontalRow(body, QStringLiteral("audio_output_port_list"), &m_outputRow));
    m_outputProgress = progressPlace(body);
    content->addWidget(m_outputProgress);

    // The details card of the current output.
    m_details = new QWidget(body);
    // The name is also the selector in applyTheme's style sheet, which limits the card's
    // background to this widget and keeps it off the children.
    m_details->setObjectName(QStringLiteral("audio_output_details"));
    auto *card = new QVBoxLayout(m_details);
    card->setContentsMargins(16, 10, 16, 12);
    card->setSpacing(0);
    m_detailsTitle = label(QString(), 15, m_details, QFont::DemiBold);
    m_themed << m_detailsTitle;
    card->addWidget(m_detailsTitle);
    card->addSpacing(4);

    // The card has two bodies, this one for the speaker and headphone outputs and m_digitalRows
    // for the digital ones; rebuild() shows one at a time.
    m_speakerRows = new QWidget(m_details);
    auto *speaker = new QVBoxLayout(m_speakerRows);
    speaker->setContentsMargins(0, 0, 0, 0);
    speaker->setSpacing(0);
    // Builds a row with a title and an empty value and returns the value label through valueOut
    // for the caller to fill. Both labels are registered for theming here.
    auto makeRow = [this](QWidget *parent, const QString &title, QLabel **valueOut) {
        auto *row = new QWidget(parent);
        row->setFixedHeight(46);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel *t = label(title, 14, row);
        m_themed << t;
        line->addWidget(t);
        line->addStretch(1);
        QLabel *v = label(QString(), 14, row);
        m_themedSecondary << v;
        line->addWidget(v);
        *valueOut = v;
        return row;
    };
    auto *filterButton = new SheetButton(m_speakerRows);
    filterButton->setObjectName(QStringLiteral("audio_digital_filter_row"));
    filterButton->setFixedHeight(46);
    filterButton->setCursor(Qt::PointingHandCursor);
    filterButton->setAttribute(Qt::WA_Hover);
    {
        auto *line = new QHBoxLayout(filterButton);
        // The 22 px on the right leave room for the chevron, which the button's painter draws and
        // the layout knows nothing about.
        line->setContentsMargins(0, 0, 22, 0);
        QLabel *t = label(s.digitalFilterLabel(), 14, filterButton);
        // The labels lie on top of the button, so they have to let the mouse through for a click
        // on the text to reach it.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_themed << t;
        line->addWidget(t);
        line->addStretch(1);
        m_filterValue = label(QString(), 14, filterButton);
        m_filterValue->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_themedSecondary << m_filterValue;
        line->addWidget(m_filterValue);
    }
    filterButton->painter = [](QPainter &p, SheetButton *b) {
        const ThemePalette palette = ThemePalette::of(b);
        p.setPen(QPen(palette.secondaryText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The chevron is mirrored by the sign d. In a 300 px row its tip is at 290 with the tails
        // at 286; from right to left the tip is at 10 and the tails at 14.
        const bool rtl = b->layoutDirection() == Qt::RightToLeft;
        const double x = rtl ? 10 : b->width() - 10;
        const double d = rtl ? -1 : 1;
        const double y = b->height() / 2.0;
        p.drawLine(QPointF(x - 4 * d, y - 5), QPointF(x, y));
        p.drawLine(QPointF(x, y), QPointF(x - 4 * d, y + 5));
    };
    connect(filterButton, &QAbstractButton::clicked, this, &AudioIoSettingsSheet::_showDigitalFilterSelector);
    speaker->addWidget(filterButton);
    QLabel *pcm = nullptr;
    speaker->addWidget(makeRow(m_speakerRows, s.pcmOutputSpecLabel(), &pcm));
    // This text and the DSD one below are set once for the speaker card; rebuild() does not touch
    // them.
    pcm->setText(s.maxPcmOutputSpec768());
    QLabel *dsd = nullptr;
    speaker->addWidget(makeRow(m_speakerRows, s.dsdSupportLabel(), &dsd));
    dsd->setText(s.maxDsd512());
    m_gain = new _AudioOutputGainSlider(m_speakerRows);
    speaker->addWidget(m_gain);
    connect(m_gain, &_AudioOutputGainSlider::commitRequested, this, [this](qint64 db) {
        // The lambda captures nothing and takes its values as parameters: those are copied into
        // the coroutine's frame, whereas captures would die with the temporary lambda at the first
        // suspension. Both pointers are guarded because the sheet may be closed, or the provider
        // destroyed, during the wait.
        runDetached([](QPointer<AudioIoSettingsSheet> self, QPointer<DeviceSettingsProvider> settings, qint64 value) -> QCoro::Task<> {
            bool ok = false;
            if (settings)
                ok = co_await settings->updateAudioOutputGain(value);
            if (!self)
                co_return;
            // Comes before rebuild() below, because setValues ignores the device's numbers as long
            // as the commit is open.
            self->m_gain->finishCommit(ok, settings ? settings->outputGainDb() : std::nullopt);
            if (!ok)
                ToastUtils::show(self, S::of(self).queryDeviceSupportFailed(), kToastMs);
            self->rebuild();
            Q_EMIT self->actionFinished(ok);
        }(QPointer<AudioIoSettingsSheet>(this), m_settings, db), QStringLiteral("audio gain change"));
    });
    card->addWidget(m_speakerRows);

    m_digitalRows = new QWidget(m_details);
    auto *digital = new QVBoxLayout(m_digitalRows);
    digital->setContentsMargins(0, 6, 0, 0);
    digital->setSpacing(8);
    m_formatLine = label(QString(), 14, m_digitalRows);
    m_rateLine = label(QString(), 14, m_digitalRows);
    m_themed << m_formatLine << m_rateLine;
    digital->addWidget(m_formatLine);
    digital->addWidget(m_rateLine);
    auto *dsdLine = new QHBoxLayout;
    QLabel *dsdLabel = label(s.dsdOutputLabel(), 14, m_digitalRows);
    m_themed << dsdLabel;
    dsdLine->addWidget(dsdLabel);
    dsdLine->addStretch(1);
    // Made empty: the number of pills depends on the output, so rebuild() fills the group each
    // time it shows the digital card.
    m_dsdGroup = new QWidget(m_digitalRows);
    m_dsdGroup->setObjectName(QStringLiteral("audio_dsd_output_buttons"));
    auto *pills = new QHBoxLayout(m_dsdGroup);
    pills->setContentsMargins(3, 3, 3, 3);
    pills->setSpacing(2);
    dsdLine->addWidget(m_dsdGroup);
    digital->addLayout(dsdLine);
    m_dsdHint = label(s.dsdOutputHintMessage(), 12, m_digitalRows);
    m_dsdHint->setWordWrap(true);
    m_themedSecondary << m_dsdHint;
    digital->addWidget(m_dsdHint);
    card->addWidget(m_digitalRows);
    content->addSpacing(6);
    content->addWidget(m_details);
    content->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Not part of the layout, so that it can lie over everything: resizeEvent gives it the sheet's
    // size and rebuild() shows and raises it.
    m_layer = new SwitchingLayer(this);
    m_layer->setObjectName(QStringLiteral("audio_route_switching_layer"));
    auto *layerBox = new QVBoxLayout(m_layer);
    layerBox->addStretch(1);
    auto *indicator = new GifLoadingWidget(45, QColor::fromRgba(0xFF00BCD4), 800, m_layer);
    indicator->setObjectName(QStringLiteral("audio_route_switching_indicator"));
    layerBox->addWidget(indicator, 0, Qt::AlignCenter);
    layerBox->addStretch(1);
    m_layer->hide();

    if (m_settings)
        connect(m_settings, &DeviceSettingsProvider::changed, this, &AudioIoSettingsSheet::rebuild);
    if (m_connection)
        connect(m_connection, &MdnsDeviceProvider::changed, this, &AudioIoSettingsSheet::rebuild);
    // Has to come last, since it uses nearly all the widgets made above, the layer included.
    rebuild();
}

bool AudioIoSettingsSheet::switchPending() const
{
    // Read from the provider instead of a flag of the sheet's own, so a switch that was started
    // elsewhere blocks the sheet too.
    return m_settings && (m_settings->pendingAudioInput() || m_settings->pendingAudioOutput());
}

QSize AudioIoSettingsSheet::sizeHint() const
{
    // The content's height plus 40 px, held between 60 % and 95 % of the window. For a 720 px
    // window that is 432 to 684, so content of 300 px (340 with the extra) still gives 432.
    const int natural = QWidget::sizeHint().height() + 40;
    const int h = std::clamp(natural, int(m_screenHeight * 0.6), int(m_screenHeight * 0.95));
    return QSize(402, h);
}

void AudioIoSettingsSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layer is in no layout, so nothing else would keep it covering the sheet.
    m_layer->setGeometry(rect());
}

void AudioIoSettingsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on each show and not in the constructor, where the sheet made by show() has no parent
    // yet.
    applyTheme();
}

void AudioIoSettingsSheet::applyTheme()
{
    const ThemePalette palette = ThemePalette::of(this);
    for (QLabel *l : std::as_const(m_themed))
        l->setStyleSheet(colourCss(palette.primaryText));
    for (QLabel *l : std::as_const(m_themedSecondary))
        l->setStyleSheet(colourCss(palette.secondaryText));
    // The card is a faint wash of the text colour, so it stands out on light and dark themes
    // alike; 0.06 becomes an alpha of 15 of 255 in the rule.
    QColor card = palette.primaryText;
    card.setAlphaF(0.06);
    m_details->setAttribute(Qt::WA_StyledBackground);
    m_details->setStyleSheet(QStringLiteral("#audio_output_details { background: rgba(%1,%2,%3,%4); border-radius: 12px; }")
                                 .arg(card.red())
                                 .arg(card.green())
                                 .arg(card.blue())
                                 .arg(card.alpha()));
}

// Replaces a strip's tiles and the list tapTile searches, so the buttons and the stored ids change
// together.
void AudioIoSettingsSheet::rebuildTiles(QWidget *row, QList<Tile> &store, const QList<Tile> &tiles, bool input)
{
    store = tiles;
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    // Old tiles go after the event that may have come from one of them.
    while (layout->count() > 1) {
        // takeAt hands over the layout item but not its widget, so the two are disposed of
        // separately. The widget is hidden at once because it would otherwise show among the new
        // tiles until the event loop deletes it.
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool pending = switchPending();
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile tile = tiles.at(i);
        auto *button = new PortTileButton(tile, input, pending, row);
        // The click carries the name, not an index or id, and tapTile looks the id up in the list
        // stored at that moment.
        connect(button, &QAbstractButton::clicked, this, [this, input, name = tile.name] { tapTile(input, name); });
        // Inserted at i, the tiles keep their order and the closing stretch stays behind them.
        layout->insertWidget(i, button);
    }
}

// Derives the whole display anew from the providers, so it can run at any time and as often as
// needed. Without a settings provider both lists are empty: the spinners show and the card is
// hidden.
void AudioIoSettingsSheet::rebuild()
{
    const S &s = S::of(this);
    const DeviceSettingsProvider *settings = m_settings;
    const QList<AudioPortCapability> inputs = settings ? settings->audioInputPorts() : QList<AudioPortCapability>();
    const QList<AudioPortCapability> outputs = settings ? settings->audioOutputPorts() : QList<AudioPortCapability>();
    const std::optional<ServiceInfo> device = m_connection ? m_connection->currentDevice() : std::nullopt;
    const IconSet set = iconSetFor(device ? device->model : std::nullopt, settings ? settings->audioDeviceModel() : QString());

    // Names in the device's order; a repeated name keeps the first id and the later availability.
    struct Named {
        QStringList names;
        QHash<QString, QString> ids;
        QHash<QString, bool> available;
    };
    const auto named = [&s](const QList<AudioPortCapability> &ports) {
        Named n;
        for (const AudioPortCapability &p : ports) {
            const QString name = _displayNameForUiType(s, p.uiType);
            n.names << name;
            if (!n.ids.contains(name))
                n.ids.insert(name, p.id);
            n.available.insert(name, p.available);
        }
        return n;
    };
    const Named in = named(inputs);
    Named out = named(outputs);
    // Puts the optical tile ahead of the HDMI one by swapping the two: HDMI, USB DAC, Optical
    // becomes Optical, USB DAC, HDMI. Nothing moves when one is absent, since indexOf then gives
    // -1, or when the order is right already.
    const qsizetype hdmi = out.names.indexOf(s.audioPortHdmiShort());
    const qsizetype optical = out.names.indexOf(s.audioPortOpticalShort());
    if (hdmi >= 0 && optical >= 0 && hdmi < optical)
        out.names.swapItemsAt(hdmi, optical);

    const QString currentIn = settings ? settings->currentAudioInput().value_or(QString()) : QString();
    const QString currentOut = settings ? settings->currentAudioOutput().value_or(QString()) : QString();
    // Stays empty when the current input is not among the ports, and then no input tile is lit.
    QString selectedIn;
    for (const AudioPortCapability &p : inputs)
        if (p.id == currentIn) {
            selectedIn = _displayNameForUiType(s, p.uiType);
            break;
        }
    // Starts as the raw id, which a listed port replaces with its displayed name.
    QString selectedOut = currentOut;
    QString currentOutType;
    bool outputListed = false;
    for (const AudioPortCapability &p : outputs)
        if (p.id == currentOut) {
            selectedOut = _displayNameForUiType(s, p.uiType);
            currentOutType = p.uiType;
            outputListed = true;
            break;
        }
    // For an output that is not listed the type is empty, so the id's "USB" prefix alone decides.
    // Such an output still lights the USB DAC tile, while the card stays hidden because it also
    // asks for outputListed.
    const bool usbDacOut = _isUsbDacFamilyOutput(currentOut, currentOutType);
    if (usbDacOut)
        selectedOut = s.audioPortUsbDacShort();
    // The three kinds choose the card: these two ids get the speaker rows, the USB DAC family the
    // full digital rows, and the two limited outputs the digital rows with fewer formats.
    const bool speakerOut = currentOut == QLatin1String("XLR_RCA") || currentOut == QLatin1String("HEADPHONE_AMP");
    const bool limitedDigitalOut = currentOut == QLatin1String("COAXIAL_FIBER") || currentOut == QLatin1String("HDMI_AUDIO");
    // An output of no known kind shows no card: its formats and DSD modes are not known.
    const bool knownOut = usbDacOut || speakerOut || limitedDigitalOut;

    const auto tiles = [&](const Named &n, const QString &selected, bool input) {
        QList<Tile> list;
        for (const QString &name : n.names) {
            Tile t;
            t.name = name;
            t.id = n.ids.value(name);
            t.available = n.available.value(name);
            // The empty test matters because a port with an empty type has an empty name, which
            // would otherwise match "nothing selected".
            t.selected = !selected.isEmpty() && name == selected;
            t.asset = iconAsset(set, input, name, t.selected, s);
            list << t;
        }
        return list;
    };
    rebuildTiles(m_inputRow, m_inputTiles, tiles(in, selectedIn, true), true);
    rebuildTiles(m_outputRow, m_outputTiles, tiles(out, selectedOut, false), false);
    // Two steps up from the content lead over the viewport to the scroll area; hiding just the
    // content would leave the strip's fixed height as a gap.
    m_inputRow->parentWidget()->parentWidget()->setVisible(!inputs.isEmpty());
    m_outputRow->parentWidget()->parentWidget()->setVisible(!outputs.isEmpty());
    m_inputProgress->setVisible(inputs.isEmpty());
    m_outputProgress->setVisible(outputs.isEmpty());

    // The details of the current output, when it is one of the listed ports.
    m_details->setVisible(outputListed && knownOut && settings);
    // Cleared even when the card is hidden, so no options of an earlier output remain.
    m_dsdOptions.clear();
    if (outputListed && knownOut && settings) {
        m_detailsTitle->setText(selectedOut);
        const bool speaker = speakerOut;
        m_speakerRows->setVisible(speaker);
        m_digitalRows->setVisible(!speaker);
        if (speaker) {
            // An unknown or unreadable filter number becomes -1, for which digitalFilterName gives
            // an empty text.
            m_filterValue->setText(digitalFilterName(s, wholeNumber(settings->numFilter()).value_or(-1)));
            // The gain itself has to be present too, because it is dereferenced just below.
            const bool gainShown = settings->outputGainVisible() && settings->outputGainSupported() && settings->outputGainDb();
            m_gain->setVisible(gainShown);
            if (gainShown)
                m_gain->setValues(*settings->outputGainDb(), settings->outputGainMinDb(), settings->outputGainMaxDb(),
                                  !settings->isUpdatingOutputGain());
        } else {
            const bool usbDac = usbDacOut;
            // The formats and the rate follow from the kind of output; they are not read from the
            // device.
            m_formatLine->setText(labelledText(s.formatLabel(), usbDac ? QStringLiteral("PCM,DSD512,DOP256") : QStringLiteral("PCM,DOP64")));
            m_rateLine->setText(labelledText(s.pcmMaxSampleRateLabel(), usbDac ? QStringLiteral("768kHz") : QStringLiteral("192kHz")));
            const bool volumeControl = digitalVolumeControlOn(*settings);
            // Left unset when the mode is missing or not a number; it then equals none of the
            // indices and no pill is lit while the volume control is on.
            const std::optional<int> mode = wholeNumber(settings->dsdOutputMode());
            // Each label is paired with the mode number that is sent to the device. "Native" is
            // offered to the USB DAC family, so the other digital outputs start at 1.
            QList<std::pair<QString, int>> options;
            if (usbDac)
                options << std::pair{QStringLiteral("Native"), 0};
            options << std::pair{QStringLiteral("D2P"), 1} << std::pair{QStringLiteral("DOP"), 2};
            for (const auto &[text, index] : options) {
                DsdOption o;
                o.label = text;
                o.index = index;
                // With the volume control off the pills are disabled and D2P (1) is shown as
                // chosen whatever the mode says: a stored mode of 2 lights DOP while the control
                // is on and D2P while it is off.
                o.selected = volumeControl ? mode == index : index == 1;
                o.enabled = volumeControl;
                m_dsdOptions << o;
            }
            m_dsdHint->setVisible(!volumeControl);
            auto *pills = static_cast<QHBoxLayout *>(m_dsdGroup->layout());
            // Unlike the tile strips, this layout has no closing stretch, so it is emptied until
            // takeAt returns null.
            while (QLayoutItem *item = pills->takeAt(0)) {
                if (QWidget *w = item->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete item;
            }
            for (const DsdOption &o : std::as_const(m_dsdOptions)) {
                auto *pill = new SheetButton(m_dsdGroup);
                pill->setObjectName(QStringLiteral("audio_dsd_option_") + o.label);
                pill->setText(o.label);
                pill->setFixedSize(58, 30);
                pill->setEnabled(o.enabled);
                pill->setCursor(o.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
                // Copied for the painter, which runs long after the loop's reference o has gone.
                const bool selected = o.selected;
                pill->painter = [selected](QPainter &p, SheetButton *b) {
                    const ThemePalette palette = ThemePalette::of(b);
                    if (selected) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(b->isEnabled() ? kSelected : palette.iconDisabled);
                        p.drawRoundedRect(QRectF(b->rect()), 15, 15);
                    }
                    QFont f = pixelFont(b->font(), 13, selected ? QFont::DemiBold : QFont::Normal);
                    p.setFont(f);
                    p.setPen(selected ? QColor(Qt::white) : b->isEnabled() ? palette.primaryText : palette.iconDisabled);
                    p.drawText(b->rect(), Qt::AlignCenter, b->text());
                };
                const int index = o.index;
                connect(pill, &QAbstractButton::clicked, this, [this, index] { tapDsdOption(index); });
                pills->addWidget(pill);
            }
            m_dsdGroup->setAttribute(Qt::WA_StyledBackground);
            m_dsdGroup->setStyleSheet(QStringLiteral("#audio_dsd_output_buttons { background: rgba(128,128,128,60); border-radius: 18px; }"));
        }
    }
    // The switching layer covers everything while a route change runs.
    const bool pending = switchPending();
    m_layer->setVisible(pending);
    // Puts the layer on top of its siblings in the sheet, so that it also receives their clicks.
    if (pending)
        m_layer->raise();
    // The content may have grown or shrunk, so the parent's layout is told to ask sizeHint again.
    updateGeometry();
}

QStringList AudioIoSettingsSheet::detailTexts() const
{
    // Lists the texts the card shows in reading order: the filter's name for a speaker output,
    // else the formats, the rate and, if shown, the DSD hint. isVisibleTo is used because it
    // answers for the card's own state even while the sheet itself is not on screen.
    QStringList texts;
    if (!m_details->isVisibleTo(this))
        return texts;
    if (m_speakerRows->isVisibleTo(this)) {
        texts << m_filterValue->text();
    } else {
        texts << m_formatLine->text() << m_rateLine->text();
        if (m_dsdHint->isVisibleTo(this))
            texts << m_dsdHint->text();
    }
    return texts;
}

// ---- Actions.

void AudioIoSettingsSheet::tapTile(bool input, const QString &name)
{
    // Repeats the check the disabled tiles already make, since a switch may have begun after they
    // were built.
    if (switchPending() || !m_settings)
        return;
    const QList<Tile> &tiles = input ? m_inputTiles : m_outputTiles;
    QString id;
    bool available = false;
    for (const Tile &t : tiles)
        if (t.name == name) {
            id = t.id;
            available = t.available;
            break;
        }
    // An unavailable port is passed over in silence. A tile without an id goes on to the message
    // below, available or not, because there is no command to send for it.
    if (!available && !id.isEmpty())
        return;
    if (id.isEmpty()) {
        ToastUtils::show(this, S::of(this).audioPortCommandNotFoundMessage(), kToastMs);
        return;
    }
    // Works like the gain's coroutine: parameters instead of captures, and the sheet is tested
    // after the wait. The selection is not moved here; it changes when rebuild() reads a new
    // current port from the provider.
    runDetached([](QPointer<AudioIoSettingsSheet> self, QPointer<DeviceSettingsProvider> settings, bool in, QString port) -> QCoro::Task<> {
        bool ok = false;
        if (settings) {
            if (in)
                ok = co_await settings->updateAudioInputPort(port);
            else
                ok = co_await settings->updateAudioOutputPort(port);
        }
        if (!self)
            co_return;
        if (!ok)
            ToastUtils::show(self, S::of(self).queryDeviceSupportFailed(), kToastMs);
        Q_EMIT self->actionFinished(ok);
    }(QPointer<AudioIoSettingsSheet>(this), m_settings, input, id), QStringLiteral("audio route switch"));
}

void AudioIoSettingsSheet::tapDsdOption(int index)
{
    // Checks the control again at the time of the tap, because the pills show the state of the
    // last rebuild().
    if (!m_settings || !digitalVolumeControlOn(*m_settings))
        return;
    // The mode is sent together with the id of the current output, which is empty when none is
    // known.
    m_settings->updateDsdOutputMode(m_settings->currentAudioOutput().value_or(QString()), index);
}

void AudioIoSettingsSheet::chooseDigitalFilter(int index)
{
    if (m_settings)
        m_settings->updateDigitalFilterMode(index);
}

void AudioIoSettingsSheet::_showDigitalFilterSelector()
{
    if (!m_settings)
        return;
    // The selector keeps the index it read when it opened.
    const int current = wholeNumber(m_settings->numFilter()).value_or(-1);
    // The selector is a route of its own and may outlast this sheet, so it holds a guarded pointer
    // to it.
    QPointer<AudioIoSettingsSheet> self(this);
    // At most 65 % of the window, 468 px of 720, so the selector may be shorter than that but not
    // taller.
    const int height = int(m_screenHeight * 0.65);
    showAppBottomSheet(this, [self, current, height]() -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("audio_digital_filter_selector"));
        panel->setMaximumHeight(height);
        const S &s = S::of(panel);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(20, 0, 20, 16);
        column->setSpacing(0);
        auto *header = new QHBoxLayout;
        QLabel *title = label(s.selectDigitalFilterTitle(), 17, panel, QFont::Medium);
        header->addWidget(title, 1);
        header->addWidget(closeButton(panel, false));
        column->addLayout(header);
        auto *divider = new QWidget(panel);
        divider->setFixedHeight(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,70);"));
        column->addWidget(divider);
        // The eight rows match the cases 0 to 7 of digitalFilterName; a ninth would have an empty
        // text.
        for (int i = 0; i < 8; ++i) {
            auto *row = new SheetButton(panel);
            row->setObjectName(QStringLiteral("digital_filter_") + QString::number(i));
            row->setText(digitalFilterName(s, i));
            row->setAccessibleName(row->text());
            row->setFixedHeight(48);
            row->setCursor(Qt::PointingHandCursor);
            row->setAttribute(Qt::WA_Hover);
            row->setCheckable(true);
            // The checked state is what the painter turns into the tick. With an unknown filter
            // current is -1 and no row is ticked.
            row->setChecked(i == current);
            row->painter = [](QPainter &p, SheetButton *b) {
                const ThemePalette palette = ThemePalette::of(b);
                if (b->underMouse()) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(palette.rowHover);
                    p.drawRoundedRect(QRectF(b->rect()), 8, 8);
                }
                QFont f = b->font();
                f.setPixelSize(15);
                p.setFont(f);
                p.setPen(palette.primaryText);
                const bool rtl = b->layoutDirection() == Qt::RightToLeft;
                // Keeps 34 px free at the trailing end for the tick, which takes up the stretch
                // from 22 to 10 px before the edge.
                const QRect text = b->rect().adjusted(rtl ? 34 : 4, 0, rtl ? -4 : -34, 0);
                // The side is already chosen from the direction; AlignAbsolute stops Qt from
                // mirroring it a second time in a right-to-left layout.
                p.drawText(text, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
                           p.fontMetrics().elidedText(b->text(), Qt::ElideRight, text.width()));
                if (b->isChecked()) {
                    p.setPen(QPen(kCheck, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    // Only the tick's place changes with the direction, not its shape: it spans 14
                    // to 26 px from the left in a right-to-left row.
                    const double x = rtl ? 14 : b->width() - 22;
                    const double y = b->height() / 2.0;
                    p.drawLine(QPointF(x, y), QPointF(x + 4, y + 4));
                    p.drawLine(QPointF(x + 4, y + 4), QPointF(x + 12, y - 5));
                }
            };
            // The choice is sent before the selector is popped, while the panel is certain to
            // exist. The sheet may be gone by then; the selector still closes.
            QObject::connect(row, &QAbstractButton::clicked, panel, [self, panel, i] {
                if (self)
                    self->chooseDigitalFilter(i);
                if (Navigator *owner = Navigator::of(panel))
                    owner->maybePop();
            });
            column->addWidget(row);
        }
        // The new panel has no parent yet, so the sheet's palette is used while the sheet exists.
        // The title needs its colour set here; the rows and the cross look theirs up when they
        // paint.
        const ThemePalette palette = ThemePalette::of(self ? static_cast<QWidget *>(self) : panel);
        title->setStyleSheet(colourCss(palette.primaryText));
        return panel;
    }, true, RouteSettings{QStringLiteral("/audio_digital_filter"), {}});
}
