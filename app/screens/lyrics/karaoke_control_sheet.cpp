/*
 * Shows the karaoke modes and the guide volume from a shared KaraokeStateHolder, replacing the
 * whole body at each changed signal. Clicks on a mode or a volume button change nothing on screen
 * by themselves: they call the callbacks given at construction, and the sheet follows once the
 * holder gets a new value. The row builders parent their widgets to m_body, so rebuild puts the
 * new body in place before it calls them. The close button and Escape both pop the navigator found
 * from the sheet.
 */
#include "screens/lyrics/karaoke_control_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/lyrics/lyrics_button.h"
#include "kit/theme/theme_palette.h"
#include "kit/theme/text_colour.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRowHeight = 52;

// The corners are fractions of the square, so the mark scales with it: at 22 pixels it runs from
// (4.4, 11.44) down to (9.24, 16.28) and up to (18.04, 6.6). The painter is left with the pen and
// brush set here.
void paintCheck(QPainter &p, const QRectF &r, const QColor &color)
{
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
    path.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.3);
    p.drawPath(path);
}

void paintSign(QPainter &p, const QRectF &r, bool plus, const QColor &color)
{
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so that the 1.6 stroke, half of which falls outside the outline, stays
    // within the rectangle.
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    // Half the length of a bar: 5.28 in a 24-pixel square.
    const double a = r.width() * 0.22;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (plus)
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

} // namespace

KaraokeControlSheet::KaraokeControlSheet(KaraokeStateHolder *state, std::function<void(KaraokeMode)> onModeSelected,
                                         std::function<void(double)> onGuideVocalVolumeChanged, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_onModeSelected(std::move(onModeSelected))
    , m_onVolume(std::move(onGuideVocalVolumeChanged))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("karaoke-control-sheet"));
    m_column->setContentsMargins(20, 8, 20, 20);
    m_column->setSpacing(0);
    if (m_state)
        connect(m_state, &KaraokeStateHolder::changed, this, &KaraokeControlSheet::rebuild);
    // The holder signals only on setValue, so the first body has to be built by hand; with a null
    // holder it is the blank one.
    rebuild();
}

QString KaraokeControlSheet::_modeLabel(QWidget *context, KaraokeMode mode)
{
    const S &s = S::of(context);
    switch (mode) {
    case KaraokeMode::original: return s.karaokeModeOriginal();
    case KaraokeMode::guideVocal: return s.karaokeModeGuideVocal();
    case KaraokeMode::instrumental: return s.karaokeModeInstrumental();
    }
    return QString();
}

// 0.29 * 100 comes out just under 29 in floating point; rounding gives 29 where a plain cast would
// give 28. The limits make 0.04 show as 10 and 0.95 as 80.
int KaraokeControlSheet::percentOf(double volume) { return std::clamp(int(std::lround(volume * 100)), 10, 80); }

// Follows the layout and so changes with the body, which is why rebuild calls updateGeometry on
// both of its ways out.
QSize KaraokeControlSheet::sizeHint() const { return m_column->sizeHint(); }

void KaraokeControlSheet::rebuild()
{
    QWidget *focused = focusWidget();
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    if (m_body) {
        // A callback may set the holder while a button of this body is still inside its clicked
        // signal. Deleting the button at that point would pull it from under its own code, so the
        // body is hidden now and destroyed later from the event loop.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_body);
    // The two branches differ in type, so this is a copy kept alive by the reference, not a view
    // into the holder. No holder and no value both come out empty.
    const std::optional<KaraokeState> &state = m_state ? m_state->value() : std::nullopt;
    if (!state || state->availability != KaraokeAvailability::available) {
        m_body->setFixedHeight(96);
        updateGeometry();
        return;
    }
    const ThemePalette theme = ThemePalette::of(this);
    // Header: the title, a busy mark while the player works, and the close button.
    auto *header = new QWidget(m_body);
    header->setFixedHeight(48);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(S::of(this).karaokeTitle(), header);
    title->setObjectName(QStringLiteral("karaoke-title"));
    QFont f = pixelFont(title->font(), 18, QFont::Bold);
    title->setFont(f);
    setTextColour(title, theme.primaryText);
    row->addWidget(title);
    if (state->switching || state->localVolumeAdjusting) {
        auto *busy = new LyricsSpinner(m_palette.accent, header, 2);
        busy->setFixedSize(16, 16);
        busy->setObjectName(QStringLiteral("karaoke-busy"));
        row->addSpacing(8);
        row->addWidget(busy);
    }
    row->addStretch(1);
    const QColor iconColor = theme.iconSecondary;
    auto *close = new LyricsButton([iconColor](QPainter &p, LyricsButton *b) {
        p.setPen(QPen(iconColor, 2, Qt::SolidLine, Qt::RoundCap));
        const QRectF r = QRectF(b->rect()).adjusted(11, 11, -11, -11);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }, header);
    close->setObjectName(QStringLiteral("karaoke_close"));
    close->setFixedSize(36, 36);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (Navigator *n = Navigator::of(this))
            n->pop();
    });
    row->addWidget(close);
    column->addWidget(header);
    for (KaraokeMode mode : {KaraokeMode::original, KaraokeMode::guideVocal, KaraokeMode::instrumental})
        column->addWidget(_buildModeRow(mode, *state));
    if (state->effectiveMode == KaraokeMode::guideVocal && state->guideVocalVolumeAdjustable)
        column->addWidget(_buildGuideVocalVolume(*state));
    // Header and rows have fixed heights: 48 + 3 * 52 = 204, or 256 with the volume row.
    m_body->setMinimumHeight(column->sizeHint().height());
    updateGeometry();
    if (!focusedName.isEmpty()) {
        if (QWidget *again = findChild<QWidget *>(focusedName); again && again->isEnabled())
            again->setFocus(Qt::OtherFocusReason);
    }
}

