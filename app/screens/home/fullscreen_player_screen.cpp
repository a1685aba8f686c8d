/*
 * Shows a full-screen remote control page: it sends direction, home, back, playback, volume and
 * standby commands to the connected device and shows the current song and link state. Presses on
 * the pad, the buttons or the keyboard end in coroutines that test linkUsable(), await one device
 * command, check that the page still exists and then report the result. In the other direction,
 * change signals from the providers call _buildSongInfo, _buildVolumeSlider and _updateStatus,
 * which rebuild the widgets from provider state. The constructor creates the widget tree, and
 * _startUp, which runs once, looks up the providers and connects those signals. Theme colours are
 * handed to the buttons and labels while the page paints itself.
 */
#include "screens/home/fullscreen_player_screen.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "core/utils/volume_display_utils.h"
#include "data/models/current_playlist_response.h"
#include "data/models/music_model.h"
#include "data/models/third_party_music_info.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/player_navigator.h"
#include "kit/theme/pixel_font.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/marquee_label.h"
#include "kit/widgets/player/horizontal_volume_control.h"
#include "kit/widgets/player/player_layout_metrics.h"
#include "kit/widgets/player/player_volume_rules.h"
#include "providers/device_provider.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "providers/music_provider.h"
#include "providers/theme_provider.h"
#include "providers/volume_slider_settings_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Shared by the disconnected state of the dot and the background of error messages.
const QColor kErrorRed = QColor::fromRgba(0xFFE53935);
const QColor kSliderBlue = QColor::fromRgba(0xFF52C8FF);
// Passed to sendKey as a plain int. The OK key travels as directionKey with the text "ok"; for
// homeKey and backKey the direction text is ignored.
enum KeyKind { directionKey = 0, homeKey = 1, backKey = 2 };

// _buildSongInfo both stores this text as a title and compares against it to decide whether to
// localize, so both uses must get the same string.
QString unknownSong()
{
    return QStringLiteral("未知歌曲");
}

// A round (or rounded) button that paints a picture and a ripple-like highlight.
class RemoteButton : public QAbstractButton {
public:
    // Picture drawn in the middle of the button, used while label is empty. It is a plain field,
    // so whoever changes it must call update().
    QString asset;
    QSize iconSize{32, 32};
    // Left invalid, this means no ground is painted at all, as with the back arrow and the skip
    // buttons.
    QColor fill;
    QColor tint;
    double radius = -1; // -1: a circle
    // A non-empty label replaces the picture: painting stops after the text, so asset and iconSize
    // are not looked at.
    QString label;
    QFont labelFont;
    // An arrow that points the way back: turned around right to left.
    bool mirrors = false;
    // A confirming button: the theme's accent with its text colour, whatever fill and tint say.
    bool accent = false;

    explicit RemoteButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Without focus the buttons cannot take keyboard events away from the page, which handles
        // the keys itself.
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the button when the mouse enters or leaves, which the highlight based
        // on underMouse() depends on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side so the antialiased edge stays inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // For a 56 by 56 button the inset rectangle is 55 high, so the default radius of -1 gives
        // corners of 27.5 and therefore a circle.
        const double corner = radius < 0 ? r.height() / 2 : radius;
        if (!isEnabled())
            p.setOpacity(0.3);
        const ThemePalette palette = ThemePalette::of(this);
        // An accent button takes both colours from the palette at paint time, so it follows a
        // theme change without having fill or tint set again.
        const QColor ground = accent ? palette.accent : fill;
        const QColor pen = accent ? palette.onAccent : tint;
        if (ground.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ground);
            p.drawRoundedRect(r, corner, corner);
        }
        // The highlight is a thin layer of the pen colour, with alpha 50 while pressed and 24
        // while hovered. It therefore shows on dark and light grounds alike, and a disabled button
        // gets none.
        if (isEnabled() && (underMouse() || isDown())) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(pen.red(), pen.green(), pen.blue(), isDown() ? 50 : 24));
            p.drawRoundedRect(r, corner, corner);
        }
        if (!label.isEmpty()) {
            p.setFont(labelFont);
            p.setPen(pen);
            p.drawText(rect(), Qt::AlignCenter, label);
            return;
        }
        QColor ink = pen;
        if (!isEnabled())
            ink.setAlphaF(0.38);
        const QPixmap pixmap = AppAssets::pixmap(asset, iconSize, devicePixelRatioF(), ink);
        // Moving the origin to the right edge and flipping the x axis maps x to width - x. Since
        // the picture is centred, it stays in place and just points the other way; the ground was
        // painted before and is not affected.
        if (mirrors && layoutDirection() == Qt::RightToLeft) {
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        // Centres the picture: a 32 wide picture in a 56 wide button starts at (56 - 32) / 2 = 12.
        p.drawPixmap(QPointF((width() - iconSize.width()) / 2.0, (height() - iconSize.height()) / 2.0), pixmap);
    }
};

// Small round light, green when connected and red otherwise. Setting connected does not repaint,
// so _updateStatus calls update() after it.
class Dot : public QWidget {
public:
    bool connected = false;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(connected ? QColor::fromRgba(0xFF4CAF50) : kErrorRed);
        p.drawEllipse(QRectF(rect()));
    }
};

QLabel *textLabel(const QString &text, int px, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *l = new QLabel(text, parent);
    // Texts such as artist names come from outside the app; as plain text, a name with angle
    // brackets is shown literally and is not parsed as rich text.
    l->setTextFormat(Qt::PlainText);
    setPixelFont(l, px, weight);
    return l;
}

