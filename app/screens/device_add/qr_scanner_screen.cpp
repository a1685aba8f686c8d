/*
 * Runs the scanner page from the camera permission to the connected device. The first show starts
 * the permission check, which starts the camera, offers the system settings or closes the page. A
 * code that is read stops the camera and opens the device dialog, whose connect button starts an
 * attempt with its own connecting dialog; success replaces the routes with the main view, failure
 * opens the diagnostic sheet. The flags for processing, connecting, requesting and awaiting
 * settings decide which events may restart the camera, and _rebuild copies the state into the
 * widgets. Coroutines can outlive the page, so they check a guarded pointer after each wait.
 */
#include "screens/device_add/qr_scanner_screen.h"
#include "kit/widgets/common/focus_frame.h"
#include "screens/device_add/device_add_hover_button.h"
#include "screens/device_add/device_add_app_bar.h"

#include "core/platform/lifecycle_source.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "data/services/websocket_service.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "screens/device_add/connection_diagnostic_bottom_sheet.h"
#include "screens/device_add/device_list_screen.h"
#include "screens/device_add/qr_camera_scanner.h"
#include "screens/device_add/qr_pairing_code.h"
#include "screens/root/connecting_dialog.h"
#include "screens/shell/main_tab_view.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/connection_diagnostic_utils.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace {

// Each screen copies these values in its constructor, so a change reaches only the screens built
// after it.
QrScannerScreen::Timings &defaultTimings()
{
    static QrScannerScreen::Timings timings;
    return timings;
}

// The switch has no default, and a value outside the enum gives an empty string. That can occur
// because _requestPermission casts a plain integer to the enum.
QString statusName(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::Granted:
        return QStringLiteral("PermissionStatus.granted");
    case PermissionStatus::Denied:
        return QStringLiteral("PermissionStatus.denied");
    case PermissionStatus::PermanentlyDenied:
        return QStringLiteral("PermissionStatus.permanentlyDenied");
    case PermissionStatus::Restricted:
        return QStringLiteral("PermissionStatus.restricted");
    }
    return QString();
}

// In these two states the page does not send a request; it goes straight to the dialog that leads
// to the system settings.
bool offersSettings(PermissionStatus status)
{
    return status == PermissionStatus::PermanentlyDenied || status == PermissionStatus::Restricted;
}

