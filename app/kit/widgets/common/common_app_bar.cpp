/*
 * Draws a header bar whose title is worked out afresh on each paint, beside two round buttons
 * built once in the constructor. The title comes from two device providers found through the app
 * scope, or from a device name saved in the preferences. Providers are bound when the bar is shown
 * or gets a new parent, and their change signals only ask for a repaint. The saved name is read
 * once, after the first show, and its arrival repaints too. The manual button works out an address
 * for the current language and opens it from the event loop, so the click handler returns first.
 */
#include "kit/widgets/common/common_app_bar.h"

#include "core/constants/app_constants.h"
#include "core/localization/active_locale.h"
#include "kit/navigation/app_scope.h"
#include "core/platform/platform_plugins.h"
#include "core/services/diagnostic_log_service.h"
#include "kit/theme/theme_palette.h"
#include "core/utils/preferences_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/widgets/common/app_assets.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "providers/dac_device_provider.h"
#include "providers/locale_provider.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>

#include <stdexcept>

namespace {

// A translucent round button with a tinted icon, announced as a button with its label.
class AppBarActionButton : public QAbstractButton {
public:
    AppBarActionButton(const QString &iconAsset, int iconSize, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(iconAsset)
        , m_iconSize(iconSize)
    {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // Only the Tab key gives focus; a click presses the button without moving focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = p.surface;
        if (isDown())
            fill = p.divider;
        painter.setBrush(fill);
        // The half-pixel inset keeps the circle's antialiased edge inside the 32 px square, where
        // it would otherwise be cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QPixmap icon = AppAssets::pixmap(m_icon, QSize(m_iconSize, m_iconSize), devicePixelRatioF(), p.primaryText);
        // Centres the icon: with an 18 px icon in the 32 px button, both offsets are (32 - 18) / 2
        // = 7.
        painter.drawPixmap(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0), icon);
        if (FocusFrame::shows(this)) {
            // The brush is cleared so that the ring does not paint over the icon. The 1.5 px pen
            // reaches 0.75 px outside its ellipse, so the 1 px inset keeps it within the widget.
            painter.setPen(QPen(p.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QString m_icon;
    int m_iconSize;
};

std::optional<QString> nonEmptyName(const QVariantMap &record)
{
    // A missing key gives an invalid variant, and a value of another type, such as a number, is
    // refused rather than converted; both count as no name.
    const QVariant name = record.value(QStringLiteral("name"));
    if (name.typeId() == QMetaType::QString && !name.toString().isEmpty())
        return name.toString();
    return std::nullopt;
}

} // namespace

CommonAppBar::CommonAppBar(std::optional<QFont> titleStyle, int barHeight, std::function<void()> onEdit,
                           QWidget *parent)
    : QWidget(parent)
    , m_titleStyle(std::move(titleStyle))
    , m_height(barHeight)
    , m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("commonAppBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // The callback is optional, and calling an empty std::function throws, so it is tested at each
    // click.
    m_edit = _buildActionButton([this] {
        if (m_onEdit)
            m_onEdit();
    }, S::of(this).edit(), QStringLiteral("assets/images/home_v14/header_edit.svg"));
    m_manual = _buildActionButton([this] { _launchUserManual(); }, S::of(this).linkUserManual(),
                                  QStringLiteral("assets/images/svg/icon_home_manual.svg"));
    m_edit->setObjectName(QStringLiteral("appBarEdit"));
    m_manual->setObjectName(QStringLiteral("appBarManual"));
    row->addWidget(m_edit);
    row->addSpacing(12);
    row->addWidget(m_manual);
}

QAbstractButton *CommonAppBar::_buildActionButton(std::function<void()> onTap, const QString &label, const QString &iconAsset)
{
    auto *button = new AppBarActionButton(iconAsset, 18, this);
    button->setAccessibleName(label);
    button->setToolTip(label);
    connect(button, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    return button;
}

QSize CommonAppBar::sizeHint() const
{
    return QSize(402, m_height);
}

void CommonAppBar::bindProviders()
{
    auto *mdns = AppScope::find<MdnsDeviceProvider>(this);
    auto *dac = AppScope::find<DacDeviceProvider>(this);
    // Rebinding runs on every show, so connections change only when the provider differs;
    // otherwise each show would add another repaint per change. The old provider is disconnected
    // first. The pointers are QPointers and turn null by themselves if a provider is destroyed.
    if (mdns != m_mdns) {
        if (m_mdns)
            disconnect(m_mdns, nullptr, this, nullptr);
        m_mdns = mdns;
        if (mdns)
            connect(mdns, &MdnsDeviceProvider::changed, this, qOverload<>(&QWidget::update));
    }
    if (dac != m_dac) {
        if (m_dac)
            disconnect(m_dac, nullptr, this, nullptr);
        m_dac = dac;
        if (dac)
            connect(dac, &DacDeviceProvider::changed, this, qOverload<>(&QWidget::update));
    }
}

void CommonAppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    bindProviders();
    if (!m_savedNameStarted) {
        m_savedNameStarted = true;
        // The read waits for the next turn of the event loop, so the first paint does not depend
        // on it. With the bar as context, the call is dropped if the bar is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_savedName = _getSavedDeviceName();
            m_savedNameDone = true;
            update();
        });
    }
}

void CommonAppBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::ParentChange)
        bindProviders();
}