QString css(const QColor &c)
{
    // Alpha is written on the 0 to 255 scale that Qt style sheets accept, so QColor(0, 0, 0, 138)
    // becomes "color: rgba(0,0,0,138);". The closing semicolon lets addSheetTexts append further
    // properties.
    return QStringLiteral("color: rgba(%1,%2,%3,%4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// ---- Pad.

_DirectionalControlPad::_DirectionalControlPad(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("remote-direction-pad"));
    // The hit tests below calculate with kSide and not with the widget's current size, so the pad
    // must not be stretched by a layout.
    setFixedSize(int(kSide), int(kSide));
    setCursor(Qt::PointingHandCursor);
}

// The widget is square but the pad is round: points in the corners are farther than kSide / 2 from
// the centre and are not part of it. The rim itself counts as inside.
bool _DirectionalControlPad::_isInsideOuterCircle(const QPointF &p)
{
    const double c = kSide / 2;
    return std::hypot(p.x() - c, p.y() - c) <= c;
}

// The dead zone for directions is a square, not the OK circle that insideOk tests. Its left and
// top edges belong to it, its right and bottom edges do not.
bool _DirectionalControlPad::_isInsideCenter(const QPointF &p)
{
    const double lo = (kSide - kCenterSquare) / 2;
    const double hi = lo + kCenterSquare;
    return p.x() >= lo && p.x() < hi && p.y() >= lo && p.y() < hi;
}

// Returns an empty string outside the circle and in the centre square, which callers treat as no
// direction.
QString _DirectionalControlPad::_directionFromOffset(const QPointF &p)
{
    if (!_isInsideOuterCircle(p) || _isInsideCenter(p))
        return QString();
    const double c = kSide / 2;
    // Because y grows downwards, the angle runs clockwise from 3 o'clock. A point straight above
    // the centre gives -90 and so "up"; one straight below gives 90 and so "down".
    const double angle = std::atan2(p.y() - c, p.x() - c) * 180.0 / std::numbers::pi;
    // Each sector includes its first angle and excludes its last, so the diagonals have one owner:
    // exactly 45 degrees is "down", not "right". What remains, from 135 up to 180 and from -180 up
    // to -135, is "left".
    if (angle >= -135 && angle < -45)
        return QStringLiteral("up");
    if (angle >= -45 && angle < 45)
        return QStringLiteral("right");
    if (angle >= 45 && angle < 135)
        return QStringLiteral("down");
    return QStringLiteral("left");
}

// Gives the clockwise angle where a sector begins. The values must match the sector limits in
// _directionFromOffset, or the lit wedge would differ from the direction that is sent. Whatever is
// not up, right or down gets the angle for left.
double _DirectionalControlPad::_startAngleForDirection(const QString &direction)
{
    if (direction == QLatin1String("up"))
        return -135;
    if (direction == QLatin1String("right"))
        return -45;
    if (direction == QLatin1String("down"))
        return 45;
    return 135;
}

// A circle of diameter kOkSize around the centre; this is the area that arms and confirms the OK
// press.
bool _DirectionalControlPad::insideOk(const QPointF &p) const
{
    const double c = kSide / 2;
    return std::hypot(p.x() - c, p.y() - c) <= kOkSize / 2;
}

void _DirectionalControlPad::_setPressedDirection(const QString &direction)
{
    // Mouse moves within one sector end here, so the immediate repaint below happens when the
    // wedge really changes and not for each move event.
    if (direction == _pressedDirection)
        return;
    _pressedDirection = direction;
    // Drawn at once: the wedge shows within the frame of the press.
    repaint();
}

// Puts the pad back to idle without sending anything. It serves both the normal release and the
// cancelled press.
void _DirectionalControlPad::_resetPointerState()
{
    _activePointer = false;
    _pointerStartedInCenter = false;
    m_okPressed = false;
    _setPressedDirection(QString());
    // Needed besides the call above, which repaints just when the direction changes: after an OK
    // press the direction was already empty, but the highlight still has to go.
    update();
}

// Starts a press unless one is already running or the point lies outside the circle. Nothing is
// sent yet; that waits for the release.
void _DirectionalControlPad::_handlePointerDown(const QPointF &p)
{
    if (_activePointer || !_isInsideOuterCircle(p))
        return;
    _activePointer = true;
    // Fixed for the whole press: a pointer that went down in the centre square cannot turn into a
    // direction by sliding outwards.
    _pointerStartedInCenter = _isInsideCenter(p);
    m_okPressed = insideOk(p);
    _setPressedDirection(_pointerStartedInCenter ? QString() : _directionFromOffset(p));
    update();
}

void _DirectionalControlPad::_handlePointerMove(const QPointF &p)
{
    if (!_activePointer)
        return;
    // Leaving the circle disarms OK for the rest of the press. Sliding back in does not arm it
    // again.
    if (m_okPressed && !insideOk(p)) {
        m_okPressed = false;
        update();
    }
    // A press that began on the ring follows the pointer: from the top sector to the right one,
    // the wedge moves from "up" to "right". Over the centre square or outside the pad it
    // disappears, and it returns when the pointer is back on the ring.
    if (!_pointerStartedInCenter)
        _setPressedDirection(_directionFromOffset(p));
}

void _DirectionalControlPad::_handlePointerUp(const QPointF &p)
{
    if (!_activePointer)
        return;
    // The outcome is worked out before _resetPointerState(), which clears the flags these lines
    // read. The callbacks run after the reset, so the pad is already idle when they start.
    const bool startedInCenter = _pointerStartedInCenter;
    const bool ok = m_okPressed && insideOk(p);
    // The sector under the pointer at release decides, not the one first pressed. Released outside
    // the circle or over the centre square, a ring press gives no direction.
    const QString direction = startedInCenter ? QString() : _directionFromOffset(p);
    _resetPointerState();
    // Haptic ticks have no effect on the desktop.
    if (!direction.isEmpty() && onDirection)
        onDirection(direction);
    else if (ok && onOk)
        onOk();
}

// Ends a running press without calling onDirection or onOk; does nothing when the pad is idle.
void _DirectionalControlPad::_handlePointerCancel()
{
    if (_activePointer)
        _resetPointerState();
}

void _DirectionalControlPad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    QWidget *w = window();
    // The filter sits on the pad's current top-level window. If the pad has been moved to another
    // window since the last press, the filter moves along and is taken off the old one.
    if (w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        // When the pad is itself the top-level window no filter is installed on it.
        if (w && w != this)
            w->installEventFilter(this);
    }
    _handlePointerDown(event->position());
}

void _DirectionalControlPad::mouseMoveEvent(QMouseEvent *event)
{
    // If another widget has grabbed the mouse, the gesture no longer belongs to the pad, so the
    // press is dropped and no key is sent.
    if (QWidget *grabber = QWidget::mouseGrabber(); grabber && grabber != this) {
        _handlePointerCancel();
        return;
    }
    _handlePointerMove(event->position());
}

void _DirectionalControlPad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    _handlePointerUp(event->position());
}

void _DirectionalControlPad::hideEvent(QHideEvent *event)
{
    // A pad hidden during a press may not see the release, and a press left active would make
    // _handlePointerDown ignore later ones.
    _handlePointerCancel();
    QWidget::hideEvent(event);
}

bool _DirectionalControlPad::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop sends no release while the window is inactive: the press ends here instead.
    if (watched == m_watchedWindow && (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        _handlePointerCancel();
    // The filter just watches: the event is passed to the base class and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void _DirectionPadPainter::paint(QPainter &p, const QSizeF &size) const
{
    // The circle is fitted to the shorter side and centred, so a size that is not square gives a
    // circle too and not an ellipse.
    const double r = std::min(size.width(), size.height()) / 2;
    const QPointF c(size.width() / 2, size.height() / 2);
    QRadialGradient gradient(c, r);
    gradient.setColorAt(0.0, QColor::fromRgba(0xFF314051));
    // The same colour at 0.0 and 0.4 keeps the inner part flat; the fade to the darker rim begins
    // at 40 percent of the radius.
    gradient.setColorAt(0.4, QColor::fromRgba(0xFF314051));
    gradient.setColorAt(1.0, QColor::fromRgba(0xFF1B232F));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(c, r, r);
    if (!pressedDirection.isEmpty()) {
        // Qt's angles run counter-clockwise from 3 o'clock; the pad's run clockwise (y down).
        const double start = _DirectionalControlPad::_startAngleForDirection(pressedDirection);
        QPainterPath wedge;
        // Starting at the centre makes the arc below into a pie slice, since arcTo first draws a
        // line from the current point to the start of the arc.
        wedge.moveTo(c);
        // Both angles are negated to change the turning sense. For "up" the start of -135 becomes
        // 135, and a sweep of -90 runs clockwise over the top to 45, which is the quarter that
        // _directionFromOffset calls "up".
        wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -start, -90);
        wedge.closeSubpath();
        p.setBrush(QColor::fromRgba(0xFF434A55));
        p.drawPath(wedge);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 64), 2));
    // The 2 wide pen reaches 1 to either side of its line, so a radius of r - 1 keeps the rim from
    // being cut off at the widget's edge.
    p.drawEllipse(c, r - 1, r - 1);
}