// A camera outline, for the purpose notice and the permanent-denial dialog.
void drawCamera(QPainter &p, const QRectF &r, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the icon but never gets thinner than 1.5: a width of 28 gives 2, and any
    // width below 21 gives 1.5.
    p.setPen(QPen(colour, qMax(1.5, r.width() / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The sizes are shares of r, so one drawing serves both the 28 pixel notice icon and the 26
    // pixel dialog icon. The hump drawn below rises 0.12 of the height above the body, which
    // therefore starts at 0.3 to leave it room.
    const QRectF body(r.left() + r.width() * 0.06, r.top() + r.height() * 0.3, r.width() * 0.88, r.height() * 0.56);
    QPainterPath path;
    path.moveTo(body.left(), body.top() + 3);
    path.lineTo(body.left() + body.width() * 0.28, body.top() + 3);
    path.lineTo(body.left() + body.width() * 0.36, body.top() - r.height() * 0.12);
    path.lineTo(body.left() + body.width() * 0.64, body.top() - r.height() * 0.12);
    path.lineTo(body.left() + body.width() * 0.72, body.top() + 3);
    path.lineTo(body.right(), body.top() + 3);
    path.lineTo(body.right(), body.bottom());
    path.lineTo(body.left(), body.bottom());
    path.closeSubpath();
    p.drawPath(path);
    const qreal lens = body.height() * 0.62;
    p.drawEllipse(QPointF(body.center().x(), body.center().y() + 1.5), lens / 2, lens / 2);
    p.restore();
}

// The dialogs' Cancel and go-on buttons at the card's foot: side by side, of one width.
std::pair<AppButton *, AppButton *> addDialogButtons(QVBoxLayout *column, QWidget *card, const QString &cancel,
                                                     const QString &cancelName, const QString &confirm, const QString &confirmName)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *no = wideButton(cancel, AppButton::Kind::secondary, card, cancelName);
    auto *yes = wideButton(confirm, AppButton::Kind::primary, card, confirmName);
    // The equal stretch is what gives both buttons one width, whatever the length of their labels.
    for (AppButton *b : {no, yes})
        row->addWidget(b, 1);
    column->addLayout(row);
    return {no, yes};
}

} // namespace

namespace qrscanner {

// A round button of the scanner's bar, drawn in white over the camera: the back chevron or the
// torch (filled while it is on).
class BarButton : public DeviceAddHoverButton {
public:
    enum class Icon { back, torch };
    BarButton(Icon icon, const QString &name, QWidget *parent)
        : DeviceAddHoverButton(parent)
        , m_icon(icon)
    {
        setAccessibleName(name);
        setToolTip(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(40, 40);
    }
    void setLit(bool lit)
    {
        m_lit = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The disc is stronger while pressed (alpha 60) than while only hovered (alpha 36).
        if (underMouse() || isDown()) {
            FocusFrame::paintDisc(p, this, QColor(255, 255, 255, isDown() ? 60 : 36));
        }
        const QColor ink = isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 110);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF c = QRectF(rect()).center();
        if (m_icon == Icon::back) {
            // In right-to-left layouts the sign flips the x offsets, so the chevron points right,
            // which is "back" there.
            const qreal dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
            QPainterPath chevron;
            chevron.moveTo(c.x() + 4 * dir, c.y() - 8);
            chevron.lineTo(c.x() - 4 * dir, c.y());
            chevron.lineTo(c.x() + 4 * dir, c.y() + 8);
            p.drawPath(chevron);
            return;
        }
        QPainterPath bolt;
        // Each point has its opposite through the centre, such as (2, -10) and (-2, 10), so the 12
        // by 20 bolt sits exactly in the middle of the button.
        bolt.moveTo(c.x() + 2, c.y() - 10);
        bolt.lineTo(c.x() - 6, c.y() + 1);
        bolt.lineTo(c.x() - 0.5, c.y() + 1);
        bolt.lineTo(c.x() - 2, c.y() + 10);
        bolt.lineTo(c.x() + 6, c.y() - 1);
        bolt.lineTo(c.x() + 0.5, c.y() - 1);
        bolt.closeSubpath();
        if (m_lit)
            p.setBrush(ink);
        p.drawPath(bolt);
    }

private:
    Icon m_icon;
    bool m_lit = false;
};

// The camera area: the latest picture filling it, the dimmed overlay with the scan window cut out
// of the second dimming, the window's frame and corner marks, and the hint below it.
class CameraView : public QWidget {
public:
    explicit CameraView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("qrCameraArea"));
        // With this attribute Qt does not clear the background before painting, so paintEvent has
        // to cover the whole area itself; its first step, the black fill, does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_spinner = new GifLoadingWidget(40, QColor(Qt::white), 800, this);
        m_spinner->setObjectName(QStringLiteral("qrCameraSpinner"));
        m_spinner->hide();
    }

    void setFrame(const QImage &frame)
    {
        m_frame = frame;
        update();
    }
    QSize frameSize() const { return m_frame.size(); }
    // Takes the two facts that decide what the area shows. While checking, the spinner turns on
    // black; after that the picture and the overlay appear only if the permission is granted.
    void setMode(bool checking, bool granted)
    {
        m_checking = checking;
        m_granted = granted;
        m_spinner->setVisible(checking);
        update();
    }
    void setHint(const QString &hint)
    {
        m_hint = hint;
        update();
    }
    bool showsPicture() const { return !m_checking && m_granted; }

    // The window keeps its fixed side at any widget size. In an area smaller than that side, left
    // and top become negative, and windowFraction later cuts off what lies outside the picture.
    QRect scanWindow() const
    {
        const int side = QrScannerScreen::kScanWindow;
        return QRect((width() - side) / 2, (height() - side) / 2, side, side);
    }
    // Where the picture is drawn: scaled to cover the area, centred.
    QRectF pictureRect() const
    {
        if (m_frame.isNull())
            return QRectF(rect());
        // The larger ratio makes the picture cover the area. For an area of 800x600 and a picture
        // of 1280x720 the ratios are 0.625 and 0.833, so it is drawn about 1067x600 and some 133
        // pixels are cut off on each side.
        const qreal scale = qMax(width() / qreal(m_frame.width()), height() / qreal(m_frame.height()));
        const QSizeF drawn(m_frame.width() * scale, m_frame.height() * scale);
        return QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    }
    // The scan window as a fraction of the picture.
    QRectF windowFraction(const QSize &frameSize) const
    {
        // An empty fraction makes the decoder read the whole picture, which is the answer as long
        // as no picture size is known.
        if (frameSize.isEmpty() || width() <= 0 || height() <= 0)
            return QRectF();
        // Must use the same cover scaling as pictureRect, or the decoded part would differ from
        // the frame on screen. Example: area 800x600, picture 1280x720 and a window side of 240.
        // The picture is drawn from x = -133.3 and is 1066.7 wide, the window begins at x = 280,
        // so the fraction starts at 413.3 / 1066.7 = 0.3875 and is 0.225 wide.
        const qreal scale = qMax(width() / qreal(frameSize.width()), height() / qreal(frameSize.height()));
        const QSizeF drawn(frameSize.width() * scale, frameSize.height() * scale);
        const QPointF origin((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
        const QRectF w(scanWindow());
        const QRectF f((w.left() - origin.x()) / drawn.width(), (w.top() - origin.y()) / drawn.height(), w.width() / drawn.width(),
                       w.height() / drawn.height());
        return f.intersected(QRectF(0, 0, 1, 1));
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        // While the permission is being checked or is missing, the area stays black, with just the
        // spinner child on it when it is shown.
        if (!showsPicture())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_frame.isNull())
            p.drawImage(pictureRect(), m_frame);
        p.setRenderHint(QPainter::Antialiasing);
        // This colour is laid over everything once and then again outside the window. The picture
        // keeps about half its brightness inside the window and about a quarter outside.
        const QColor dim(0, 0, 0, 128);
        p.fillRect(rect(), dim);
        // The clipper: the whole area and the window, even-odd, so the window is left out.
        const QRectF window(scanWindow());
        QPainterPath outside;
        outside.setFillRule(Qt::OddEvenFill);
        outside.addRect(QRectF(rect()));
        outside.addRoundedRect(window, 12, 12);
        p.fillPath(outside, dim);
        p.setPen(QPen(QColor(255, 255, 255, 220), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is two pixels wide and centred on its path, so moving the path in by one keeps
        // the frame inside the window.
        p.drawRoundedRect(window.adjusted(1, 1, -1, -1), 12, 12);
        const QColor mark = ThemePalette::of(this).accent;
        const qreal len = 20, thick = 4;
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        const QRectF w = window;
        for (const QPointF &corner : {w.topLeft(), w.topRight(), w.bottomLeft(), w.bottomRight()}) {
            // The signs point from each corner into the window. At the top right corner sx is -1,
            // so the bar gets the width -20, and normalized() turns that into a proper rectangle
            // ending at the corner. The exact comparison works because the corners come from the
            // same rectangle.
            const qreal sx = corner.x() == w.left() ? 1 : -1;
            const qreal sy = corner.y() == w.top() ? 1 : -1;
            p.drawRect(QRectF(corner.x(), corner.y(), sx * len, sy * thick).normalized());
            p.drawRect(QRectF(corner.x(), corner.y(), sx * thick, sy * len).normalized());
        }
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(Qt::white);
        // The box ends 100 pixels above the bottom edge, and the text is aligned to the foot of
        // the box, so a second line pushes the first one up. In an area 700 high the box spans 560
        // to 600.
        const QRect hint(16, height() - 100 - 40, width() - 32, 40);
        p.drawText(hint, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, m_hint);
    }

private:
    QImage m_frame;
    QString m_hint;
    bool m_checking = true;
    bool m_granted = false;
    GifLoadingWidget *m_spinner;
};

// Why the camera is asked for, while the system prompt is up; touches pass through it.
class PurposeNotice : public QWidget {
public:
    PurposeNotice(const QString &title, const QString &text, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("qrPermissionPurposeNotice"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        m_icon = new QWidget(this);
        m_icon->setFixedSize(28, 28);
        // The icon is a plain widget without a class of its own; eventFilter paints it when its
        // paint event passes through here.
        m_icon->installEventFilter(this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto *t = new ThemedLabel(title, ThemedLabel::Role::title, this);
        t->setWordWrap(true);
        auto *d = new ThemedLabel(text, ThemedLabel::Role::secondary, this);
        d->setWordWrap(true);
        texts->addWidget(t);
        texts->addWidget(d);
        row->addLayout(texts, 1);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_icon && event->type() == QEvent::Paint) {
            QPainter p(m_icon);
            drawCamera(p, QRectF(m_icon->rect()), ThemePalette::of(this).accent);
            // Returning true ends the event, so the icon's own paint handling does not run
            // afterwards.
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.surface);
        p.drawRoundedRect(QRectF(rect()), palette.cardRadius, palette.cardRadius);
    }

private:
    QWidget *m_icon;
};

} // namespace qrscanner

using qrscanner::BarButton;
using qrscanner::CameraView;
using qrscanner::PurposeNotice;

// One connect attempt and its connecting dialog.
struct QrScannerScreen::Attempt {
    // Navigator and route can be destroyed while the attempt is waiting, so both are held as
    // guarded pointers and tested before use.
    QPointer<Navigator> navigator;
    QPointer<Route> dialog;
    // Owned here, while the connection options and _activeConnectionHandle hold only the raw
    // pointer. The coroutine's share in the attempt keeps the handle alive until connectToDevice
    // has returned.
    std::unique_ptr<HttpMainConnectionCancellationHandle> handle = std::make_unique<HttpMainConnectionCancellationHandle>();
    // Set once connectToDevice has ended; from then on a dismissed dialog no longer cancels
    // anything.
    bool attemptFinished = false;
    bool dialogDismissedByUser = false;
    bool scannerResumed = false;
    // Completed when the dialog's result has been handled, or by _runConnect when the dialog is
    // already gone. Waiting for it makes sure that dialogDismissedByUser is final before it is
    // read.
    RouteFuture dialogEnded;
};

void QrScannerScreen::setDefaultTimings(const Timings &timings)
{
    defaultTimings() = timings;
}

RouteFuture QrScannerScreen::open(QWidget *context)
{
    return pushDeviceAddPage(context, [] { return new QrScannerScreen; }, QString::fromLatin1(kRouteName));
}

void QrScannerScreen::registerWithDeviceList()
{
    DeviceListScreen::setQrScannerOpener([](QWidget *context) { return open(context); });
}

QrScannerScreen::QrScannerScreen(QWidget *parent)
    : DeviceAddPage(parent)
    , m_timings(defaultTimings())
{
    setObjectName(QStringLiteral("qrScannerScreen"));
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this->column());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new QWidget(this->column());
    m_bar->setObjectName(QStringLiteral("qrScannerBar"));
    m_bar->setFixedHeight(DeviceAddAppBar::kHeight);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(8, 0, 8, 0);
    auto *back = new BarButton(BarButton::Icon::back, QStringLiteral("Back"), m_bar);
    back->setObjectName(QStringLiteral("qrScannerBack"));
    connect(back, &QAbstractButton::clicked, this, &DeviceAddPage::requestBack);
    auto *title = new QLabel(s.scanDeviceQRCode(), m_bar);
    title->setObjectName(QStringLiteral("qrScannerTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = ThemePalette::of(this).titleFont();
    title->setFont(titleFont);
    // White on the camera's black in every theme.
    title->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: transparent; }"));
    m_torch = new BarButton(BarButton::Icon::torch, QStringLiteral("Flash"), m_bar);
    m_torch->setObjectName(QStringLiteral("qrScannerTorch"));
    connect(m_torch, &QAbstractButton::clicked, this, [this] {
        if (_scannerController)
            _scannerController->toggleTorch();
    });
    bar->addWidget(back);
    bar->addWidget(title, 1);
    bar->addWidget(m_torch);
    column->addWidget(m_bar);

    m_camera = new CameraView(this->column());
    m_camera->setHint(s.alignQRCodeToFrame());
    column->addWidget(m_camera, 1);

    // Deliberately in no layout: it floats over the camera area, and _layoutOverlay gives it its
    // size and place.
    m_notice = new PurposeNotice(s.cameraPermissionUsageTitle(), s.cameraPermissionUsageDescription(), this->column());
    m_notice->hide();

    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, this, [this] {
        // The request may have been answered before the delay ran out, so the notice appears only
        // while it is still open.
        if (!m_disposed && _isRequestingPermission) {
            _showPermissionPurposeNotice = true;
            _rebuild();
        }
    });

    // These two come last. _rebuild writes to the camera view, the notice and the torch button,
    // and enables the torch button only when the controller exists.
    _ensureController();
    _rebuild();
}

QrScannerScreen::~QrScannerScreen()
{
    // Set before anything else, because dismissing the routes below can run result handlers, and
    // those return at once when they see the flag.
    m_disposed = true;
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    // The local copy keeps the attempt alive even if m_attempt is reset while its dialog is being
    // dismissed. The result true tells the dialog's handler that this was not the user's
    // dismissal, so it neither cancels again nor resumes scanning.
    if (std::shared_ptr<Attempt> attempt = m_attempt) {
        attempt->handle->cancel(QStringLiteral("qr_scanner_disposed"));
        if (attempt->navigator && attempt->dialog)
            dismissRouteExactly(attempt->navigator, attempt->dialog, true);
    }
    // The device dialog sits on the root navigator and would otherwise stay open after the page is
    // gone.
    if (m_infoDialog)
        dismissRouteExactly(m_infoDialog->navigator(), m_infoDialog);
    if (_scannerController) {
        // stop() also reports a camera that was not running, which is an ordinary case here, so
        // the text is dropped.
        QString ignored;
        _scannerController->stop(&ignored);
    }
}

void QrScannerScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void QrScannerScreen::resizeEvent(QResizeEvent *event)
{
    DeviceAddPage::resizeEvent(event);
    _layoutOverlay();
}

void QrScannerScreen::showEvent(QShowEvent *event)
{
    DeviceAddPage::showEvent(event);
    _layoutOverlay();
    // Only the first show goes on. A later one would connect the lifecycle signal a second time
    // and ask for the permission again.
    if (m_started)
        return;
    m_started = true;
    m_lifecycle = AppScope::find<LifecycleSource>(this);
    if (m_lifecycle)
        connect(m_lifecycle, &LifecycleSource::stateChanged, this, &QrScannerScreen::_onLifecycle);
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (!m_disposed)
            runDetached(_checkCameraPermissionAndStartScan(), QStringLiteral("qr scanner permission"));
    });
}

