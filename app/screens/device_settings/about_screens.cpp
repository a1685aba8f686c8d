/*
 * Builds the About menu and the pages for network details, firmware versions and factory reset,
 * with the reset's confirmation dialog. The pages lay out their widgets in the constructor; the
 * network and firmware pages then refill theirs from the settings provider whenever
 * onProviderChanged runs. Labels carry their size and role as dynamic properties, and a later pass
 * turns these into theme fonts and colours, since the theme is only known once a page sits in the
 * window. The reset runs as a coroutine: dialog, send, a second send over a freshly opened session
 * if the first did not go out, then a restart at the splash.
 */
#include "screens/device_settings/about_screen.h"
#include "kit/navigation/page_route.h"
#include "kit/widgets/music/song_action_sheet.h"
#include "screens/device_settings/device_info_pages_hooks.h"
#include "screens/device_settings/firmware_upgrade_screen.h"
#include "screens/device_settings/info_card_frame.h"
#include "screens/device_settings/network_settings_screen.h"
#include "screens/device_settings/restore_factory_dialog.h"
#include "screens/device_settings/restore_factory_screen.h"

#include "core/config/app_config.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/platform/platform_plugins.h"
#include "core/utils/log_utils.h"
#include "core/utils/task_utils.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/navigator.h"
#include "screens/device_settings/device_info_screen.h"
#include "screens/device_settings/device_settings_rows.h"
#include "screens/device_settings/tap_area.h"
#include "screens/splash/splash_screen.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/toast_utils.h"
#include "providers/device_settings_provider.h"
#include "providers/mdns_device_provider.h"
#include "kit/theme/text_colour.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// A menu line of the About page: the label and a chevron; the whole line takes the click.
class _AboutMenuLine : public _TapArea {
    Q_OBJECT
public:
    _AboutMenuLine(const QString &label, bool isFirst, bool isLast, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(370, 56); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the divider under the line is left out, as the last line of the card has nothing
    // below it to part from.
    bool m_last;
};

// The filing record number: grey, 12 px, underlined under the pointer; a click opens the lookup page.
class _FilingLink : public _TapArea {
    Q_OBJECT
public:
    explicit _FilingLink(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Pause between two looks at the session result while the factory reset waits; the wait can
// overrun its limit by about this much.
constexpr int kSessionPollMs = 25;

// Takes a function that makes the page, not a finished page. The route name and the translated
// title travel together in the route settings, so the three menu targets open in the same way.
void push(QWidget *context, std::function<QWidget *()> page, const char *route, const QString &title)
{
    AppNavigator::push(context, std::move(page),
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll).withSettings({QString::fromLatin1(route), title}));
}

// A label that follows the theme: device values are plain text.
QLabel *valueLabel(QWidget *parent, int px, bool secondary)
{
    // The properties set here are the contract with styleLabels: a label without "px" is never
    // restyled. Plain text format keeps a device value that happens to contain markup from being
    // rendered as rich text.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("px", px);
    label->setProperty("secondary", secondary);
    return label;
}

// Can be run again at any time, as it reads nothing but the label's properties and the current
// theme. A property that was never set gives an invalid QVariant, which reads as false, so labels
// are normal weight unless "bold" was set.
void styleLabel(QLabel *label)
{
    const ThemePalette p = ThemePalette::of(label);
    label->setFont(infoPageFont(p, label->property("px").toInt(), label->property("bold").toBool() ? QFont::Bold : QFont::Normal));
    setTextColour(label, label->property("secondary").toBool() ? p.secondaryText : p.primaryText);
}

void styleLabels(QWidget *root)
{
    // The search goes through nested children too. The "px" test leaves alone labels that did not
    // come from valueLabel, such as those of a base class or another widget.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->property("px").isValid())
            styleLabel(label);
}

// The pictures of the network cards at 30 x 20.
class NetworkPicture : public QWidget {
public:
    NetworkPicture(const QString &asset, QWidget *parent)
        : QWidget(parent)
        , m_asset(asset)
    {
        setFixedSize(30, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        // The picture is stretched over the widget's whole rectangle, so the fixed size from the
        // constructor also decides how large it is drawn.
        device_info_art::paint(painter, m_asset, QRectF(rect()), p.accent);
    }

private:
    QString m_asset;
};

} // namespace

// ---- About.

_AboutMenuLine::_AboutMenuLine(const QString &label, bool isFirst, bool isLast, QWidget *parent)
    : _TapArea(parent)
    , m_last(isLast)
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(56);
    // The first line's wash has the card's rounded top corners, the last its bottom ones.
    setWashRadius(isFirst ? 12 : 0, isLast ? 12 : 0);
}

// Mirrors by hand for right-to-left. At 370 x 56 the text runs from x = 16 to 322 and the 20 px
// chevron sits at x = 334, y = 18; right-to-left puts the chevron at x = 16 and the text from 48
// to 354. Both text boxes are 306 px wide, which is why one width serves for cutting the label in
// either direction.
void _AboutMenuLine::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    paintWash(painter);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.setFont(infoPageFont(p, 16));
    painter.setPen(p.primaryText);
    const QRect text = rect().adjusted(16, 0, -48, 0);
    painter.drawText(rtl ? rect().adjusted(48, 0, -16, 0) : text, Qt::AlignVCenter | Qt::AlignLeading,
                     painter.fontMetrics().elidedText(this->text(), Qt::ElideRight, text.width()));
    const QRectF chevron(rtl ? 16 : width() - 16 - 20, (height() - 20) / 2.0, 20, 20);
    device_settings_icons::paint(painter, rtl ? device_settings_icons::Icon::chevronLeft : device_settings_icons::Icon::chevronRight,
                                 chevron, p.iconSecondary);
    // One pixel high on the bottom row of the line, inset by 16 px on both sides to match the text
    // margin.
    if (!m_last)
        painter.fillRect(QRect(16, height() - 1, width() - 32, 1), p.divider);
}