void _DirectionalControlPad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws disc, wedge and rim first; the arrows and the OK button follow and lie on top of the
    // wedge, which reaches to the centre.
    _DirectionPadPainter{_pressedDirection}.paint(p, QSizeF(size()));
    const bool white = ThemePalette::of(this).isWhite;
    const QColor glyph = white ? QColor(0, 0, 0, 138) : QColor(255, 255, 255, 179);
    const double s = kSide;
    // The centres of the four arrows, each 26.5 + 20 = 46.5 from its own edge of the pad and
    // halfway along the other axis. Subtracting 12 below turns the centre of a 24 by 24 picture
    // into its top left corner.
    const struct {
        const char *asset;
        QPointF centre;
    } marks[] = {{"assets/images/icon_simple_top.png", {s / 2, 26.5 + 20}},
                 {"assets/images/icon_simple_down.png", {s / 2, s - 26.5 - 20}},
                 {"assets/images/icon_simple_left.png", {26.5 + 20, s / 2}},
                 {"assets/images/icon_simple_right.png", {s - 26.5 - 20, s / 2}}};
    for (const auto &m : marks)
        p.drawPixmap(m.centre - QPointF(12, 12),
                     AppAssets::pixmap(QLatin1String(m.asset), QSize(24, 24), devicePixelRatioF(), glyph));
    // The OK button with its ripple.
    const QRectF ok(s / 2 - kOkSize / 2, s / 2 - kOkSize / 2, kOkSize, kOkSize);
    if (m_okPressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(ok);
    }
    // The picture starts 10 in from the corner of the OK square and is 90 wide, so it is centred
    // when kOkSize is 110. A change to that size has to be matched by the 10 and the 90.
    p.drawPixmap(ok.adjusted(10, 10, -10, -10).topLeft(),
                 AppAssets::pixmap(QStringLiteral("assets/images/icon_simple_ok.png"), QSize(90, 90), devicePixelRatioF()));
}

// ---- Page.

FullscreenPlayerScreen::FullscreenPlayerScreen(QWidget *parent)
    : FullscreenPlayerScreen(Providers{}, parent)
{
}

// Builds the widgets and connections that do not change later. Colours, song texts and volume
// limits are still missing afterwards; they come from paintEvent and the _build methods.
FullscreenPlayerScreen::FullscreenPlayerScreen(Providers providers, QWidget *parent)
    : QWidget(parent)
    , m_p(providers)
    , m_column(new QWidget(this))
{
    setObjectName(QStringLiteral("fullscreen-player-screen"));
    // The page itself must be able to hold the focus, because the remote's keyboard control lives
    // in its key event handlers.
    setFocusPolicy(Qt::StrongFocus);
    const S &s = S::of(this);
    m_column->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The key becomes the object name, by which button() finds the widget. The tip also serves as
    // the accessible name, so a button whose picture is its sole content still has a readable one.
    auto makeButton = [this](const QString &key, const QString &asset, QSize box, QSize icon, const QString &tip) {
        auto *b = new RemoteButton(m_column);
        b->setObjectName(key);
        b->asset = asset;
        b->iconSize = icon;
        b->setFixedSize(box);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };

    // Top bar.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 8, 16, 8);
    auto *back = makeButton(QStringLiteral("remote-back-arrow"), QStringLiteral("assets/images/icon_simple_left.png"),
                            QSize(36, 36), QSize(20, 20), s.remoteControlBack());
    back->mirrors = true;
    // The members hold general widget pointers, which paintEvent casts back to RemoteButton.
    // Whatever is stored in them must therefore be made by makeButton.
    m_back = back;
    top->addWidget(back);
    // This stretch and its twin after the status text share the free width, which keeps dot and
    // text between the two buttons.
    top->addStretch(1);
    auto *dot = new Dot(m_column);
    dot->setFixedSize(8, 8);
    m_dot = dot;
    top->addWidget(dot);
    top->addSpacing(10);
    // The text stays the same whatever the link does; the dot beside it is what shows the
    // connection.
    m_status = textLabel(s.simpleRemoteMode(), 16, m_column, QFont::Medium);
    m_status->setObjectName(QStringLiteral("remote-status-text"));
    top->addWidget(m_status);
    top->addStretch(1);
    auto *power = makeButton(QStringLiteral("remote-power"), QStringLiteral("assets/images/icon_simple_power.png"),
                             QSize(29, 29), QSize(20, 20), s.sleep());
    power->radius = 8;
    m_power = power;
    top->addWidget(power);
    top->addSpacing(4);
    column->addLayout(top);

    // Volume.
    m_volume = new HorizontalVolumeControl(m_column);
    m_volume->setObjectName(QStringLiteral("remote-volume-slider"));
    auto *volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(29, 20, 28, 20);
    volumeRow->addWidget(m_volume);
    column->addLayout(volumeRow);
    column->addSpacing(16);

    // Song info.
    m_title = new MarqueeLabel(QString(), m_column);
    m_title->setObjectName(QStringLiteral("remote-title"));
    m_title->setPauseMs(1000);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setPixelFont(m_title, 24, QFont::Bold);
    m_title->setFixedHeight(32);
    m_artist = textLabel(QString(), 16, m_column);
    m_artist->setObjectName(QStringLiteral("remote-artist"));
    m_artist->setAlignment(Qt::AlignCenter);
    auto *info = new QVBoxLayout;
    info->setContentsMargins(10, 0, 10, 0);
    info->setSpacing(7);
    info->addWidget(m_title);
    info->addWidget(m_artist);
    column->addLayout(info);
    column->addSpacing(20);

    // Pad.
    m_pad = new _DirectionalControlPad(m_column);
    auto *padRow = new QHBoxLayout;
    padRow->setContentsMargins(52, 0, 52, 0);
    padRow->addStretch(1);
    padRow->addWidget(m_pad);
    padRow->addStretch(1);
    column->addLayout(padRow);
    column->addSpacing(5);
    m_pad->onDirection = [this](const QString &direction) { _handleDirectionPress(direction); };
    // OK takes the same way as the arrows. In sendKey the text "ok" matches none of the four
    // directions and so reaches the OK command.
    m_pad->onOk = [this] { _handleDirectionPress(QStringLiteral("ok")); };

    // Home and Back.
    auto *sides = new QHBoxLayout;
    sides->setContentsMargins(55, 0, 55, 0);
    auto *home = makeButton(QStringLiteral("remote-home"), QStringLiteral("assets/images/icon_simple_home.png"),
                            QSize(56, 56), QSize(32, 32), s.tabHome());
    // Home and Back get their fill here once; power, play/pause and exit get theirs from the theme
    // in paintEvent.
    home->fill = QColor(255, 255, 255, 0x11);
    auto *backKey = makeButton(QStringLiteral("remote-back"), QStringLiteral("assets/images/icon_simple_back.png"),
                               QSize(56, 56), QSize(32, 32), s.remoteControlBack());
    backKey->fill = QColor(255, 255, 255, 0x11);
    m_home = home;
    m_backKey = backKey;
    sides->addWidget(home);
    sides->addStretch(1);
    sides->addWidget(backKey);
    column->addLayout(sides);
    column->addStretch(1);

    // Transport.
    auto *transport = new QHBoxLayout;
    transport->addStretch(1);
    m_previous = makeButton(QStringLiteral("remote-previous"), QStringLiteral("assets/images/icon_telecontrol_prev.png"),
                            QSize(56, 56), QSize(32, 32), QString());
    // The play picture is a starting value. _buildSongInfo swaps it for the pause picture
    // according to the playing state.
    m_playPause = makeButton(QStringLiteral("remote-play-pause"), QStringLiteral("assets/images/icon_telecontrol_play.png"),
                             QSize(72, 72), QSize(32, 32), QString());
    m_next = makeButton(QStringLiteral("remote-next"), QStringLiteral("assets/images/icon_telecontrol_next.png"),
                        QSize(56, 56), QSize(32, 32), QString());
    transport->addWidget(m_previous, 0, Qt::AlignVCenter);
    transport->addSpacing(30);
    transport->addWidget(m_playPause, 0, Qt::AlignVCenter);
    transport->addSpacing(30);
    transport->addWidget(m_next, 0, Qt::AlignVCenter);
    transport->addStretch(1);
    column->addLayout(transport);
    column->addSpacing(16);

    // This button has a text and no picture, so the asset and icon size stay empty. Its radius of
    // 21 is half of the height of 42, which rounds the ends fully.
    auto *exit = makeButton(QStringLiteral("remote-exit"), QString(), QSize(120, 42), QSize(), s.exit());
    exit->radius = 21;
    exit->label = s.exit();
    QFont ef = pixelFont(font(), 16, QFont::Medium);
    exit->labelFont = ef;
    m_exit = exit;
    auto *exitRow = new QHBoxLayout;
    exitRow->addStretch(1);
    exitRow->addWidget(exit);
    exitRow->addStretch(1);
    column->addLayout(exitRow);
    column->addSpacing(16);

    connect(back, &QAbstractButton::clicked, this, &FullscreenPlayerScreen::_closePage);
    connect(exit, &QAbstractButton::clicked, this, &FullscreenPlayerScreen::_closePage);
    connect(power, &QAbstractButton::clicked, this, &FullscreenPlayerScreen::_handlePowerButtonPress);
    connect(home, &QAbstractButton::clicked, this, &FullscreenPlayerScreen::_handleLeftSideButtonPress);
    connect(backKey, &QAbstractButton::clicked, this, &FullscreenPlayerScreen::_handleRightSideButtonPress);
    // skip() is a coroutine, and runDetached lets the click handler return while the command is
    // still waiting for the device.
    connect(static_cast<RemoteButton *>(m_previous), &QAbstractButton::clicked, this,
            [this] { runDetached(skip(false), QStringLiteral("remote previous")); });
    connect(static_cast<RemoteButton *>(m_next), &QAbstractButton::clicked, this,
            [this] { runDetached(skip(true), QStringLiteral("remote next")); });
    connect(static_cast<RemoteButton *>(m_playPause), &QAbstractButton::clicked, this,
            &FullscreenPlayerScreen::_handlePlayPausePress);

    HorizontalVolumeControl::Callbacks callbacks;
    // Clears the flag for a new press, so a refused drag shows its message once and the next press
    // can show it again.
    callbacks.onPressStart = [this] { _volumeToastShown = false; };
    callbacks.canChangeVolume = [this] { return _canAdjustVolumeWithToast(); };
    // The control works in display values. They are converted to the raw volume by the scale in
    // use at that moment, and the send flag is handed on unchanged.
    callbacks.onVolumeChanged = [this](double value, bool send) {
        if (m_p.settings)
            m_p.settings->updateDeviceVolume(
                send, VolumeDisplayUtils::rawVolumeFromDisplayValue(m_p.settings->usesRawVolumeScale(), value));
    };
    // Reads the figures anew for each label, so a change of scale needs no new callbacks. While
    // the volume is unknown the formatter gets no value instead of a misleading number.
    callbacks.labelFormatter = [this](double value) {
        const PlayerVolumeFigures figures = PlayerVolumeFigures::from(m_p.settings);
        return VolumeDisplayUtils::formatDisplayValue(figures.rawScale, figures.known ? std::optional<double>(value) : std::nullopt);
    };
    m_volume->setCallbacks(std::move(callbacks));
    // With a music provider handed in, the page starts right away. Otherwise the first showEvent
    // does it, because the lookup starts from this widget and needs its place in the widget tree.
    if (m_p.music)
        _startUp();
}