// Places the notice centred below the bar. The width is the column's less 32, at most 560 and
// never negative: a column of 500 gives 468, one of 1000 gives 560. It has to be fixed before
// adjustSize, because the height of wrapped text depends on it.
void QrScannerScreen::_layoutOverlay()
{
    const QWidget *host = column();
    const int width = qMin(560, host->width() - 32);
    m_notice->setFixedWidth(qMax(0, width));
    m_notice->adjustSize();
    // QRect::bottom() is the last row inside the bar, so the 1 steps to its edge and the 12 is the
    // gap.
    m_notice->move((host->width() - m_notice->width()) / 2, m_bar->geometry().bottom() + 1 + 12);
    m_notice->raise();
}

// Copies the state fields into the existing widgets; it creates none. Code that changes the
// checking, permission or notice fields has to call it, or the screen keeps showing the old state.
void QrScannerScreen::_rebuild()
{
    if (m_disposed)
        return;
    m_camera->setMode(_isCheckingPermission, _cameraPermissionStatus == PermissionStatus::Granted);
    m_notice->setVisible(_showPermissionPurposeNotice);
    if (_showPermissionPurposeNotice)
        _layoutOverlay();
    m_torch->setEnabled(_scannerController != nullptr);
    m_torch->setLit(_scannerController && _scannerController->isTorchOn());
    Q_EMIT stateChanged();
}