_FilingLink::_FilingLink(const QString &text, QWidget *parent)
    : _TapArea(parent)
{
    setText(text);
    setAccessibleName(text);
    setObjectName(QStringLiteral("aboutFilingLink"));
}

// Measures with the same 12 px font that paintEvent uses; the two must change together or the text
// could be cut. The extra 16 and 8 px leave 8 px at each side and 4 px above and below the centred
// text, and enlarge the click area.
QSize _FilingLink::sizeHint() const
{
    const QFontMetrics fm(infoPageFont(ThemePalette::of(this), 12));
    return QSize(fm.horizontalAdvance(text()) + 16, fm.height() + 8);
}

void _FilingLink::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    QFont f = infoPageFont(p, 12);
    // Keyboard users get the same cue as the pointer: the underline also shows while the focus
    // frame is on the link.
    f.setUnderline(underMouse() || FocusFrame::shows(this));
    painter.setFont(f);
    painter.setPen(p.secondaryText);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

AboutScreen::AboutScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("aboutScreen"), S::of(nullptr).settingsAbout(), parent)
{
    // The base constructor needed a title before this object was a widget, so it was looked up
    // with a null context. From here on the strings can be taken for this widget, and the title is
    // set again from them.
    const S &s = S::of(this);
    setTitle(s.settingsAbout());
    auto *card = new _InfoCardFrame(this);
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // Label and handler stay side by side, so a line cannot end up with another line's action. The
    // order is also the index that menuLine() takes: 0 device information, 1 firmware, 2 factory
    // reset.
    const std::pair<QString, void (AboutScreen::*)()> items[] = {
        {s.deviceInfoTitle(), &AboutScreen::_navigateToDeviceInfo},
        {s.firmwareUpgradeTitle(), &AboutScreen::_navigateToFirmwareUpgrade},
        {s.restoreFactoryButton(), &AboutScreen::_restoreFactory},
    };
    // The bound 3 and the test i == 2 both follow the length of the table above. A new entry needs
    // both changed, otherwise it gets no line, or the rounded corners and the missing divider land
    // on the wrong one.
    for (int i = 0; i < 3; ++i) {
        auto *line = new _AboutMenuLine(items[i].first, i == 0, i == 2, card);
        line->setObjectName(QStringLiteral("aboutLine") + QString::number(i));
        connect(line, &QAbstractButton::clicked, this, items[i].second);
        lines->addWidget(line);
        m_lines.append(line);
    }
    content()->addWidget(card);
    // The stretch takes up the spare height and so pushes the filing number to the bottom of the
    // page.
    content()->addStretch(1);
    // The filing number is the same text in every language.
    m_link = new _FilingLink(AppConfig::value(ConfigKeys::websiteFilingNumber), this);
    connect(m_link, &QAbstractButton::clicked, this, &AboutScreen::_launchBeianUrl);
    content()->addWidget(m_link, 0, Qt::AlignHCenter);
    content()->addSpacing(34);
}