void FullscreenPlayerScreen::registerWithPlayerNavigator()
{
    // The page is built without providers or parent, so it finds its providers in _startUp after
    // it has been shown.
    PlayerNavigator::setPageBuilder(PlayerNavigator::Page::fullscreenPlayer, [] { return new FullscreenPlayerScreen; });
}

void FullscreenPlayerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key events go to the focused widget, so without this the keyboard would not work until the
    // user clicked the page.
    setFocus(Qt::OtherFocusReason);
    // Runs from the event loop once showing is done. With the page as context object, the call is
    // dropped if the page is destroyed first.
    if (!m_started)
        QTimer::singleShot(0, this, [this] { _startUp(); });
    // Filled in at once, even before the providers are known: the page then shows the placeholder
    // title, disabled playback buttons and a red dot instead of empty widgets. On a later show
    // this picks up the current state.
    _buildSongInfo();
    _buildVolumeSlider();
    _updateStatus();
}

void FullscreenPlayerScreen::_startUp()
{
    // Both the constructor and showEvent lead here, and two quick shows can queue two calls. A
    // second pass would connect the signals twice, and each change would then rebuild the widgets
    // twice.
    if (m_started)
        return;
    m_started = true;
    AppScope::findIfUnset(this, m_p.music);
    AppScope::findIfUnset(this, m_p.connection);
    AppScope::findIfUnset(this, m_p.settings);
    AppScope::findIfUnset(this, m_p.slider);
    AppScope::findIfUnset(this, m_p.legacy);
    // A provider may still be missing after the lookup; its part of the page then keeps the
    // defaults chosen by the _build methods.
    if (m_p.music)
        connect(m_p.music, &MusicProvider::changed, this, &FullscreenPlayerScreen::_buildSongInfo);
    if (m_p.settings)
        connect(m_p.settings, &DeviceSettingsProvider::changed, this, &FullscreenPlayerScreen::_buildVolumeSlider);
    if (m_p.slider)
        connect(m_p.slider, &VolumeSliderSettingsProvider::changed, this, &FullscreenPlayerScreen::_buildVolumeSlider);
    if (m_p.connection)
        connect(m_p.connection, &MdnsDeviceProvider::changed, this, &FullscreenPlayerScreen::_updateStatus);
    // The signals report later changes and not the present state, so the widgets are filled once
    // by hand.
    _buildSongInfo();
    _buildVolumeSlider();
    _updateStatus();
    // Once per opening, after the first frame: the volume and the current track.
    QTimer::singleShot(0, this, [this] {
        // Tested when the timer fires and not when it is set. Without a usable link both reads are
        // skipped silently, so opening the page offline shows no error.
        if (!linkUsable())
            return;
        if (m_p.settings)
            runDetached(m_p.settings->queryCurrentVolumeAboutInfo(), QStringLiteral("remote volume read"));
        runDetached(_refreshCurrentPlayingViaHttp(), QStringLiteral("remote track read"));
    });
}

bool FullscreenPlayerScreen::linkUsable() const
{
    // A missing connection provider counts as no link. The keys, the skip buttons, play/pause and
    // the track read go through this test, and it picks which power sheet opens.
    return m_p.connection && m_p.connection->isHttpMainPathUsable();
}