// ---------------------------------------------------------------- camera

void QrScannerScreen::_ensureController()
{
    // One controller serves the page for its whole life; stopping only closes the camera, so later
    // calls find it here and must not connect the signals twice.
    if (_scannerController)
        return;
    _scannerController = new QrCameraScanner(this);
    connect(_scannerController, &QrCameraScanner::frameArrived, this, [this](const QImage &frame) {
        // A picture can still arrive after _stopScanning; dropping it leaves the last scanned
        // picture in the view.
        if (!m_scanning)
            return;
        // Runs before setFrame, while the view still holds the previous size, so a change can be
        // seen. The scanner reads its window after emitting this signal, so even the first picture
        // of a new size is decoded with the right window.
        if (frame.size() != m_camera->frameSize())
            _scannerController->setScanWindow(m_camera->windowFraction(frame.size()));
        m_camera->setFrame(frame);
    });
    connect(_scannerController, &QrCameraScanner::codesFound, this, [this](const QStringList &codes) {
        // A decode begun before the stop can finish after it. Its codes are dropped here, or a
        // second dialog could open.
        if (m_scanning)
            _foundBarcode(codes);
    });
    connect(_scannerController, &QrCameraScanner::torchChanged, this, &QrScannerScreen::_rebuild);
    connect(_scannerController, &QrCameraScanner::cameraError, this,
            [](const QString &message) { LogUtils::w(QStringLiteral("[QrScanner] camera error: ") + message); });
}

// Before the first picture the frame size is empty, which sets an empty window; the frameArrived
// handler then supplies the real one when that picture comes.
void QrScannerScreen::_updateScanWindow()
{
    if (_scannerController)
        _scannerController->setScanWindow(m_camera->windowFraction(m_camera->frameSize()));
}

void QrScannerScreen::_startScanning()
{
    if (m_disposed)
        return;
    _ensureController();
    // Set before the camera starts, so pictures delivered during start() are not thrown away.
    m_scanning = true;
    _updateScanWindow();
    QString error;
    if (!_scannerController->start(&error))
        LogUtils::w(QStringLiteral("启动扫码失败: ") + error);
    _rebuild();
}

void QrScannerScreen::_stopScanning()
{
    // Cleared first and regardless of the controller, so pictures and codes still on their way are
    // ignored from here on. On the denied paths the camera may never have run; stop() then returns
    // false and only a log line follows.
    m_scanning = false;
    if (!_scannerController)
        return;
    QString error;
    if (!_scannerController->stop(&error))
        LogUtils::w(QStringLiteral("停止扫码失败: ") + error);
}