void AboutScreen::_navigateToDeviceInfo()
{
    push(this, [] { return new DeviceInfoScreen; }, "/device_info", S::of(this).deviceInfoTitle());
}

void AboutScreen::_navigateToFirmwareUpgrade()
{
    push(this, [] { return new FirmwareUpgradeScreen; }, "/firmware_upgrade", S::of(this).firmwareUpgradeTitle());
}

void AboutScreen::_restoreFactory()
{
    push(this, [] { return new RestoreFactoryScreen; }, "/restore_factory", S::of(this).restoreFactoryTitle());
}

void AboutScreen::_launchBeianUrl()
{
    // The address comes from the configuration, like the number shown on the link, so neither is
    // fixed in this class.
    const QString url = AppConfig::value(ConfigKeys::websiteFilingLookupUrl);
    if (PlatformPlugins::urlLauncher().launch(QUrl(url)))
        return;
    LogUtils::e(QStringLiteral("[AboutScreen] Could not launch ") + url);
    ToastUtils::show(this, S::of(this).errorCannotOpenBrowser());
}

// ---- Network.

NetworkSettingsScreen::NetworkSettingsScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("networkSettingsScreen"), S::of(nullptr).networkSettingsTitle(), parent)
{
    const S &s = S::of(this);
    setTitle(s.networkSettingsTitle());
    // The order of the cards fixes the order of m_values: Wi-Fi address, Wi-Fi MAC, Ethernet
    // address, Ethernet MAC. _networkValues returns its four texts in exactly this order, so the
    // two must be changed together.
    const std::pair<QString, QString> cards[] = {
        {QStringLiteral("assets/images/wifi_network.png"), s.networkWifi()},
        {QStringLiteral("assets/images/ethernet_network.webp"), s.networkEthernet()},
    };
    for (const auto &[picture, title] : cards) {
        auto *card = new _InfoCardFrame(this);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        auto *head = new QHBoxLayout;
        head->setSpacing(12);
        head->addWidget(new NetworkPicture(picture, card));
        QLabel *heading = valueLabel(card, 16, false);
        // valueLabel sets no weight, so the heading asks for bold through the property that
        // styleLabel looks up.
        heading->setProperty("bold", true);
        heading->setText(title);
        head->addWidget(heading, 1);
        column->addLayout(head);
        column->addWidget(newSheetDivider({}, card));
        for (const QString &label : {s.ipAddress(), s.networkMacAddress()}) {
            auto *line = new QHBoxLayout;
            line->setSpacing(16);
            QLabel *name = valueLabel(card, 14, true);
            name->setText(label);
            // A fixed column keeps the values of both rows aligned whatever the language; a longer
            // label wraps inside its 80 px instead of pushing the value aside.
            name->setFixedWidth(80);
            name->setWordWrap(true);
            line->addWidget(name, 0, Qt::AlignTop);
            QLabel *value = valueLabel(card, 14, false);
            // Lets the user mark an address with the mouse and copy it.
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setWordWrap(true);
            line->addWidget(value, 1);
            m_values.append(value);
            column->addLayout(line);
        }
        content()->addWidget(card);
    }
    content()->addStretch(1);
    // It starts no read of its own.
    followProvider(false);
    // Fills the labels at once from whatever the provider already holds. It has to come after the
    // loop, as it writes to m_values[0] to m_values[3].
    onProviderChanged();
}

void NetworkSettingsScreen::showEvent(QShowEvent *event)
{
    // The constructor gave the labels only their properties; fonts and colours are set here, each
    // time the page is shown.
    styleLabels(this);
    _InfoPage::showEvent(event);
}