QWidget *KaraokeControlSheet::_buildModeRow(KaraokeMode mode, const KaraokeState &state)
{
    const ThemePalette theme = ThemePalette::of(this);
    const bool supported = state.supportedModes.contains(mode);
    const bool effective = state.effectiveMode == mode;
    const bool busy = state.switching || state.localVolumeAdjusting;
    const QString label = _modeLabel(this, mode);
    const QColor text = effective ? m_palette.accent : theme.primaryText;
    // The painting lambda holds copies of the label, colour and flag, so a row keeps its look
    // until the next rebuild replaces it.
    auto *row = new LyricsButton([label, text, effective](QPainter &p, LyricsButton *b) {
        QFont f = pixelFont(b->font(), 16, effective ? QFont::Bold : QFont::Normal);
        p.setFont(f);
        p.setPen(text);
        const bool rtl = b->layoutDirection() == Qt::RightToLeft;
        const QRectF r = QRectF(b->rect()).adjusted(12, 0, -12, 0);
        // Leaves 32 pixels free on the side of the check: 22 for the check itself and 10 as a gap.
        p.drawText(r.adjusted(rtl ? 32 : 0, 0, rtl ? 0 : -32, 0), Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), label);
        if (effective)
            paintCheck(p, QRectF(rtl ? r.left() : r.right() - 22, (b->height() - 22) / 2.0, 22, 22), text);
    }, m_body);
    row->setRound(false);
    row->setObjectName(QStringLiteral("karaoke_mode_") + KaraokeModeWire::toWire(mode));
    row->setFixedHeight(kRowHeight);
    // Only an unsupported mode fades; while the player is busy the supported rows are disabled but
    // keep an opacity of 1.0.
    row->setContentOpacity(supported ? 1.0 : 0.42);
    row->setEnabled(supported && !busy);
    row->setFocusPolicy(Qt::StrongFocus);
    // The row of the effective mode stays clickable, so the callback can receive the mode already
    // in force.
    connect(row, &QAbstractButton::clicked, this, [this, mode] {
        if (m_onModeSelected)
            m_onModeSelected(mode);
    });
    return row;
}

QWidget *KaraokeControlSheet::_buildGuideVocalVolume(const KaraokeState &state)
{
    const ThemePalette theme = ThemePalette::of(this);
    const int percent = percentOf(state.guideVocalVolume);
    const bool busy = state.switching || state.localVolumeAdjusting;
    auto *box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("karaoke_guide_vocal_volume"));
    box->setFixedHeight(kRowHeight);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 0, 4, 0);
    auto *label = new QLabel(S::of(this).karaokeGuideVocalVolume(), box);
    setTextColour(label, theme.secondaryText);
    row->addWidget(label, 1);
    const QColor sign = theme.primaryText;
    const double volume = state.guideVocalVolume;
    // Captures by reference because it is called only within this function; the lambdas inside it
    // outlive the call and so capture by value.
    auto makeButton = [&](bool plus) {
        auto *b = new LyricsButton([plus, sign](QPainter &p, LyricsButton *btn) {
            paintSign(p, QRectF(btn->rect()).adjusted(6, 6, -6, -6), plus, btn->isEnabled() ? sign : QColor(sign.red(), sign.green(), sign.blue(), 90));
        }, box);
        b->setObjectName(plus ? QStringLiteral("karaoke_volume_increase") : QStringLiteral("karaoke_volume_decrease"));
        b->setFixedSize(36, 36);
        b->setFocusPolicy(Qt::StrongFocus);
        // percent is already held to 10–80, so these tests mean "not at the top" and "not at the
        // bottom".
        b->setEnabled(!busy && (plus ? percent <= 79 : percent >= 11));
        connect(b, &QAbstractButton::clicked, this, [this, plus, volume] {
            // The step starts from the volume itself, not from the percentage shown: 0.4 gives 0.5
            // or 0.3.
            if (m_onVolume)
                m_onVolume(plus ? volume + 0.1 : volume - 0.1);
        });
        return b;
    };
    row->addWidget(makeButton(false));
    auto *value = new QLabel(QString::number(percent) + u'%', box);
    value->setObjectName(QStringLiteral("karaoke_volume_value"));
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(52);
    setTextColour(value, theme.primaryText);
    row->addWidget(value);
    row->addWidget(makeButton(true));
    return box;
}

void KaraokeControlSheet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
        focusNextChild();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        focusPreviousChild();
        return;
    case Qt::Key_Escape:
        // Escape counts as handled even when no navigator is found, so it isn't passed on to the
        // base class.
        if (Navigator *n = Navigator::of(this))
            n->pop();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