void QrScannerScreen::_onLifecycle(AppLifecycleState state)
{
    if (m_disposed)
        return;
    if (state == AppLifecycleState::resumed) {
        // The coroutine that sent the request handles its answer. A resume that comes while the
        // prompt is open must not start the camera or a second check.
        if (_isRequestingPermission)
            return;
        // The user went to the settings, so the stored status may be out of date and is read again
        // before anything starts.
        if (_awaitingSettingsReturn) {
            runDetached(_refreshCameraPermissionAfterSettings(), QStringLiteral("qr scanner settings return"));
            return;
        }
        // While a code is being handled or a connection is running, the camera stays off; those
        // paths restart it themselves when they end without success.
        if (_cameraPermissionStatus == PermissionStatus::Granted && !_isProcessing && !_isConnecting)
            _startScanning();
        return;
    }
    // Other states, such as a mere loss of focus, leave the camera running.
    if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused)
        _stopScanning();
}

// ---------------------------------------------------------------- permission

QCoro::Task<PermissionStatus> QrScannerScreen::_requestPermission()
{
    // The system prompt may answer later; the answer is awaited like a route's result.
    RouteFuture answer;
    // The callback keeps its own handle on the future, so an answer that comes after this function
    // has returned to the event loop still reaches it. Only the first answer counts; completing
    // twice is prevented by the test.
    PlatformPlugins::permissions().requestAsync(Permission::Camera, [answer](PermissionStatus status) {
        if (!answer.isCompleted())
            answer.complete(int(status));
    });
    const QVariant status = co_await answer;
    co_return PermissionStatus(status.toInt());
}

// Ends in one of three ways: the camera starts, the page closes after a plain refusal, or the
// settings dialog opens. It is used for the first start and for each resume after a dialog, so a
// permission withdrawn in the meantime is noticed.
QCoro::Task<> QrScannerScreen::_checkCameraPermissionAndStartScan()
{
    if (m_disposed || _isRequestingPermission)
        co_return;
    // The page can be deleted while the prompt is open. After the wait this pointer has to be
    // tested before any member is touched, m_disposed included.
    QPointer<QrScannerScreen> self(this);
    _ensureController();
    _isCheckingPermission = true;
    _rebuild();

    PermissionsPlugin &permissions = PlatformPlugins::permissions();
    PermissionStatus status = permissions.status(Permission::Camera);
    LogUtils::i(QStringLiteral("[QrScannerPermission] initialStatus=") + statusName(status));
    bool offerSettings = offersSettings(status);
    // The system would not prompt in these states, so the request is skipped and the end of the
    // function opens the settings dialog.
    if (offerSettings) {
        _cameraPermissionStatus = status;
        _isCheckingPermission = false;
        _rebuild();
        _stopScanning();
    } else {
        if (status != PermissionStatus::Granted) {
            _cameraPermissionStatus = status;
            _isCheckingPermission = false;
            // Must be set before the request goes out: _onLifecycle ignores resumes because of it,
            // and the notice timer shows the notice only while it is true.
            _isRequestingPermission = true;
            _showPermissionPurposeNotice = false;
            _rebuild();
            // The notice waits for this delay, so a prompt that is answered quickly does not make
            // it flash up.
            m_noticeTimer->start(m_timings.purposeNoticeDelayMs);
            const PermissionStatus before = status;
            try {
                const PermissionStatus result = co_await _requestPermission();
                if (!self)
                    co_return;
                LogUtils::i(QStringLiteral("[QrScannerPermission] requestResult=") + statusName(result));
                status = result;
                if (result != PermissionStatus::Granted) {
                    // The answer may say just "denied" while the stored status has become
                    // permanent. Answer Denied with stored PermanentlyDenied takes over the stored
                    // status and leads to the settings dialog; Denied with stored Denied closes
                    // the page.
                    const PermissionStatus refreshed = permissions.status(Permission::Camera);
                    offerSettings = offersSettings(refreshed);
                    LogUtils::i(QStringLiteral("[QrScannerPermission] refreshedStatus=") + statusName(refreshed)
                                + QStringLiteral(" shouldShowRationale=true shouldOfferSettings=")
                                + (offerSettings ? QStringLiteral("true") : QStringLiteral("false")));
                    if (offerSettings)
                        status = refreshed;
                }
            } catch (const std::exception &e) {
                if (!self)
                    co_return;
                LogUtils::w(QStringLiteral("申请相机权限失败: ") + QString::fromUtf8(e.what()));
                // A request that failed changes nothing, so the page goes on with the status read
                // before it.
                status = before;
            }
            // Stopped before the flags are cleared and the view is rebuilt, so the notice cannot
            // appear once the answer is in.
            m_noticeTimer->stop();
            _isRequestingPermission = false;
            _showPermissionPurposeNotice = false;
            _rebuild();
        }
        if (m_disposed)
            co_return;
        _cameraPermissionStatus = status;
        _isCheckingPermission = false;
        _rebuild();
        if (status == PermissionStatus::Granted) {
            // Starts on the next turn of the event loop, after this coroutine has ended. The page
            // is the timer's context, so the start is dropped if the page is deleted first.
            QTimer::singleShot(0, this, [this] {
                if (!m_disposed)
                    _startScanning();
            });
            co_return;
        }
        _stopScanning();
        // Both tests are needed: offerSettings reflects the status read again after the request,
        // while status can itself be a permanent refusal given as the direct answer.
        if (!offerSettings && !offersSettings(status)) {
            // Declined once.
            Navigator *navigator = Navigator::of(this);
            // A page that is the only route stays open, since closing it would leave the navigator
            // with nothing to show.
            if (navigator && navigator->routes().size() > 1) {
                LogUtils::i(QStringLiteral("[QrScannerPermission] denied once, closing scanner route"));
                _closeScreen();
            }
            co_return;
        }
    }
    LogUtils::i(QStringLiteral("[QrScannerPermission] showing settings dialog"));
    _showPermanentCameraPermissionDialog();
}

