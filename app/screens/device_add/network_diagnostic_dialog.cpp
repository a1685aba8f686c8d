/*
 * Runs a network check for one device and shows its course and outcome in a dialog card.
 * _runDiagnostic clears the last outcome, shows the loading view and starts the coroutine _run,
 * which waits for the results, stores them and asks for a new body. _rebuildBody throws the old
 * body away and builds one from the members, so these must be set before it is called. The static
 * helpers turn steps, latency and packet loss into texts, levels and colours without touching the
 * dialog's state. A generation number ties each set of results to the run that asked for it.
 */
#include "screens/device_add/network_diagnostic_dialog.h"

#include "core/utils/log_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/navigation/route_dismissal.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "screens/device_add/device_add_hover_button.h"
#include "screens/device_add/device_add_page.h"
#include "screens/device_add/device_add_picture.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/gif_loading_widget.h"
#include "kit/widgets/common/reading_side.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/theme/text_colour.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

enum class Glyph { check, error, speed, signal, close, expand, collapse };

// A small painted icon in a colour (or the theme's secondary icon colour).
class GlyphIcon : public QWidget {
public:
    GlyphIcon(Glyph glyph, int size, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_glyph(glyph)
        , m_color(std::move(color))
    {
        setFixedSize(size, size);
        // Lets clicks and hover pass to the button the icon sits in.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a valid colour the theme is asked at each paint, so such an icon follows a theme
        // change by itself. A given colour stays fixed, which is one reason changeEvent builds the
        // body again.
        const QColor c = m_color.isValid() ? m_color : ThemePalette::of(this).iconSecondary;
        const QRectF r(rect());
        // The widget is square, so all shapes are fractions of its width and scale with it: at
        // size 20 the tick starts at 5.6, 10.4.
        const double w = r.width();
        switch (m_glyph) {
        case Glyph::check: {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
            QPainterPath tick;
            tick.moveTo(w * 0.28, w * 0.52);
            tick.lineTo(w * 0.44, w * 0.67);
            tick.lineTo(w * 0.73, w * 0.36);
            p.setPen(QPen(Qt::white, w * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case Glyph::error:
            AppAssets::paintErrorOutline(p, r, c);
            break;
        case Glyph::speed: {
            p.setPen(QPen(c, w * 0.09, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
            // ellipse. Its box runs from 0.18 to 1.02 of the width, which puts the centre at 0.6,
            // where the needle starts; the part below the widget's edge is not drawn.
            p.drawArc(r.adjusted(w * 0.1, w * 0.18, -w * 0.1, w * 0.02), 0, 180 * 16);
            p.drawLine(QPointF(w * 0.5, w * 0.6), QPointF(w * 0.72, w * 0.36));
            break;
        }
        case Glyph::signal: {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            for (int i = 0; i < 4; ++i) {
                // The bars are 0.22, 0.40, 0.58 and 0.76 of the width high and share a base line
                // at 0.86, since the top is computed as the base minus the height.
                const double h = w * (0.22 + 0.18 * i);
                p.drawRoundedRect(QRectF(w * (0.12 + 0.2 * i), w * 0.86 - h, w * 0.14, h), 1, 1);
            }
            break;
        }
        case Glyph::close:
            p.setPen(QPen(c, w * 0.1, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(w * 0.28, w * 0.28), QPointF(w * 0.72, w * 0.72));
            p.drawLine(QPointF(w * 0.72, w * 0.28), QPointF(w * 0.28, w * 0.72));
            break;
        case Glyph::expand:
        case Glyph::collapse: {
            // Both chevrons use the same x values; swapping 0.38 and 0.62 in y turns the point
            // from down to up.
            const bool down = m_glyph == Glyph::expand;
            QPainterPath chevron;
            chevron.moveTo(w * 0.25, down ? w * 0.38 : w * 0.62);
            chevron.lineTo(w * 0.5, down ? w * 0.62 : w * 0.38);
            chevron.lineTo(w * 0.75, down ? w * 0.38 : w * 0.62);
            p.setPen(QPen(c, w * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(chevron);
            break;
        }
        }
    }

private:
    Glyph m_glyph;
    QColor m_color;
};

// A flat button holding a row of children (the close button, the details toggle).
class RowButton : public DeviceAddHoverButton {
public:
    explicit RowButton(QWidget *parent)
        : DeviceAddHoverButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Follows the children placed in the button, so the details toggle is as wide as its
    // translated text needs; 32 by 32 applies while there is no layout.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest nothing is painted and the surface behind shows through; the children draw
        // themselves on top in either case.
        if (!underMouse() && !isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::of(this).rowHover);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The status card and the metric tiles sit on a quieter surface inside the dialog.
class SurfaceBox : public QWidget {
public:
    explicit SurfaceBox(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.surfaceAlt);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// A metric's value or label, in the metric's colour.
QLabel *coloredLabel(const QString &text, const QColor &color, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Keeps Qt from reading the text as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    setTextColour(label, color);
    label->setFont(font);
    return label;
}

} // namespace

NetworkDiagnosticDialog::NetworkDiagnosticDialog(ServiceInfo device, Runner runner, QWidget *parent)
    : QWidget(parent)
    , m_device(std::move(device))
    , m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("networkDiagnosticDialog"));
    // paintEvent draws a rounded card, so the area outside its corners has to stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(kMaxWidth);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 12, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    auto *icon = new DeviceAddPicture(QStringLiteral("assets/images/icon_network.png"), QSize(28, 28), QString(), this);
    icon->setTintedByTheme(true);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new ThemedLabel(s.buttonNetworkDetection(), ThemedLabel::Role::title, this);
    title->setObjectName(QStringLiteral("networkDiagnosticTitle"));
    titles->addWidget(title);
    auto *name = new ThemedLabel(m_device.name, ThemedLabel::Role::caption, this);
    name->setObjectName(QStringLiteral("networkDiagnosticDeviceName"));
    // Together with the ignored width policy this keeps a long device name from widening the
    // dialog: the label takes the width the header leaves and may shrink to almost nothing.
    name->setMinimumWidth(1);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    keepOnReadingSide(name);
    titles->addWidget(name);
    header->addLayout(titles, 1);
    auto *close = new RowButton(this);
    close->setObjectName(QStringLiteral("networkDiagnosticClose"));
    close->setAccessibleName(s.closeAction());
    close->setFixedSize(32, 32);
    auto *closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(6, 6, 6, 6);
    // The 20 wide icon fills the button exactly: 32 less two margins of 6.
    closeLayout->addWidget(new GlyphIcon(Glyph::close, 20, QColor(), close));
    m_close = close;
    connect(close, &QAbstractButton::clicked, this, &NetworkDiagnosticDialog::_close);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    // The body widget and its layout are made once and stay; _rebuildBody exchanges only what is
    // inside. The header, with the close button, is therefore untouched by a new run.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    // The right margin of 8 adds to the column's 12 and equals its left margin of 20. The header
    // has no such margin, so the close button sits nearer to the edge.
    m_bodyLayout->setContentsMargins(0, 0, 8, 0);
    m_bodyLayout->setSpacing(14);
    column->addWidget(m_body);

    // The first frame already shows the loading view.
    _runDiagnostic();
}

NetworkDiagnosticDialog::~NetworkDiagnosticDialog() = default;

RouteFuture NetworkDiagnosticDialog::show(QWidget *context, const ServiceInfo &device, Runner runner)
{
    // The page factory holds copies of the device and the runner, so the caller's objects need not
    // outlive this call.
    return showAppDialogWith(
        context, [device, runner]() -> QWidget * { return new NetworkDiagnosticDialog(device, runner); }, true,
        RouteSettings{QStringLiteral("network_diagnostic_dialog"), {}}, true);
}

void NetworkDiagnosticDialog::_runDiagnostic()
{
    // Each run takes a new number. If run 2 starts before run 1 has ended, the results of run 1
    // find m_generation at 2 and are dropped.
    const int generation = ++m_generation;
    m_running = true;
    m_results.clear();
    m_allSuccess = false;
    m_showDetails = false;
    // The metrics must be cleared here, because _extractMetrics only sets what it finds; otherwise
    // a tile could show the value of an earlier run.
    m_avgLatency.reset();
    m_packetLoss.reset();
    // The loading view is put up before the run starts. The coroutine begins to execute at the
    // call, so a runner that answers at once still leaves its results as the last view built.
    _rebuildBody();
    // Nobody waits for the returned task; the run finishes by itself and reports through the
    // members and _rebuildBody.
    _run(generation);
}

QCoro::Task<> NetworkDiagnosticDialog::_run(int generation)
{
    // The dialog can be destroyed while the run is suspended; the pointer then turns null and is
    // tested before any member is read again.
    QPointer<NetworkDiagnosticDialog> self(this);
    const ServiceInfo device = m_device;
    // The copies live in the coroutine's frame. A runner written as a coroutine lambda reads its
    // captures from the function object, so that object has to last until the wait is over, even
    // if the dialog is gone.
    Runner runner = m_runner;
    // Stays empty when the run throws. An empty list does not count as success and has no failed
    // step, so the status becomes the general error.
    QList<NetworkDiagnosticResult> results;
    try {
        if (runner)
            results = co_await runner(device);
        else
            results = co_await NetworkDiagnosticService::instance().runFullDiagnostic(device);
    } catch (const std::exception &e) {
        LogUtils::w(QStringLiteral("[NetworkDiagnosticDialog] 网络检测异常: ") + QString::fromUtf8(e.what()));
    }
    // A result that arrives after the dialog closed, or for an older run, is dropped.
    if (!self || generation != m_generation)
        co_return;
    // Safe to use the members from here on: the test above looks at self first and reads
    // m_generation only if the dialog still exists.
    _extractMetrics(results);
    m_results = results;
    // A run that produced no result has not shown the network to be fine.
    m_allSuccess = !results.isEmpty()
                   && std::all_of(results.cbegin(), results.cend(), [](const NetworkDiagnosticResult &r) { return r.success; });
    // Has to be cleared before the rebuild, or _rebuildBody would show the loading view again.
    m_running = false;
    _rebuildBody();
}

void NetworkDiagnosticDialog::_extractMetrics(const QList<NetworkDiagnosticResult> &results)
{
    // Reads the two metrics from whichever results carry them, without regard to the step or its
    // success. Results of 30 and then 45 for avgLatency leave 45; a key found nowhere leaves its
    // metric empty and its tile out.
    for (const NetworkDiagnosticResult &result : results) {
        if (!result.data)
            continue;
        // A later result overrides an earlier one.
        if (result.data->contains(QStringLiteral("avgLatency")))
            m_avgLatency = result.data->value(QStringLiteral("avgLatency")).toDouble();
        if (result.data->contains(QStringLiteral("packetLoss")))
            m_packetLoss = result.data->value(QStringLiteral("packetLoss")).toDouble();
    }
}

void NetworkDiagnosticDialog::toggleDetails()
{
    // While a run is going on there are no results to unfold.
    if (m_running)
        return;
    m_showDetails = !m_showDetails;
    _rebuildBody();
}

NetworkDiagnosticDialog::StatusInfo NetworkDiagnosticDialog::_getStatusInfo() const
{
    return statusInfoFor(S::of(this), m_allSuccess, m_avgLatency, m_results);
}

NetworkDiagnosticDialog::StatusInfo NetworkDiagnosticDialog::statusInfoFor(const S &s, bool allSuccess,
                                                                           std::optional<double> avgLatency,
                                                                           const QList<NetworkDiagnosticResult> &results)
{
    // Success without a measured latency gets the local title, since no figure for the device was
    // reported.
    if (allSuccess)
        return {true, avgLatency ? s.networkStatusNormal() : s.networkStatusLocalNormal()};
    // The first failed result with a known step decides, in the order of the list. With step1
    // passed and step3 and step4 failed, the title is the connection error. A failed step with an
    // unknown prefix is passed over, and if no other matches the general error remains.
    for (const NetworkDiagnosticResult &result : results) {
        if (result.success)
            continue;
        if (result.step.startsWith(QLatin1String("step1")))
            return {false, s.networkStatusLocalError()};
        if (result.step.startsWith(QLatin1String("step2")))
            return {false, s.networkStatusDiscoveryError()};
        if (result.step.startsWith(QLatin1String("step3")))
            return {false, s.networkStatusConnectionError()};
        if (result.step.startsWith(QLatin1String("step4")))
            return {false, s.networkStatusServiceError()};
    }
    return {false, s.networkStatusGeneralError()};
}

// Matches by prefix, so the rest of the step's text may vary. statusInfoFor tests the same four
// prefixes; a new step needs an entry in both.
QString NetworkDiagnosticDialog::_getStepName(const S &s, const QString &step)
{
    if (step.startsWith(QLatin1String("step1")))
        return s.networkStepLocalNetwork();
    if (step.startsWith(QLatin1String("step2")))
        return s.networkStepDeviceDiscovery();
    if (step.startsWith(QLatin1String("step3")))
        return s.networkStepIpConnectivity();
    if (step.startsWith(QLatin1String("step4")))
        return s.networkStepPortProtocol();
    return s.networkStepGeneral();
}

// Each limit belongs to the worse level: 49.9 is good, 50 is fair, 100 is poor and 200 is bad.
NetworkDiagnosticDialog::SignalLevel NetworkDiagnosticDialog::latencyLevel(double ms)
{
    // Comparisons with a value that is not a number are false: it falls through to bad.
    if (ms < 50)
        return SignalLevel::good;
    if (ms < 100)
        return SignalLevel::fair;
    if (ms < 200)
        return SignalLevel::poor;
    return SignalLevel::bad;
}

// The share is a fraction, not a percentage: 0.1 means 10 %. Only exactly 0 is good; 0.02 is fair,
// 0.1 is poor and 0.3 is bad. A value that is not a number ends as bad here too.
NetworkDiagnosticDialog::SignalLevel NetworkDiagnosticDialog::packetLossLevel(double share)
{
    if (share == 0)
        return SignalLevel::good;
    if (share < 0.1)
        return SignalLevel::fair;
    if (share < 0.3)
        return SignalLevel::poor;
    return SignalLevel::bad;
}

QColor NetworkDiagnosticDialog::colorFor(const ThemePalette &palette, SignalLevel level)
{
    switch (level) {
    case SignalLevel::good:
        return palette.signalGood;
    case SignalLevel::fair:
        return palette.signalFair;
    case SignalLevel::poor:
        return palette.signalPoor;
    case SignalLevel::bad:
        // Leaves the switch for the last return, which therefore also covers a value outside the
        // enum.
        break;
    }
    return palette.signalBad;
}

QColor NetworkDiagnosticDialog::_getLatencyColor(double ms) const
{
    return colorFor(ThemePalette::of(this), latencyLevel(ms));
}

QColor NetworkDiagnosticDialog::_getPacketLossColor(double share) const
{
    return colorFor(ThemePalette::of(this), packetLossLevel(share));
}

QString NetworkDiagnosticDialog::formatLatency(double ms)
{
    // Only the text is rounded; the colour comes from the exact value. 49.6 reads "50ms" and still
    // has the good colour.
    return QString::number(std::llround(ms)) + QStringLiteral("ms");
}

QString NetworkDiagnosticDialog::formatPacketLoss(double share)
{
    // Turns the fraction into a percentage with one decimal: 0.125 becomes "12.5%". A tiny loss
    // such as 0.0004 reads "0.0%" but is coloured fair, because it is not 0.
    return QString::number(share * 100.0, 'f', 1) + QStringLiteral("%");
}

void NetworkDiagnosticDialog::_close()
{
    dismissRouteOf(this);
}

void NetworkDiagnosticDialog::_rebuildBody()
{
    // The old view goes whole; its buttons with it.
    m_retry = nullptr;
    // Cleared along with the retry pointer, because the loading view has neither button and a
    // successful result has no toggle; the pointers must not lead to widgets about to be deleted.
    m_detailsToggle = nullptr;
    // takeAt hands over the layout item but not the widget in it, so both are disposed of here.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Deleted later, not now: a click on retry or on the details toggle leads here while
            // that very button is still handling it.
            w->deleteLater();
        }
        delete item;
    }
    const S &s = S::of(this);
    const ThemePalette palette = ThemePalette::of(this);

    if (m_running) {
        auto *loading = new QWidget(m_body);
        loading->setObjectName(QStringLiteral("networkDiagnosticLoading"));
        auto *l = new QVBoxLayout(loading);
        l->setContentsMargins(0, 16, 0, 16);
        l->setSpacing(12);
        l->addWidget(new GifLoadingWidget(40, palette.loadingIndicator, 800, loading), 0, Qt::AlignHCenter);
        auto *text = new ThemedLabel(s.networkDiagnosticDetecting(), ThemedLabel::Role::secondary, loading);
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text);
        m_bodyLayout->addWidget(loading);
        // Both ways out of this method end with this call, since each view has its own height.
        _relayoutInDialog();
        return;
    }

    const StatusInfo status = _getStatusInfo();
    auto *card = new SurfaceBox(m_body);
    card->setObjectName(QStringLiteral("networkDiagnosticStatus"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 14, 12);
    cardLayout->setSpacing(12);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    statusRow->addWidget(new GlyphIcon(status.success ? Glyph::check : Glyph::error, 24,
                                       status.success ? palette.signalGood : palette.signalBad, card));
    auto *statusTitle = new ThemedLabel(status.title, ThemedLabel::Role::title, card);
    statusTitle->setObjectName(QStringLiteral("networkDiagnosticStatusTitle"));
    statusTitle->setWordWrap(true);
    statusRow->addWidget(statusTitle, 1);
    // A good result offers no toggle. Details then stay folded, as _runDiagnostic has reset
    // m_showDetails, unless toggleDetails is called directly.
    if (!status.success) {
        auto *toggle = new RowButton(card);
        toggle->setObjectName(QStringLiteral("networkDiagnosticDetailsToggle"));
        toggle->setAccessibleName(s.networkDiagnosticDetails());
        toggle->setFixedHeight(28);
        auto *t = new QHBoxLayout(toggle);
        t->setContentsMargins(8, 4, 4, 4);
        t->setSpacing(2);
        t->addWidget(new ThemedLabel(s.networkDiagnosticDetails(), ThemedLabel::Role::caption, toggle));
        // The arrow need not be switched in place, because toggling builds the whole body again.
        t->addWidget(new GlyphIcon(m_showDetails ? Glyph::collapse : Glyph::expand, 18, QColor(), toggle));
        connect(toggle, &QAbstractButton::clicked, this, &NetworkDiagnosticDialog::toggleDetails);
        m_detailsToggle = toggle;
        statusRow->addWidget(toggle);
    }
    cardLayout->addLayout(statusRow);
    // The tiles depend on the metrics alone, so they also appear beside a failed status.
    if (m_avgLatency || m_packetLoss) {
        cardLayout->addWidget(newSheetDivider({}, card));
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(12);
        // Adds one column of icon, value and label in a common colour. The equal stretch gives two
        // tiles half the row each and a single one the whole row. The captures are references to
        // locals, so the lambda is for use within this block.
        auto tile = [&](Glyph glyph, const QString &value, const QString &label, const QColor &color, const char *name) {
            auto *box = new QWidget(card);
            box->setObjectName(QString::fromLatin1(name));
            auto *b = new QVBoxLayout(box);
            b->setContentsMargins(0, 0, 0, 0);
            b->setSpacing(4);
            b->addWidget(new GlyphIcon(glyph, 22, color, box), 0, Qt::AlignHCenter);
            QFont valueFont = palette.headlineFont();
            auto *v = coloredLabel(value, color, valueFont, box);
            // The same in both tiles; the box's own name tells them apart.
            v->setObjectName(QStringLiteral("value"));
            v->setAlignment(Qt::AlignCenter);
            b->addWidget(v);
            auto *l = coloredLabel(label, color, palette.captionFont(), box);
            l->setObjectName(QStringLiteral("label"));
            l->setAlignment(Qt::AlignCenter);
            b->addWidget(l);
            tiles->addWidget(box, 1);
        };
        // Tests whether a value was reported, not whether it is zero, so a packet loss of 0 still
        // gets a tile reading "0.0%".
        if (m_avgLatency)
            tile(Glyph::speed, formatLatency(*m_avgLatency), s.networkMetricLatency(), _getLatencyColor(*m_avgLatency),
                 "networkDiagnosticLatencyTile");
        if (m_packetLoss)
            tile(Glyph::signal, formatPacketLoss(*m_packetLoss), s.networkMetricPacketLoss(), _getPacketLossColor(*m_packetLoss),
                 "networkDiagnosticLossTile");
        cardLayout->addLayout(tiles);
    }
    m_bodyLayout->addWidget(card);

    if (m_showDetails) {
        auto *details = new QWidget(m_body);
        details->setObjectName(QStringLiteral("networkDiagnosticDetails"));
        auto *d = new QVBoxLayout(details);
        d->setContentsMargins(0, 0, 0, 0);
        d->setSpacing(10);
        d->addWidget(new ThemedLabel(s.networkDiagnosticCheckDetails(), ThemedLabel::Role::title, details));
        // Keeps the order in which the results came. The const view stops the loop from detaching
        // the shared list.
        for (const NetworkDiagnosticResult &result : std::as_const(m_results)) {
            auto *row = new QWidget(details);
            row->setObjectName(QStringLiteral("networkDiagnosticStep"));
            auto *r = new QHBoxLayout(row);
            r->setContentsMargins(0, 0, 0, 0);
            r->setSpacing(10);
            r->addWidget(new GlyphIcon(result.success ? Glyph::check : Glyph::error, 20,
                                       result.success ? palette.signalGood : palette.signalBad, row),
                         0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *name = new ThemedLabel(_getStepName(s, result.step), ThemedLabel::Role::primary, row);
            name->setObjectName(QStringLiteral("stepName"));
            texts->addWidget(name);
            if (!result.success) {
                // The service's own text (in the active language where the tables know it), at most two lines.
                auto *message = new ThemedLabel(localizedUiText(this, result.message), ThemedLabel::Role::caption, row);
                message->setAlignment(Qt::AlignTop);
                keepOnReadingSide(message);
                message->setObjectName(QStringLiteral("stepMessage"));
                message->setWordWrap(true);
                // Room for two lines and 2 pixels to spare: a line spacing of 16 gives 34. Text
                // beyond that is cut off, so a long message cannot stretch the dialog.
                message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
                texts->addWidget(message);
            }
            r->addLayout(texts, 1);
            d->addWidget(row);
        }
        m_bodyLayout->addWidget(details);
    }

    // Made for good and bad results alike but not for the loading view, so the button cannot start
    // a second run while one is going on.
    auto *retry = wideButton(s.networkDiagnosticRetry(), AppButton::Kind::primary, m_body, QStringLiteral("networkDiagnosticRetry"));
    connect(retry, &QAbstractButton::clicked, this, &NetworkDiagnosticDialog::_runDiagnostic);
    m_retry = retry;
    m_bodyLayout->addWidget(retry);
    _relayoutInDialog();
}

void NetworkDiagnosticDialog::_relayoutInDialog()
{
    updateGeometry();
    // The dialog route sizes the card from its hint when it lays it out; a new view asks again
    // once its widgets are polished.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to the dialog, so the call is dropped if the dialog is destroyed
        // first. Outside a navigator, or during a transition, the card is left as it is.
        Navigator *navigator = Navigator::of(this);
        if (!navigator || navigator->isTransitionRunning())
            return;
        // The dialog knows its route only by being its page, so the routes are searched for it.
        for (Route *route : navigator->routes())
            if (route->page() == this)
                route->layoutPage(navigator->rect(), 1.0, false);
    });
}

// May come while a run is going on: the rebuild then draws the loading view again, and the run
// continues because the generation is unchanged. The test of m_body skips a change that arrives
// before the body exists.
void NetworkDiagnosticDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The metric colours are the theme's: a new theme draws the view again.
    if (event->type() == QEvent::PaletteChange && m_body)
        _rebuildBody();
}

QSize NetworkDiagnosticDialog::sizeHint() const
{
    // Word wrap makes the height depend on the width, so the hint asks for the height at the width
    // it proposes.
    return QSize(kMaxWidth, heightForWidth(kMaxWidth));
}

int NetworkDiagnosticDialog::heightForWidth(int width) const
{
    QLayout *l = layout();
    // Qt may ask before the constructor has set the layout.
    if (!l)
        return QWidget::heightForWidth(width);
    // The dialog is never wider than kMaxWidth, so a larger offer gets the height at kMaxWidth;
    // measuring at the wider size would give too little height for wrapped text.
    const int w = std::min(width, int(kMaxWidth));
    return l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
}

void NetworkDiagnosticDialog::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.card);
    painter.drawRoundedRect(QRectF(rect()), p.dialogRadius, p.dialogRadius);
}