bool FullscreenPlayerScreen::whiteTheme() const
{
    return ThemePalette::of(this).isWhite;
}

QRect FullscreenPlayerScreen::columnRect() const
{
    // The fractional rectangle is widened to whole pixels, so no part of the column is cut off.
    // The message bar uses the same rectangle and therefore lines up with the column.
    return PlayerLayoutMetrics::columnRectFor(QSizeF(size())).toAlignedRect();
}

void FullscreenPlayerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void FullscreenPlayerScreen::relayout()
{
    // The column is not in a layout of the page, so its geometry must be set by hand after each
    // resize.
    m_column->setGeometry(columnRect());
}

void FullscreenPlayerScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const ThemePalette palette = ThemePalette::of(this);
    const QPixmap bg = AppAssets::pixmap(ThemeProvider::pageBackgroundPictureFor(palette.theme), size(), devicePixelRatioF());
    // Falls back to the flat background colour when the picture cannot be loaded.
    if (bg.isNull())
        p.fillRect(rect(), palette.pageBackground);
    else
        p.drawPixmap(0, 0, bg);

    // Texts and glyphs follow the theme: black on white, white otherwise.
    const QColor ink = palette.isWhite ? QColor(Qt::black) : QColor(Qt::white);
    const QColor secondary = palette.isWhite ? QColor(0, 0, 0, 138) : QColor(255, 255, 255, 179);
    const QColor chip = palette.isWhite ? QColor(0, 0, 0, 0x12) : QColor(255, 255, 255, 0x19);
    for (QWidget *w : {m_back, m_power, m_home, m_backKey, m_previous, m_playPause, m_next, m_exit}) {
        auto *b = static_cast<RemoteButton *>(w);
        // The comparison is what ends the cycle: an unconditional update() here could keep asking
        // for new frames. A fresh button has an invalid tint, so its first pass does set the
        // colour.
        if (b->tint != ink) {
            b->tint = ink;
            b->update();
        }
    }
    // Set without an update() of their own. The chip colour changes exactly when the ink does, and
    // the loop above has then already asked for the repaint.
    static_cast<RemoteButton *>(m_power)->fill = chip;
    static_cast<RemoteButton *>(m_playPause)->fill = chip;
    static_cast<RemoteButton *>(m_exit)->fill = chip;
    const QString inkCss = css(ink);
    // Setting a style sheet restyles and repaints the label even when the text is equal, so it is
    // done just on a real change.
    if (m_status->styleSheet() != inkCss)
        m_status->setStyleSheet(inkCss);
    if (m_artist->styleSheet() != css(secondary))
        m_artist->setStyleSheet(css(secondary));
    m_title->setColor(ink);
}

// ---- Status, volume and song.

void FullscreenPlayerScreen::_updateStatus()
{
    auto *dot = static_cast<Dot *>(m_dot);
    // The dot keeps the link state as of the last update. statusConnected() reads it from there,
    // so it reports what the page shows and does not ask the provider again.
    dot->connected = linkUsable();
    dot->update();
    // The transport follows the connection too (a track shown but no link still dims nothing).
    _buildSongInfo();
}

bool FullscreenPlayerScreen::statusConnected() const
{
    return static_cast<Dot *>(m_dot)->connected;
}

// Rebuilds the complete style from the current settings and theme. It runs on each change of the
// device settings or slider settings and each time the page is shown.
void FullscreenPlayerScreen::_buildVolumeSlider()
{
    const PlayerVolumeFigures figures = PlayerVolumeFigures::from(m_p.settings);
    const bool raw = figures.rawScale;
    const double lowest = figures.lowest;
    const double highest = figures.highest;
    const bool white = whiteTheme();
    HorizontalVolumeControl::Style s;
    s.minValue = lowest;
    s.maxValue = highest;
    s.scaleMaxValue = raw ? 64 : 0;
    s.leading = AppAssets::pixmap(QStringLiteral("assets/images/icon_volume_simple.png"), QSize(20, 20), devicePixelRatioF(),
                                  white ? QColor(Qt::black) : QColor(Qt::white));
    s.leadingSize = QSize(24, 20); // the icon shifted 4 to the right
    if (!s.leading.isNull()) {
        // The canvas is sized in device pixels: at a ratio of 2 it has 48 by 40. With the ratio
        // set on it, the painter still counts in logical units, so the offset of 4 becomes 8
        // device pixels.
        QPixmap shifted(QSize(24, 20) * devicePixelRatioF());
        shifted.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap has undefined contents, so it is cleared before the icon is drawn into it.
        shifted.fill(Qt::transparent);
        QPainter p(&shifted);
        p.drawPixmap(QPointF(4, 0), s.leading);
        // The painter is closed first, so the picture is finished before it is copied into the
        // style.
        p.end();
        s.leading = shifted;
    }
    s.leadingGap = 8;
    s.labelFont = font();
    s.labelFont.setPixelSize(14);
    s.labelColor = white ? QColor(Qt::black) : QColor(Qt::white);
    s.labelWidth = 50;
    s.labelGap = 8;
    s.trackHeight = 2;
    s.pressedTrackHeight = 8;
    s.height = 28;
    s.thumbRadius = 7;
    s.activeColor = kSliderBlue;
    s.thumbColor = kSliderBlue;
    s.inactiveColor = white ? QColor(0, 0, 0, 0x33) : QColor::fromRgba(0xFF3A3A3A);
    QColor preview = kSliderBlue;
    preview.setAlphaF(0.3);
    s.previewColor = preview;
    m_volume->setStyle(s);
    m_volume->setValue(figures.value);
    // Until the device's volume is known the slider cannot be used, so no drag can start from a
    // made-up value.
    m_volume->setEnabled(figures.known);
    // Without slider settings the gradual ramp is on.
    m_volume->setGradualRampEnabled(!m_p.slider || m_p.slider->enableGradualVolumeSliding());
}

// Asked by the volume control before a change. It returns true when there is no refusal text;
// otherwise it shows the reason, at most once per press, and returns false. Missing settings
// refuse without a message.
bool FullscreenPlayerScreen::_canAdjustVolumeWithToast()
{
    if (!m_p.settings)
        return false;
    const S &s = S::of(this);
    const std::optional<QString> refusal = volumeRefusalText(m_p.settings->checkCanAdjustVolumeSync(), s.dataNotReady(), s.volumeAdjustNotAllowed());
    if (!refusal)
        return true;
    if (_volumeToastShown)
        return false;
    // Set before the message is shown and cleared by onPressStart, so further moves of the same
    // drag are refused silently.
    _volumeToastShown = true;
    _showErrorMessage(*refusal);
    return false;
}