void QrScannerScreen::_showPermanentCameraPermissionDialog()
{
    // Several paths can lead here, for instance a retry while the dialog is open; the flag allows
    // one dialog at a time and is cleared when its result arrives.
    if (_isPermissionDialogShowing || m_disposed)
        return;
    _isPermissionDialogShowing = true;
    const S &s = S::of(this);
    // The texts are copied into the builder, which therefore needs neither the page nor its
    // localisation object when it runs.
    const QString title = s.cameraPermissionDisabledTitle();
    const QString text = s.cameraPermissionDisabledDescription();
    const QString cancel = s.cancel();
    const QString settings = s.goToSettings();
    RouteFuture future = showAppDialogWith(
        this,
        [title, text, cancel, settings]() -> QWidget * {
            auto *card = new AppDialogCard;
            card->setObjectName(QStringLiteral("cameraPermissionDialog"));
            auto *l = new QVBoxLayout(card);
            l->setContentsMargins(24, 24, 24, 20);
            l->setSpacing(12);
            auto *head = new QHBoxLayout;
            head->setSpacing(10);
            head->addStretch(1);
            auto *icon = new QLabel(card);
            icon->setFixedSize(26, 26);
            // The pixmap is sized in device pixels and then told its ratio, so the icon stays
            // sharp: at a ratio of 2 it has 52x52 pixels but is still drawn in 26x26 units.
            QPixmap picture(QSize(26, 26) * card->devicePixelRatioF());
            picture.setDevicePixelRatio(card->devicePixelRatioF());
            picture.fill(Qt::transparent);
            {
                // The painter lives in its own block, because it has to finish before the pixmap
                // is handed to the label.
                QPainter p(&picture);
                drawCamera(p, QRectF(0, 0, 26, 26), ThemePalette::of(card).accent);
            }
            icon->setPixmap(picture);
            head->addWidget(icon);
            auto *t = new ThemedLabel(title, ThemedLabel::Role::title, card);
            head->addWidget(t);
            head->addStretch(1);
            l->addLayout(head);
            auto *m = new ThemedLabel(text, ThemedLabel::Role::secondary, card);
            m->setWordWrap(true);
            m->setAlignment(Qt::AlignCenter);
            l->addWidget(m);
            l->addSpacing(8);
            const auto [no, yes] = addDialogButtons(l, card, cancel, QStringLiteral("cameraPermissionCancel"), settings,
                                                    QStringLiteral("cameraPermissionSettings"));
            QObject::connect(no, &QAbstractButton::clicked, card, [card] { dismissRouteOf(card, false); });
            QObject::connect(yes, &QAbstractButton::clicked, card, [card] { dismissRouteOf(card, true); });
            return card;
        },
        false, RouteSettings{QStringLiteral("camera_permission_dialog"), {}});
    future.then(this, [this](const QVariant &result) {
        if (m_disposed)
            return;
        _isPermissionDialogShowing = false;
        // Only the settings button gives true. Cancel, or a dialog that ended without a value,
        // closes the scanner.
        if (result == QVariant(true)) {
            // Set before the settings open, so a resume that follows at once already takes the
            // settings path in _onLifecycle.
            _awaitingSettingsReturn = true;
            if (!PlatformPlugins::permissions().openAppSettings()) {
                LogUtils::w(QStringLiteral("[QrScannerPermission] app settings page unavailable"));
                // No return from the settings will follow, so the flag is taken back; left set, it
                // would misdirect the next resume.
                _awaitingSettingsReturn = false;
                _closeScreen();
            }
            return;
        }
        _closeScreen();
    });
}

QCoro::Task<> QrScannerScreen::_refreshCameraPermissionAfterSettings()
{
    // Cleared first, so one visit to the settings leads to one check and later resumes take the
    // normal path.
    _awaitingSettingsReturn = false;
    const PermissionStatus status = PlatformPlugins::permissions().status(Permission::Camera);
    if (m_disposed)
        co_return;
    _cameraPermissionStatus = status;
    _isCheckingPermission = false;
    _rebuild();
    if (status == PermissionStatus::Granted) {
        _startScanning();
        co_return;
    }
    // There is no second dialog after the settings: without the permission the page closes.
    _stopScanning();
    _closeScreen();
}

void QrScannerScreen::_closeScreen()
{
    Navigator *navigator = Navigator::of(this);
    Route *route = this->route();
    // The last remaining route is never removed, and a page that is not on a navigator has nothing
    // to close.
    if (!navigator || !route || navigator->routes().size() < 2)
        return;
    dismissRouteExactly(navigator, route);
}

// ---------------------------------------------------------------- detection

void QrScannerScreen::_foundBarcode(const QStringList &codes)
{
    // The same code is usually read again in the next pictures. The flag lets the first reading
    // through and drops the others until the code has been dealt with.
    if (_isProcessing || codes.isEmpty())
        return;
    // When a picture holds several codes, only the first is looked at.
    const QString text = codes.first();
    LogUtils::i(QStringLiteral("扫描到二维码: ") + text);
    _isProcessing = true;
    _parseQrCode(text);
}

void QrScannerScreen::_parseQrCode(const QString &text)
{
    const QrPairingCode code = QrPairingCode::parse(text);
    switch (code.kind) {
    case QrPairingCode::Kind::ignored:
        // A foreign code leaves the camera running, so the next picture is read as if nothing had
        // happened.
        _resetScanning();
        return;
    case QrPairingCode::Kind::malformed:
        LogUtils::w(QStringLiteral("解析二维码异常: ") + code.error);
        // The camera stops before the dialog opens, both here and for a device, so no further code
        // is read behind it.
        _stopScanning();
        _showError(S::of(this).parseQRCodeFailed(code.error));
        return;
    case QrPairingCode::Kind::device:
        break;
    }
    _stopScanning();
    // Only a missing name gets the replacement text; a name key with an empty value stays empty,
    // as the parser keeps the two apart.
    _showDeviceInfo(code.name.value_or(S::of(this).unknownDevice()), code.ip, code.model);
}

void QrScannerScreen::_resetScanning()
{
    _isProcessing = false;
    // A light tick; the desktop has nothing that vibrates, so it is only counted.
    ++m_ticks;
    _rebuild();
}