void CommonAppBar::retranslate()
{
    // The labels were copied into the buttons as plain strings, so a language change has to set
    // them again.
    m_edit->setAccessibleName(S::of(this).edit());
    m_edit->setToolTip(S::of(this).edit());
    m_manual->setAccessibleName(S::of(this).linkUserManual());
    m_manual->setToolTip(S::of(this).linkUserManual());
}

std::optional<QString> CommonAppBar::_getSavedDeviceName()
{
    PreferencesUtils &prefs = PreferencesUtils::instance();
    // A last connected device without a usable name falls through to the recent list, of which
    // only the first entry is tried.
    if (const std::optional<QVariantMap> last = prefs.getLastConnectedDevice())
        if (const auto name = nonEmptyName(*last))
            return name;
    const QList<QVariantMap> recent = prefs.getRecentDevices();
    if (!recent.isEmpty())
        return nonEmptyName(recent.first());
    return std::nullopt;
}

QString CommonAppBar::title() const
{
    // The first provider wins: once its device is in use, the second is not asked, even if that
    // device's name is empty. An empty name moves on to the saved one below.
    std::optional<QString> name;
    if (m_mdns && m_mdns->isHttpMainPathUsable() && m_mdns->currentDevice())
        name = m_mdns->currentDevice()->name;
    else if (m_dac && m_dac->isConnected() && m_dac->connectedDevice())
        name = m_dac->connectedDevice()->name;
    if (name && !name->isEmpty())
        return *name;
    // With devices configured but none giving a name, the title stays blank instead of showing a
    // saved name.
    if (m_dac && m_dac->hasConfiguredDevices())
        return QString();
    if (m_savedNameDone && m_savedName)
        return *m_savedName;
    return QString();
}

void CommonAppBar::paintEvent(QPaintEvent *)
{
    const QString text = title();
    if (text.isEmpty())
        return;
    const ThemePalette p = ThemePalette::of(this);
    QFont font = m_titleStyle.value_or(p.headlineFont());
    font.setBold(true);
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(p.primaryText);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Room kept free for the buttons: 32 + 32 + 12 between them + 24 before the title = 100. In a
    // bar 402 px wide, the 16 px margins leave 370, so the title gets 270. The 12 must match the
    // spacing in the constructor's row.
    const int buttons = m_manual->width() + m_edit->width() + 12 + 24;
    QRect area = rect().adjusted(16, 0, -16, 0);
    if (rtl)
        area.setLeft(area.left() + buttons);
    else
        area.setRight(area.right() - buttons);
    // Elided with the metrics of the bold font set above; measuring another weight could cut the
    // text at the wrong place.
    const QString shown = elidedInOwnDirection(QFontMetrics(font), text, area.width());
    // The side is already chosen from the layout direction, so AlignAbsolute stops Qt from
    // mirroring left and right a second time.
    painter.drawText(area, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), shown);
}

QString CommonAppBar::manualUrl() const
{
    // The locale provider's choice comes first; without a provider in scope, the active locale
    // decides. Both go through the same canonical form before the lookup.
    const LocaleProvider *locale = AppScope::find<LocaleProvider>(this);
    const QString code = locale ? LocaleProvider::canonicalLanguageCode(locale->locale().languageCode)
                                : LocaleProvider::canonicalLanguageCode(ActiveLocale::instance().languageCode());
    return AppConstants::manualUrlForLanguageCode(code);
}

void CommonAppBar::_launchUserManual()
{
    // The address and both messages are made now, while the bar surely exists, because the
    // deferred call may outlive it. Its context is the application, so the launch still happens if
    // the bar is gone; then only the toast is skipped and the failure is still logged.
    const QString url = manualUrl();
    const QString message = S::of(this).errorCannotOpenUrl(url);
    const QString told = S::of(this).errorCannotOpenBrowser();
    // The tap does not wait for the launch; a failure is logged as an uncaught error with the
    // address and told to the user (a desktop without a browser opens nothing).
    QTimer::singleShot(0, qApp, [url, message, told, self = QPointer<CommonAppBar>(this)] {
        if (PlatformPlugins::urlLauncher().launch(QUrl(url)))
            return;
        if (self)
            ToastUtils::show(self, told);
        DiagnosticLogService::instance().reportUncaughtError(
                QStringLiteral("CommonAppBar._launchUserManual"),
                std::make_exception_ptr(std::runtime_error(message.toStdString())));
    });
}