// Works out title, artist and playback buttons from the provider. It also runs with no provider,
// in which case nothing counts as playing.
void FullscreenPlayerScreen::_buildSongInfo()
{
    const S &s = S::of(this);
    const MusicProvider *music = m_p.music;
    const std::optional<MusicModel> song = music ? music->currentMusic() : std::nullopt;
    const ThirdPartyMusicInfo *info = music ? music->thirdPartyMusicInfo().get() : nullptr;
    QString title;
    QString artist;
    bool shown = false;
    // The current song wins if it has a title; otherwise the third-party info is tried. The artist
    // is chosen separately further down, so a song without a title can still supply the artist
    // next to a title taken from the info.
    if (song && !song->displayTitle().isEmpty()) {
        title = song->displayTitle();
        shown = true;
    } else if (info) {
        // An info without a title still counts as playing and gets the unknown-song text.
        const QString t = info->title.value_or(QString()).isEmpty() ? unknownSong() : *info->title;
        // An info whose title is the "no music" placeholder itself is not a track, so it must not
        // enable the playback buttons.
        if (!t.isEmpty() && t != s.noMusicPlaying()) {
            title = t;
            shown = true;
        }
    }
    if (!shown)
        title = s.noMusicPlaying();
    // A known song settles the artist line: if its artist is blank, the unknown-artist text is
    // used and the info is not consulted. With no song, the order is the info's artist, its album
    // artist, then the hyphens.
    if (song) {
        const QString a = song->artist().value_or(QString()).trimmed();
        artist = a.isEmpty() ? QStringLiteral("未知艺术家") : a;
    } else if (info && !info->artist.value_or(QString()).isEmpty()) {
        artist = *info->artist;
    } else if (info && !info->albumArtist.value_or(QString()).isEmpty()) {
        artist = *info->albumArtist;
    } else {
        artist = s.threeHyphens();
    }
    // The placeholders are the app's own texts; a song's own names are shown as they are.
    const QString shownTitle = title == unknownSong() ? localizeHardcodedUiText(title) : title;
    // The song info is rebuilt on many signals; an unchanged title is not set again, which leaves
    // the scrolling label undisturbed.
    if (m_title->text() != shownTitle)
        m_title->setText(shownTitle);
    m_artist->setText(artist == QStringLiteral("未知艺术家") ? localizeHardcodedUiText(artist) : artist);
    for (QWidget *b : {m_previous, m_playPause, m_next}) {
        // The playback buttons depend on whether a track is shown and not on the link. A click
        // without a link is answered with a message by skip() or playPause().
        b->setEnabled(shown);
        b->setCursor(shown ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    auto *play = static_cast<RemoteButton *>(m_playPause);
    const bool playing = music && music->isPlaying();
    play->asset = playing ? QStringLiteral("assets/images/icon_telecontrol_pause.png")
                          : QStringLiteral("assets/images/icon_telecontrol_play.png");
    play->update();
}

QString FullscreenPlayerScreen::artistText() const
{
    return m_artist->text();
}

bool FullscreenPlayerScreen::transportEnabled() const
{
    // Play/pause stands for all three playback buttons, since _buildSongInfo switches them
    // together.
    return m_playPause->isEnabled();
}

QWidget *FullscreenPlayerScreen::button(const QString &key) const
{
    // The key is the object name given when the widget was created; the result is null if there is
    // no such widget.
    return findChild<QWidget *>(key);
}

// ---- Messages.

void FullscreenPlayerScreen::_showErrorMessage(const QString &text)
{
    showMessage(text, kErrorRed);
}

void FullscreenPlayerScreen::showMessage(const QString &text, const QColor &background)
{
    // Keeps the localized text and the colour of the latest message, while the bar below receives
    // the text as it was passed in.
    m_lastMessage = localizeHardcodedUiText(text);
    m_lastMessageColor = background;
    showPlayerMessageBar(this, columnRect(), text, background, QStringLiteral("remote-message-bar"));
}

// ---- Keys and buttons.

void FullscreenPlayerScreen::_handleDirectionPress(const QString &direction)
{
    runDetached(sendKey(direction, directionKey), QStringLiteral("remote direction key"));
}

void FullscreenPlayerScreen::_handleLeftSideButtonPress()
{
    runDetached(sendKey(QString(), homeKey), QStringLiteral("remote home key"));
}

void FullscreenPlayerScreen::_handleRightSideButtonPress()
{
    runDetached(sendKey(QString(), backKey), QStringLiteral("remote back key"));
}

// The direction is taken by value on purpose: the coroutine goes on after its caller has returned,
// and a reference to the caller's string could then dangle.
QCoro::Task<> FullscreenPlayerScreen::sendKey(QString direction, int kind)
{
    // The page may be closed while the command is waiting. This pointer becomes null then, and it
    // is checked before the page is touched again.
    QPointer<FullscreenPlayerScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!linkUsable()) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        // Emitted on each way out on which the page still exists, failures included, so a listener
        // is not left waiting.
        Q_EMIT commandFinished();
        co_return;
    }
    bool ok = false;
    QString failure;
    try {
        // The chain runs just the branch it selects, so exactly one command is started. Home and
        // back are tested first; a text that is none of the four directions, such as "ok", ends at
        // the OK command.
        QCoro::Task<bool> task = kind == homeKey                          ? connection->remoteCommands().sendHomeKeyViaWebSocket()
                                 : kind == backKey                        ? connection->remoteCommands().sendBackKeyViaWebSocket()
                                 : direction == QLatin1String("up")       ? connection->remoteCommands().sendUpKeyViaWebSocket()
                                 : direction == QLatin1String("down")     ? connection->remoteCommands().sendDownKeyViaWebSocket()
                                 : direction == QLatin1String("left")     ? connection->remoteCommands().sendLeftKeyViaWebSocket()
                                 : direction == QLatin1String("right")    ? connection->remoteCommands().sendRightKeyViaWebSocket()
                                                                          : connection->remoteCommands().sendOkKeyViaWebSocket();
        ok = co_await std::move(task);
    } catch (const std::exception &error) {
        // The text is stored and shown further down, after the check that the page still exists.
        failure = errorText(error);
    }
    if (!self)
        co_return;
    const S &s = S::of(this);
    // An exception shows its own text, while a plain false shows which kind of key failed. If an
    // exception has an empty text, ok is still false and the second message appears.
    if (!failure.isEmpty())
        _showErrorMessage(s.webSocketOperationFailed(failure));
    else if (!ok)
        _showErrorMessage(kind == homeKey   ? s.sendHomeCommandFailed()
                          : kind == backKey ? s.sendBackCommandFailed()
                                            : s.sendDirectionCommandFailed(direction));
    Q_EMIT commandFinished();
}

// Skips to the next or previous track. The shown song is not changed here; it follows when the
// music provider reports a change.
QCoro::Task<> FullscreenPlayerScreen::skip(bool next)
{
    QPointer<FullscreenPlayerScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!linkUsable() || !m_p.music) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    // Read before the wait, while the music provider is known to exist; it is not used again
    // afterwards.
    const QString source = m_p.music->controlMetadataKeySource();
    bool ok = false;
    bool raised = false;
    try {
        QCoro::Task<bool> task = next ? connection->playbackCommands().nextTrack(source) : connection->playbackCommands().previousTrack(source);
        ok = co_await std::move(task);
    } catch (const std::exception &error) {
        // Tells an exception apart from a command that returned false, because the two get
        // different messages. The log line does not touch the page, so it can come before the
        // check below.
        raised = true;
        LogUtils::w(QStringLiteral("[FullscreenPlayer] 切换失败: ") + errorText(error));
    }
    if (!self)
        co_return;
    if (raised)
        _showErrorMessage(S::of(this).operationFailedRetry());
    else if (!ok)
        _showErrorMessage(S::of(this).switchFailedCheckConnection());
    Q_EMIT commandFinished();
}

void FullscreenPlayerScreen::_handlePlayPausePress()
{
    runDetached(playPause(), QStringLiteral("remote play/pause"));
}