void QrScannerScreen::_showError(const QString &message)
{
    const S &s = S::of(this);
    AppDialogSpec spec;
    spec.title = s.scanFailed();
    spec.message = localizedUiText(this, message);
    spec.actions = {AppDialogAction{s.retry(), QStringLiteral("retry"), AppDialogAction::Kind::primary},
                    AppDialogAction{s.cancel(), QStringLiteral("cancel"), AppDialogAction::Kind::secondary}};
    spec.settings = RouteSettings{QStringLiteral("qr_scan_error_dialog"), {}};
    RouteFuture future = showAppDialog(this, spec);
    future.then(this, [this](const QVariant &result) {
        if (m_disposed)
            return;
        if (result == QVariant(QStringLiteral("retry"))) {
            // Has to be cleared before the camera runs again, or _foundBarcode would drop all new
            // codes.
            _isProcessing = false;
            _rebuild();
            runDetached(_checkCameraPermissionAndStartScan(), QStringLiteral("qr scanner retry"));
            return;
        }
        _closeScreen();
    });
}

void QrScannerScreen::_showDeviceInfo(const QString &name, const QString &ip, const std::optional<QString> &deviceModel)
{
    const S &s = S::of(this);
    QStringList lines{s.deviceNameLabel() + QStringLiteral(": ") + name, s.ipAddress() + QStringLiteral(": ") + ip};
    if (deviceModel && !deviceModel->isEmpty())
        lines.append(s.deviceModelLabel() + QStringLiteral(": ") + *deviceModel);
    const QString title = s.deviceFound();
    const QString cancel = s.cancel();
    const QString connectLabel = s.connectButton();
    // The dialog lives on the root navigator and can outlast the page, so its connect button
    // reaches the page through a guarded pointer.
    QPointer<QrScannerScreen> self(this);
    // The route is built by hand because _runConnect and the destructor need a pointer to it to
    // dismiss exactly this dialog.
    auto *route = new DialogRoute(
        [self, title, lines, cancel, connectLabel, name, ip, deviceModel]() -> QWidget * {
            auto *card = new AppDialogCard;
            card->setObjectName(QStringLiteral("qrDeviceInfoDialog"));
            auto *l = new QVBoxLayout(card);
            l->setContentsMargins(24, 24, 24, 20);
            l->setSpacing(10);
            auto *t = new ThemedLabel(title, ThemedLabel::Role::title, card);
            t->setAlignment(Qt::AlignCenter);
            l->addWidget(t);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Name and model come from the code: plain text.
                auto *line = new ThemedLabel(lines.at(i), ThemedLabel::Role::primary, card);
                line->setObjectName(QStringLiteral("qrDeviceInfoLine"));
                line->setWordWrap(true);
                l->addWidget(line);
            }
            l->addSpacing(8);
            const auto [no, yes] = addDialogButtons(l, card, cancel, QStringLiteral("qrDeviceInfoCancel"), connectLabel,
                                                    QStringLiteral("qrDeviceInfoConnect"));
            QObject::connect(no, &QAbstractButton::clicked, card, [card] { dismissRouteOf(card, QStringLiteral("cancel")); });
            // The button does not close the dialog. _runConnect does so once it knows that no
            // other connection is in the way, so a busy notice leaves the dialog open for another
            // try.
            QObject::connect(yes, &QAbstractButton::clicked, card, [self, name, ip, deviceModel] {
                if (self)
                    self->_connectToDevice(name, ip, deviceModel);
            });
            return card;
        },
        false, RouteSettings{QStringLiteral("qr_device_info_dialog"), {}});
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator) {
        // Without a navigator nobody takes the route over, so it is deleted here.
        delete route;
        return;
    }
    m_infoDialog = route;
    RouteFuture future = navigator->push(route);
    future.then(this, [this](const QVariant &result) {
        if (m_disposed)
            return;
        // Only Cancel resumes scanning. When the dialog closes because a connection starts,
        // _isProcessing stays set until the attempt ends, which keeps the camera off.
        if (result == QVariant(QStringLiteral("cancel"))) {
            _isProcessing = false;
            _rebuild();
            runDetached(_checkCameraPermissionAndStartScan(), QStringLiteral("qr scanner resume"));
        }
    });
}

// ---------------------------------------------------------------- connect

void QrScannerScreen::_connectToDevice(const QString &name, const QString &ip, const std::optional<QString> &deviceModel,
                                       bool closeInfoDialog)
{
    runDetached(_runConnect(name, ip, deviceModel, closeInfoDialog), QStringLiteral("qr scanner connect"));
}

// Serves attempts given up by the user and retries refused as busy. It goes through the permission
// check rather than starting the camera directly, as the permission may have changed meanwhile.
void QrScannerScreen::_resumeScanningAfterAbandonedConnection()
{
    if (m_disposed)
        return;
    if (_isProcessing) {
        _isProcessing = false;
        _rebuild();
    }
    runDetached(_checkCameraPermissionAndStartScan(), QStringLiteral("qr scanner resume"));
}