// The device data has a single "ipAddress", and the Wi-Fi flag decides which card gets it. With
// the flag true the result is {address, Wi-Fi MAC, "not connected", Ethernet MAC}; with it false
// or absent the address moves to the third place. The MACs are shown whatever the connection.
// Without info all four texts are "not connected".
QStringList NetworkSettingsScreen::_networkValues(const std::optional<DeviceSettingsInfo> &info, const QWidget *context)
{
    const QString notConnected = S::of(context).deviceInfoNotConnected();
    // Points into the caller's info and is null when there is none, so it must not be kept beyond
    // this call.
    const DeviceNetWorkSettings *n = info ? &info->data.network : nullptr;
    // No info, an absent key and an empty text are treated alike and give the "not connected"
    // text.
    auto orNot = [&](const char *key) {
        const std::optional<QString> v = n ? n->text(key) : std::nullopt;
        // The reader's placeholder of a missing group is shown as it comes, in the active language.
        return v && !v->isEmpty() ? localizeHardcodedUiText(*v) : notConnected;
    };
    const bool wifi = n && n->flag("isWifiConnected").value_or(false);
    return {wifi ? orNot("ipAddress") : notConnected, orNot("wlanMacAddress"), wifi ? notConnected : orNot("ipAddress"),
            orNot("ethMacAddress")};
}

void NetworkSettingsScreen::onProviderChanged()
{
    const std::optional<DeviceSettingsInfo> none;
    // Having no provider is handled like having no data yet: an empty optional goes in and
    // placeholders come out.
    const QStringList values = _networkValues(settingsProvider() ? settingsProvider()->deviceSettingsInfo() : none, this);
    for (int i = 0; i < 4; ++i)
        m_values[i]->setText(values[i]);
}

// Reads the labels back, so the result is the text on screen, placeholders and translations
// included, not the raw device data.
QStringList NetworkSettingsScreen::values() const
{
    QStringList out;
    for (const QLabel *label : m_values)
        out.append(label->text());
    return out;
}

// ---- Firmware.

class _VersionLine : public QWidget {
public:
    _VersionLine(const QString &label, bool isLast, QWidget *parent)
        : QWidget(parent)
        , m_label(label)
        , m_last(isLast)
    {
        setFixedHeight(56);
    }
    // The one way to change the line after construction. The accessible name is rebuilt along with
    // the value because the text is painted by hand, and assistive tools would otherwise still
    // read the old one.
    void set(const QString &value, bool dot)
    {
        m_value = value;
        m_dot = dot;
        setAccessibleName(m_label + u' ' + value);
        update();
    }
    QString value() const { return m_value; }
    bool dot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.setFont(infoPageFont(p, 16));
        painter.setPen(p.primaryText);
        const QRect inner = rect().adjusted(16, 0, -16, 0);
        // The side is already chosen for the layout direction, and AlignAbsolute stops Qt from
        // mirroring it a second time in right-to-left layouts.
        painter.drawText(inner, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)), m_label);
        painter.setPen(p.secondaryText);
        // Measured with the font set above, which also draws the value. Right-to-left needs the
        // width to find the value's right end; left-to-right that end is simply the inner edge.
        const int valueWidth = painter.fontMetrics().horizontalAdvance(m_value);
        painter.drawText(inner, Qt::AlignVCenter | (Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)), m_value);
        if (m_dot) {
            // The 8 px red dot at the upper right of the value.
            const double right = rtl ? inner.left() + valueWidth + 4 : inner.right() + 4;
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.badge);
            painter.drawEllipse(QRectF(right - 4, height() / 2.0 - 14, 8, 8));
        }
        if (!m_last)
            painter.fillRect(QRect(16, height() - 1, width() - 32, 1), p.divider);
    }

private:
    QString m_label;
    QString m_value;
    bool m_last;
    bool m_dot = false;
};

FirmwareUpgradeScreen::FirmwareUpgradeScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("firmwareUpgradeScreen"), S::of(nullptr).firmwareUpgradeTitle(), parent)
{
    const S &s = S::of(this);
    setTitle(s.firmwareUpgradeTitle());
    auto *card = new _InfoCardFrame(this);
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    // The second argument says whether the line is the last: only the upper one draws a divider.
    m_current = new _VersionLine(s.firmwareUpgradeCurrentVersion(), false, card);
    m_latest = new _VersionLine(s.firmwareUpgradeLatestVersion(), true, card);
    lines->addWidget(m_current);
    lines->addWidget(m_latest);
    content()->addWidget(card);
    content()->addStretch(1);
    followProvider(true);
    // Shows what is already known without waiting for the next change. Both version lines must
    // exist by now, as they are written to without a check.
    onProviderChanged();
}