// Toggles between play and pause: it checks whether the command is allowed, switches the local
// state in advance, sends the command and then confirms or takes back the switch.
QCoro::Task<> FullscreenPlayerScreen::playPause()
{
    QPointer<FullscreenPlayerScreen> self(this);
    QPointer<MusicProvider> music = m_p.music;
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    if (!linkUsable() || !music) {
        _showErrorMessage(S::of(this).deviceNotConnectedPleaseConnect());
        Q_EMIT commandFinished();
        co_return;
    }
    const QString package = music->controlMetadataKeySource();
    // The state before the press is remembered and decides everything that follows, including the
    // way back. Asking the provider again after the switch below would give the opposite answer.
    const bool wasPlaying = music->isPlaying();
    const ThirdPartyMusicInfo *info = music->thirdPartyMusicInfo().get();
    // Either sign is enough: the flag in the info or the package id, compared trimmed and in lower
    // case. The result is stored before the first wait, so info is not needed after it.
    const bool kugou = (info && info->isKugouHifi())
                       || package.trimmed().toLower() == QLatin1String(ThirdPartyMusicInfo::kKugouHifiAppId);
    // Concerns starting and not pausing: a source that needs a concrete song path cannot be
    // started without one. It returns before the local state is switched, so there is nothing to
    // undo.
    if (!wasPlaying && music->requiresConcreteControlSongPath() && !music->hasRequiredControlSongPath()) {
        LogUtils::d(QStringLiteral("[FullscreenPlayer] 酷狗 HiFi 播放目标缺失，已拦截空播放指令 (metadataKeySource=") + package
                    + QStringLiteral(")"));
        _showErrorMessage(S::of(this).neteaseSongIdMissingCannotPlay());
        Q_EMIT commandFinished();
        co_return;
    }
    // A pause can be blocked by the rules of the source. The press is then ignored without a
    // message and the playing state stays as it is.
    if (wasPlaying && music->streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId).blocksPauseCommand(package)) {
        LogUtils::d(QStringLiteral("[FullscreenPlayer] 酷狗 HiFi 首播等待确认中，忽略暂停指令"));
        Q_EMIT commandFinished();
        co_return;
    }
    // Switched before the device has answered; the failure branch below sets the old state again.
    music->setPlayingState(!wasPlaying);
    bool ok = false;
    bool raised = false;
    try {
        if (wasPlaying) {
            QCoro::Task<bool> task = connection->playbackCommands().pauseMusic(package, music->controlSongName(), music->controlSongPath());
            ok = co_await std::move(task);
        } else {
            MdnsDeviceProvider::PlayOptions options;
            options.allowKugouResumeWithoutSongPath = kugou;
            QCoro::Task<bool> task = connection->playbackCommands().playMusic(std::nullopt, std::nullopt, std::nullopt, options);
            ok = co_await std::move(task);
        }
    } catch (const std::exception &error) {
        raised = true;
        LogUtils::w(QStringLiteral("[FullscreenPlayer] 播放/暂停失败: ") + errorText(error));
    }
    // Both are used below and either may have been destroyed during the wait.
    if (!self || !music)
        co_return;
    if (ok) {
        // Done when starting and not when pausing, and before the state is confirmed.
        if (!wasPlaying)
            music->prepareForPlaybackCommand();
        // Set a second time because other code may have changed the state while the command was
        // waiting.
        music->setPlayingState(!wasPlaying);
        LogUtils::d(wasPlaying ? QStringLiteral("[FullscreenPlayer] 播放状态已更新: 暂停")
                               : QStringLiteral("[FullscreenPlayer] 播放状态已更新: 播放"));
    } else {
        // Returns to the remembered state and does not flip the present one, which may have
        // changed in the meantime.
        music->setPlayingState(wasPlaying);
        _showErrorMessage(raised ? S::of(this).operationFailedRetry() : S::of(this).operationFailedCheckConnection());
    }
    Q_EMIT commandFinished();
}

// Reads the track the device is playing and brings the music provider up to date. It runs in the
// background at start-up, so failures are logged and not shown.
QCoro::Task<> FullscreenPlayerScreen::_refreshCurrentPlayingViaHttp()
{
    QPointer<FullscreenPlayerScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    QPointer<MusicProvider> music = m_p.music;
    if (!linkUsable() || !music)
        co_return;
    try {
        QCoro::Task<std::optional<CurrentPlaylistItem>> task = connection->playbackCommands().getCurrentPlayingMusic();
        const std::optional<CurrentPlaylistItem> item = co_await std::move(task);
        // No answer from the device leaves the shown song as it is.
        if (!self || !music || !item)
            co_return;
        const MusicModel fetched = item->toMusicModel();
        // An entry with neither title nor path does not identify a track and must not replace the
        // current one. Either of the two is enough to go on.
        if (fetched.displayTitle().trimmed().isEmpty() && fetched.path().trimmed().isEmpty())
            co_return;
        const std::optional<MusicModel> current = music->currentMusic();
        // Path and title must both match for the track to count as the same, and then just its
        // audio details are refreshed. With the same path but another title, the fetched track is
        // adopted as a new one.
        if (current && current->path() == fetched.path() && current->displayTitle() == fetched.displayTitle())
            music->updateCurrentMusicAudioMetadata(fetched);
        else
            music->adoptLocalMusicFromThirdParty(fetched);
        LogUtils::d(QStringLiteral("[FullscreenPlayer] HTTP刷新当前播放成功: ") + fetched.displayTitle());
    } catch (const std::exception &error) {
        LogUtils::w(QStringLiteral("[FullscreenPlayer] HTTP刷新当前播放失败: ") + errorText(error));
    }
}

// ---- Power.

void FullscreenPlayerScreen::_handlePowerButtonPress()
{
    // With a link the user is asked to confirm standby; without one the sheet offers to reconnect.
    if (linkUsable())
        _showPowerDialog();
    else
        _showDisconnectedDialog();
}

namespace {

// The content of the remote's two sheets: a column of texts and buttons on the pop-up colour.
QWidget *sheetColumn(QVBoxLayout **layoutOut)
{
    // Hands back two things: the panel as the result, and its layout through layoutOut so the
    // caller can go on adding rows. The panel owns the layout.
    auto *panel = new QWidget;
    panel->setMaximumWidth(560);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 4, 24, 28);
    column->setSpacing(0);
    *layoutOut = column;
    return panel;
}

// The sheet's centred title and the centred text under it, in the ink and secondary ink of the theme.
void addSheetTexts(QVBoxLayout *column, QWidget *panel, bool white, const QString &title, const QString &text, bool wrapTitle,
                   const QString &textCssTail = QString())
{
    QLabel *heading = textLabel(title, 18, panel, QFont::Medium);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(wrapTitle);
    heading->setStyleSheet(css(white ? QColor(Qt::black) : QColor(Qt::white)));
    QLabel *body = textLabel(text, 14, panel);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    // The tail is appended after the colour, so it must itself be valid style sheet text; empty,
    // it adds nothing.
    body->setStyleSheet(css(white ? QColor(0, 0, 0, 138) : QColor(255, 255, 255, 179)) + textCssTail);
    column->addSpacing(8);
    column->addWidget(heading);
    column->addSpacing(12);
    column->addWidget(body);
}