// Checks for a running connection, opens the connecting dialog, waits for the result and for the
// dialog's end, then switches to the main view, resumes scanning or shows the diagnostic sheet.
// The arguments are taken by value because the coroutine outlives its caller, whose references
// would be dead after the first wait.
QCoro::Task<> QrScannerScreen::_runConnect(QString name, QString ip, std::optional<QString> deviceModel, bool closeInfoDialog)
{
    QPointer<QrScannerScreen> self(this);
    QPointer<MdnsDeviceProvider> mdns = AppScope::find<MdnsDeviceProvider>(this);
    // An automatic HTTP connection does not count as busy, since the options below allow this
    // attempt to displace it. Any other connection in progress, a device switch or an attempt of
    // this page does.
    const bool busy = _isConnecting
            || (mdns && ((mdns->isConnecting() && !mdns->isAutomaticHttpConnectionActive()) || mdns->isSwitchingDevice()));
    if (busy) {
        ToastUtils::show(this, S::of(this).connectingInProgress());
        // With the device dialog still open the user can simply press again. A retry from the
        // diagnostic sheet has no dialog to go back to, so scanning resumes instead.
        if (!closeInfoDialog)
            _resumeScanningAfterAbandonedConnection();
        co_return;
    }
    // The dialog's handler reacts only to "cancel", so the result true closes it without
    // restarting the camera.
    if (closeInfoDialog && m_infoDialog)
        dismissRouteExactly(m_infoDialog->navigator(), m_infoDialog, true);
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator)
        co_return;
    // A sheet left from an earlier failure must not stay beside the new attempt.
    ConnectionDiagnosticBottomSheet::dismissIfVisible();

    // Shared by this coroutine, the dialog's handler and the resume function, so it survives
    // whichever of them, or the page, ends first.
    auto attempt = std::make_shared<Attempt>();
    attempt->navigator = navigator;
    const QColor background = ThemePalette::of(this).toastBackground;
    auto *route = new DialogRoute(
        [background] { return ConnectingDialog::centred({}, background); },
        true, RouteSettings{QStringLiteral("qr_scanner_connecting"), {}});
    attempt->dialog = route;
    m_attempt = attempt;
    _activeConnectionHandle = attempt->handle.get();
    // Runs the resume once per attempt, whichever of the dismissal and the result comes first.
    auto resumeScannerOnce = [self, attempt] {
        if (attempt->scannerResumed)
            return;
        attempt->scannerResumed = true;
        if (self)
            self->_resumeScanningAfterAbandonedConnection();
    };
    // No context object is passed, so the handler runs even when the page is gone; it has to,
    // because it completes dialogEnded, which the coroutine waits for.
    navigator->push(route).then(nullptr, [attempt, resumeScannerOnce](const QVariant &result) {
        // The code itself closes this dialog with true, so every other result counts as the user's
        // dismissal.
        attempt->dialogDismissedByUser = result != QVariant(true);
        // A dismissal during the attempt cancels it and resumes scanning at once, without waiting
        // for connectToDevice to return.
        if (attempt->dialogDismissedByUser && !attempt->attemptFinished) {
            attempt->handle->cancel(QStringLiteral("qr_connecting_dialog_dismissed"));
            resumeScannerOnce();
        }
        attempt->dialogEnded.complete(QVariant());
    });

    _isConnecting = true;
    const ServiceInfo target{.attributes = {},
                             .name = name,
                             .type = ServiceInfo::kServiceType,
                             .hostName = ip,
                             .address = ip,
                             .port = 5000,
                             .model = deviceModel && !deviceModel->isEmpty() ? deviceModel : std::nullopt,
                             .isOnline = true};
    bool connected = false;
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a missing provider takes the same way as a failed connection
        // and its text can become the reason shown.
        if (!mdns)
            throw std::runtime_error("no connection manager");
        MdnsDeviceProvider::ConnectOptions options;
        options.origin = HttpMainConnectionOrigin::qrScanner;
        options.preemptAutomaticConnection = true;
        options.cancellationHandle = attempt->handle.get();
        connected = co_await mdns->connectToDevice(target, options);
    } catch (...) {
        // Kept instead of passed on, so the cleanup below runs for every outcome.
        failure = std::current_exception();
        connected = false;
    }
    // Must be set before the dialog is dismissed below, because its handler reads it.
    attempt->attemptFinished = true;
    if (self) {
        self->_isConnecting = false;
        // Cleared only if they still belong to this attempt, so a later one would not lose its
        // handle.
        if (self->_activeConnectionHandle == attempt->handle.get())
            self->_activeConnectionHandle = nullptr;
        if (self->m_attempt == attempt)
            self->m_attempt.reset();
    }
    // If the dialog still exists, its handler completes dialogEnded. If it is gone without having
    // done so, the future is completed here, or the wait below would never end.
    if (attempt->navigator && attempt->dialog)
        dismissRouteExactly(attempt->navigator, attempt->dialog, true);
    else if (!attempt->dialogEnded.isCompleted())
        attempt->dialogEnded.complete(QVariant());
    co_await attempt->dialogEnded;
    if (!self || self->m_disposed)
        co_return;
    // The user's dismissal wins over the result: even a connection that came through does not open
    // the main view. Scanning resumes here unless the dismissal has already done it.
    if (attempt->dialogDismissedByUser) {
        resumeScannerOnce();
        co_return;
    }
    if (connected) {
        Navigator *root = Navigator::rootOf(this);
        if (!root)
            co_return;
        // The old routes are listed before the push, so the new one is not among them, and removed
        // after it, so the navigator is never empty. The page itself may go with them, so nothing
        // of it is used afterwards.
        const QList<Route *> below = root->routes();
        root->push(MainTabView::createRoute(MainTabView::home));
        for (Route *old : below)
            root->removeRoute(old);
        co_return;
    }
    _isProcessing = false;
    _rebuild();
    // The most specific reason comes first: the provider's diagnostic message, then its general
    // error, then the text of the caught exception. With no provider only the exception is left.
    std::optional<QString> reason = mdns ? mdns->connectionDiagnosticMessage() : std::nullopt;
    if (!reason && mdns)
        reason = mdns->errorMessage();
    if (!reason && failure)
        reason = errorText(failure);
    const QString description = ConnectionDiagnosticUtils::buildDescription(this, WebSocketService::instance(), reason);
    // Scanning is not resumed here. The retry passes false because the device dialog was already
    // closed by the first attempt.
    ConnectionDiagnosticBottomSheet::show(this, description, [self, name, ip, deviceModel] {
        if (self)
            self->_connectToDevice(name, ip, deviceModel, false);
    });
}