// Static rules for the version texts, apart from the widgets. Current 2.1 with latest 2.2 gives
// newer = true; equal texts, or a placeholder on either side, give false. The comparison comes
// before the current version is localised, so it works on the text as the device sent it.
FirmwareUpgradeScreen::Versions FirmwareUpgradeScreen::_versions(const std::optional<DeviceSettingsInfo> &info, const QWidget *context)
{
    const QString placeholder = S::of(context).statusUnknown();
    const DeviceAboutSettings *about = info ? &info->data.about : nullptr;
    // Turns an empty text into "no value", so that the value_or chain below moves on to the next
    // source for empty fields as well as for absent ones.
    auto text = [&](const char *key) {
        const std::optional<QString> v = about ? about->text(key) : std::nullopt;
        return v && !v->isEmpty() ? std::optional<QString>(*v) : std::nullopt;
    };
    Versions v;
    // The software version wins, then the firmware version, then the "unknown" text. With "" and
    // "1.4" the result is "1.4".
    v.current = text("software_version").value_or(text("firmware_version").value_or(placeholder));
    v.latest = text("latest_version").value_or(placeholder);
    // Plain text inequality: no version ordering.
    v.newer = v.current != placeholder && v.latest != placeholder && v.current != v.latest;
    // The reader's Chinese placeholder is shown in the active language.
    v.current = localizeHardcodedUiText(v.current);
    return v;
}

void FirmwareUpgradeScreen::onProviderChanged()
{
    const std::optional<DeviceSettingsInfo> none;
    const Versions v = _versions(settingsProvider() ? settingsProvider()->deviceSettingsInfo() : none, this);
    const S &s = S::of(this);
    m_current->set(v.current, false);
    // The lower line shows a status, not the latest version number itself. Text and dot both hang
    // on v.newer, so they cannot disagree.
    m_latest->set(v.newer ? s.versionStatusNewAvailable() : s.firmwareUpgradeAlreadyLatest(), v.newer);
}

QString FirmwareUpgradeScreen::currentText() const
{
    return m_current->value();
}

QString FirmwareUpgradeScreen::latestText() const
{
    return m_latest->value();
}

bool FirmwareUpgradeScreen::showsRedDot() const
{
    return m_latest->dot();
}

// ---- Factory reset.

namespace {

// The 120 x 42 destructive button with its bold white text.
class ResetButton : public _TapArea {
public:
    ResetButton(const QString &text, QWidget *parent)
        : _TapArea(parent)
    {
        setText(text);
        setAccessibleName(text);
        setObjectName(QStringLiteral("restoreFactoryButton"));
        setFixedSize(120, 42);
        // Half of the 42 px height, which rounds the ends of the wash into half circles.
        setWashRadius(21, 21);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        device_info_art::paint(painter, QStringLiteral("assets/images/restore_factory.png"), QRectF(rect()), QColor());
        paintWash(painter);
        // 16 px bold, smaller for a long word that would not fit the fixed button: smaller until
        // the text is no longer cut, measured as it is cut (a whole-pixel width can round a text
        // just too wide down to one that fits).
        int px = 16;
        painter.setFont(infoPageFont(p, px, QFont::Bold));
        // The text may take 120 - 12 = 108 px, the same box it is drawn in below. The loop goes
        // down one pixel at a time and stops at 10, so it always ends; a text still too wide at 10
        // px is drawn with an ellipsis.
        while (px > 10 && painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12) != text())
            painter.setFont(infoPageFont(p, --px, QFont::Bold));
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }
};