QAbstractButton *sheetButton(const QString &key, const QString &text, bool filled, bool white, QWidget *parent)
{
    auto *b = new RemoteButton(parent);
    b->setObjectName(key);
    b->setFixedHeight(48);
    // Half of the fixed height of 48, which gives fully rounded ends. The width is left to the
    // layout.
    b->radius = 24;
    b->label = text;
    b->setAccessibleName(text);
    QFont f = pixelFont(b->font(), 16, QFont::Medium);
    b->labelFont = f;
    // For a filled button the accent colours win over the tint set below, which therefore matters
    // for the other kind.
    b->accent = filled;
    b->tint = white ? QColor(Qt::black) : QColor(Qt::white);
    if (!filled) {
        // Outlined in grey.
        b->setStyleSheet(QString());
        b->fill = QColor(128, 128, 128, 40);
    }
    return b;
}

} // namespace

void FullscreenPlayerScreen::_showPowerDialog()
{
    // The sheet's callbacks can run after the page is gone, so they hold a guarded pointer and
    // test it before use.
    QPointer<FullscreenPlayerScreen> self(this);
    // The sheet's text colours are chosen when it opens and do not follow a later theme change,
    // unlike the accent of the confirm button.
    const bool white = whiteTheme();
    showAppBottomSheet(this, [self, white]() -> QWidget * {
        QVBoxLayout *column = nullptr;
        QWidget *panel = sheetColumn(&column);
        panel->setObjectName(QStringLiteral("remote-standby-sheet"));
        const S &s = S::of(panel);
        addSheetTexts(column, panel, white, s.sleep(), s.confirmShutdownDevice(), false);
        column->addSpacing(24);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        QAbstractButton *cancel = sheetButton(QStringLiteral("remote-standby-cancel"), s.cancel(), false, white, panel);
        QAbstractButton *confirm = sheetButton(QStringLiteral("remote-standby-confirm"), s.confirm(), true, white, panel);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
        // With panel as context object, the connection ends together with the panel that the
        // callback uses.
        QObject::connect(cancel, &QAbstractButton::clicked, panel, [panel] {
            if (Navigator *owner = Navigator::of(panel))
                owner->maybePop();
        });
        // The sheet is asked to close before the command starts, so the result message appears on
        // the page and not behind the sheet.
        QObject::connect(confirm, &QAbstractButton::clicked, panel, [panel, self] {
            if (Navigator *owner = Navigator::of(panel))
                owner->maybePop();
            if (self)
                runDetached(self->_confirmShutdown(), QStringLiteral("remote standby"));
        });
        return panel;
    }, true, RouteSettings{QStringLiteral("/remote_standby"), {}});
}

QCoro::Task<> FullscreenPlayerScreen::_confirmShutdown()
{
    QPointer<FullscreenPlayerScreen> self(this);
    QPointer<MdnsDeviceProvider> connection = m_p.connection;
    QPointer<DeviceProvider> legacy = m_p.legacy;
    // Stays false when there is no connection provider, which leads to the failure message below.
    bool ok = false;
    if (connection) {
        QCoro::Task<bool> task = connection->power().shutdownDeviceViaWebSocket(connection->currentDevice());
        ok = co_await std::move(task);
    }
    if (!self)
        co_return;
    if (ok) {
        // The second device provider is disconnected just after the command has succeeded; a
        // failed shutdown leaves it as it was.
        if (legacy)
            legacy->disconnectDevice();
        showMessage(S::of(this).toastShutdownCommandSent(), ThemePalette::of(this).card);
    } else {
        _showErrorMessage(S::of(this).toastShutdownCommandFailed());
    }
    // Brings the dot and the playback buttons in line with the link, which the shutdown may have
    // ended.
    _updateStatus();
    Q_EMIT commandFinished();
}

void FullscreenPlayerScreen::_showDisconnectedDialog()
{
    QPointer<FullscreenPlayerScreen> self(this);
    const bool white = whiteTheme();
    showAppBottomSheet(this, [self, white]() -> QWidget * {
        QVBoxLayout *column = nullptr;
        QWidget *panel = sheetColumn(&column);
        panel->setObjectName(QStringLiteral("remote-disconnected-sheet"));
        const S &s = S::of(panel);
        addSheetTexts(column, panel, white, s.deviceShutdownOrDisconnected(), s.deviceShutdownHint(), true, QStringLiteral(" line-height: 140%;"));
        auto *picture = new QLabel(panel);
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(AppAssets::pixmap(QStringLiteral("assets/images/icon_disconnect.png"), QSize(287, 200),
                                             panel->devicePixelRatioF()));
        QAbstractButton *reconnect = sheetButton(QStringLiteral("remote-reconnect"), s.reconnect(), true, white, panel);
        column->addSpacing(16);
        column->addWidget(picture);
        column->addSpacing(16);
        column->addWidget(reconnect);
        QObject::connect(reconnect, &QAbstractButton::clicked, panel, [panel, self] {
            if (Navigator *owner = Navigator::of(panel))
                owner->maybePop();
            if (self)
                self->_reconnect();
        });
        return panel;
    }, true, RouteSettings{QStringLiteral("/remote_disconnected"), {}});
}

// Replaces the whole stack of the root navigator with a new main view opened on its device tab.
// Without a root navigator nothing happens.
void FullscreenPlayerScreen::_reconnect()
{
    Navigator *root = Navigator::rootOf(this);
    if (!root)
        return;
    // This copy is made before the push, so it lists the old routes and not the new one. Pushing
    // first also means the navigator is not empty while the old ones are removed.
    const QList<Route *> below = root->routes();
    root->push(MainTabView::createRoute(MainTabView::device));
    // This page may belong to one of the removed routes, so nothing after the loop should use its
    // members.
    for (Route *old : below)
        root->removeRoute(old);
}

void FullscreenPlayerScreen::_closePage()
{
    // Shared by the back arrow, the exit button and the Escape key. Outside a navigator it does
    // nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void FullscreenPlayerScreen::keyPressEvent(QKeyEvent *event)
{
    // Repeats from a held key are swallowed, so holding Enter sends one OK and not a stream of
    // them.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The arrows are accepted here so that no parent widget acts on the press; keyReleaseEvent
        // sends the command.
        event->accept(); // sent on release
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: _handleDirectionPress(QStringLiteral("ok")); return;
    case Qt::Key_Backspace: _handleRightSideButtonPress(); return;
    case Qt::Key_Home: _handleLeftSideButtonPress(); return;
    case Qt::Key_Space:
        // The key does not go through the button, so its disabled state has to be respected here
        // by hand.
        if (transportEnabled())
            _handlePlayPausePress();
        return;
    case Qt::Key_Escape: _closePage(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void FullscreenPlayerScreen::keyReleaseEvent(QKeyEvent *event)
{
    // A held key can also deliver releases marked as repeats. Without this check a held arrow
    // would send its direction again and again instead of once when it is let go.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    // The names must be the ones sendKey compares with; a misspelt one would be sent as OK.
    case Qt::Key_Up: _handleDirectionPress(QStringLiteral("up")); return;
    case Qt::Key_Down: _handleDirectionPress(QStringLiteral("down")); return;
    case Qt::Key_Left: _handleDirectionPress(QStringLiteral("left")); return;
    case Qt::Key_Right: _handleDirectionPress(QStringLiteral("right")); return;
    default: QWidget::keyReleaseEvent(event);
    }
}