class DialogTextButton : public _TapArea {
public:
    // The destructive flag changes only the text colour; what a click does is up to whoever
    // connects the button.
    DialogTextButton(const QString &text, bool destructive, QWidget *parent)
        : _TapArea(parent)
        , m_destructive(destructive)
    {
        setText(text);
        setAccessibleName(text);
        setFixedHeight(36);
        setMinimumWidth(88);
        setWashRadius(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        paintWash(painter);
        painter.setFont(infoPageFont(p, 16, QFont::Medium));
        painter.setPen(m_destructive ? p.destructive : p.primaryText);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_destructive;
};

} // namespace

_RestoreFactoryDialog::_RestoreFactoryDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("restoreFactoryDialog"));
    setFixedSize(328, 152);
    const S &s = S::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 12);
    // The message takes all the height above the buttons and wraps within it, since the dialog's
    // size is fixed and does not grow with a longer translation.
    QLabel *message = valueLabel(this, 16, false);
    message->setText(s.restoreFactoryConfirmMessage());
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message, 1);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new DialogTextButton(s.cancel(), false, this);
    auto *confirm = new DialogTextButton(s.confirm(), true, this);
    cancel->setObjectName(QStringLiteral("restoreFactoryCancel"));
    confirm->setObjectName(QStringLiteral("restoreFactoryConfirm"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    m_cancel = cancel;
    m_confirm = confirm;
    // The buttons don't act on the device; they only hand an answer to whoever opened the dialog,
    // false for cancel and true for confirm.
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(false); });
    connect(confirm, &QAbstractButton::clicked, this, [this] { close(true); });
    styleLabels(this);
}

void _RestoreFactoryDialog::paintEvent(QPaintEvent *)
{
    const ThemePalette p = ThemePalette::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The dialog paints its own card, with the radius and colour of the current theme, read anew
    // on each paint.
    painter.setBrush(p.card);
    painter.drawRoundedRect(QRectF(rect()), p.dialogRadius, p.dialogRadius);
}

void _RestoreFactoryDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The dialog is made before it lies in the window, where the theme is known: its question
    // takes the theme's text colour once it shows (it was white on the white theme's card).
    styleLabels(this);
}

// Pops only while this dialog, or a page that contains it, is the current route. Without the test
// a further click arriving after the dialog was popped, or while another route lies on top, would
// close that other route and give it this answer.
void _RestoreFactoryDialog::close(bool confirmed)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !navigator->currentRoute() || !navigator->currentRoute()->page()
        || !(navigator->currentRoute()->page() == this || navigator->currentRoute()->page()->isAncestorOf(this)))
        return;
    navigator->pop(confirmed);
}

RestoreFactoryScreen::RestoreFactoryScreen(QWidget *parent)
    : _InfoPage(QStringLiteral("restoreFactoryScreen"), S::of(nullptr).restoreFactoryTitle(), parent)
{
    const S &s = S::of(this);
    setTitle(s.restoreFactoryTitle());
    QVBoxLayout *column = content();
    column->setSpacing(0);
    QLabel *description = valueLabel(this, 14, false);
    description->setText(s.restoreFactoryDescription());
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(12);
    // One label for each bullet, so that each wraps on its own and keeps its 4 px above and below.
    for (const QString &text : {s.restoreFactorySystemSettings(), s.restoreFactoryDownloadedData(), s.restoreFactoryMusic(),
                                s.restoreFactoryPhotos(), s.restoreFactoryOtherData()}) {
        QLabel *bullet = valueLabel(this, 16, false);
        bullet->setText(QStringLiteral("• ") + text);
        bullet->setWordWrap(true);
        bullet->setContentsMargins(0, 4, 0, 4);
        column->addWidget(bullet);
    }
    column->addSpacing(14);
    QLabel *warning = valueLabel(this, 14, true);
    warning->setText(s.restoreFactoryWarning());
    warning->setWordWrap(true);
    column->addWidget(warning);
    column->addStretch(1);
    m_button = new ResetButton(s.restoreFactoryButton(), this);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addSpacing(34);
    // A click handler cannot await, so the coroutine is started detached; the name identifies the
    // task.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        runDetached(_performFactoryReset(), QStringLiteral("RestoreFactoryScreen reset"));
    });
    styleLabels(this);
}

void RestoreFactoryScreen::showEvent(QShowEvent *event)
{
    // Built before it joined the window, the page takes the theme's colours once it shows.
    styleLabels(this);
    _InfoPage::showEvent(event);
}

// The page, and with it "this", can be destroyed during any co_await. The guarded pointers are
// therefore taken before the first one, and after each wait they are tested before a member is
// used again. The result is reported through resetFinished; a cancelled dialog or a page that has
// gone ends the coroutine without the signal.
QCoro::Task<> RestoreFactoryScreen::_performFactoryReset()
{
    QPointer<RestoreFactoryScreen> self(this);
    QPointer<DeviceSettingsProvider> settings = AppScope::find<DeviceSettingsProvider>(this);
    QPointer<MdnsDeviceProvider> connection = AppScope::find<MdnsDeviceProvider>(this);
    const RouteFuture closed = showAppDialogWith(this, [] { return new _RestoreFactoryDialog; }, true,
                                                 RouteSettings{QStringLiteral("/restore_factory_confirm"), {}});
    const QVariant answer = co_await closed;
    // A dialog dismissed without a choice gives an invalid QVariant, which reads as false, so only
    // an explicit confirmation goes on.
    if (!self || !answer.toBool())
        co_return;
    // The direct attempt comes first; a session is opened only when this one reports that nothing
    // was sent.
    bool sent = settings && settings->restoreFactory();
    if (!sent && settings && connection) {
        // The reset goes only over the WebSocket, whose session opens on demand.
        auto opened = std::make_shared<std::optional<bool>>();
        // The pointers are passed as parameters, not captured: parameters are copied into the
        // coroutine's frame, while captures would die with the temporary lambda at its first
        // suspension. The shared result has three states, empty while pending and then true or
        // false, and its shared ownership lets the task still write to it after the waiting side
        // has given up.
        runDetached([](QPointer<MdnsDeviceProvider> manager, std::shared_ptr<std::optional<bool>> result) -> QCoro::Task<> {
            // Stays false when the manager is already gone. A result is stored even then, so the
            // waiting loop ends early and does not run to its limit.
            bool ok = false;
            if (manager) {
                const bool up = co_await manager->realtime().ensureRealtimeSession(QStringLiteral("restore_factory"));
                ok = up;
            }
            *result = ok;
        }(connection, opened), QStringLiteral("RestoreFactoryScreen session"));
        QElapsedTimer clock;
        clock.start();
        const qint64 limit = DeviceInfoPagesHooks::instance().realtimeSessionWait.count();
        // Ends on a result or at the time limit, whichever comes first. With 25 ms steps a session
        // that opens after 60 ms is noticed at about 75. The loop touches only locals of the
        // coroutine, so it does not depend on the page still being there.
        while (!opened->has_value() && clock.elapsed() < limit)
            co_await QCoro::sleepFor(std::chrono::milliseconds(kSessionPollMs));
        if (!self || !settings)
            co_return;
        // An empty result means the limit passed and counts as a failure. The command is tried
        // once more and not again after that.
        if (opened->value_or(false))
            sent = settings->restoreFactory();
    }
    if (!self)
        co_return;
    if (!sent) {
        // The provider's own message is preferred for the toast; with no provider or an empty
        // message the user sees the general "try again" text.
        const QString reason = settings ? settings->errorMessage().value_or(QString()) : QString();
        LogUtils::w(QStringLiteral("[RestoreFactoryScreen] 恢复出厂设置未发送: ") + reason);
        ToastUtils::show(this, reason.isEmpty() ? S::of(this).operationFailedRetry() : reason);
        // The page stays open after a failure, so the button can be used for another try.
        Q_EMIT resetFinished(false);
        co_return;
    }
    Q_EMIT resetFinished(true);
    // The app starts over at the splash and its saved-device check.
    Navigator *root = Navigator::rootOf(this);
    if (!root)
        co_return;
    // The list is taken before the splash is pushed, so it holds just the old routes and the loop
    // below cannot remove the new one.
    const QList<Route *> below = root->routes();
    // Pushed before the old routes go, so the root navigator has a page to show throughout.
    root->push(new PageRoute([] { return new SplashScreen; }, RouteSettings{QStringLiteral("splash"), {}}));
    // This page can be removed along with the others, so nothing may use its members after the
    // loop.
    for (Route *route : below)
        root->removeRoute(route);
}

#include "about_screens.moc"
