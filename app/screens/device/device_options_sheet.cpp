/*
 * Decides which actions a device offers and presents them as a modal bottom sheet. The caller
 * turns the device's state into entries with deviceOptionEntries() and passes them to
 * showDeviceOptionsSheet(), which pushes a route that builds the sheet. A click travels from the
 * row through chosen() to the navigator, which pops the route with the option as an int. The sheet
 * runs no action itself; whoever holds the returned future does.
 */
#include "screens/device/device_options_sheet.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/bottom_sheet.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/themed_label.h"
#include "kit/widgets/common/ui_text.h"
#include "kit/widgets/music/song_action_sheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;
constexpr double kMaxHeightFraction = 0.7;

// One plain text row of the sheet; it highlights under the pointer and when pressed.
class OptionRow : public QAbstractButton {
public:
    OptionRow(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(text);
    }
    QSize sizeHint() const override { return QSize(200, kRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        // Pressed is tested first because a pressed row is usually under the pointer too; keyboard
        // focus shares the hover colour.
        if (isDown())
            painter.fillRect(rect(), p.rowPressed);
        else if (underMouse() || FocusFrame::shows(this))
            painter.fillRect(rect(), p.rowHover);
        painter.setPen(p.primaryText);
        painter.setFont(p.bodyFont());
        // AlignLeading follows the layout direction, and the padding is equal on both sides, so
        // the row needs no separate right-to-left case.
        painter.drawText(rect().adjusted(p.pagePadding, 0, -p.pagePadding, 0), Qt::AlignVCenter | Qt::AlignLeading, text());
    }
};

} // namespace

QList<DeviceOption> deviceOptionEntries(const DeviceOptionValues &v)
{
    using O = DeviceOption;
    // This has to come before the plain isConnected test, which a connected DAC would also pass
    // and then get the player's entries.
    if (v.isConnected && v.isDac)
        return {O::disconnect, O::rename, O::reconfigureNetwork, O::deleteDevice};
    if (v.isConnected)
        return {O::restart, O::shutdown, O::screenMirroring, O::disconnect, O::rename, O::networkDetection, O::deleteDevice};
    // The rest is built up piece by piece. A saved DAC that is offline and idle gives connect,
    // reconfigureNetwork, deleteDevice; an online player that is busy gives networkDetection,
    // deleteDevice. Deleting is offered in every state.
    QList<DeviceOption> out;
    if ((v.isOnline || v.isSavedDac) && !v.isBusy)
        out.append(O::connect);
    if (v.isSavedDac)
        out.append(O::reconfigureNetwork);
    if (v.isOnline)
        out.append(O::networkDetection);
    out.append(O::deleteDevice);
    return out;
}

QString deviceOptionLabel(const QWidget *context, DeviceOption option)
{
    const S &s = S::of(context);
    switch (option) {
    case DeviceOption::connect:
        return s.buttonConnectDevice();
    case DeviceOption::disconnect:
        return s.buttonDisconnect();
    case DeviceOption::rename:
        return s.buttonRename();
    case DeviceOption::reconfigureNetwork:
        return localizedUiText(context, QStringLiteral("重新配网"));
    case DeviceOption::deleteDevice:
        return s.buttonDeleteDevice();
    case DeviceOption::restart:
        return s.buttonRestartDevice();
    case DeviceOption::shutdown:
        return s.buttonShutdownDevice();
    case DeviceOption::screenMirroring:
        return s.buttonScreenMirroringDevice();
    case DeviceOption::networkDetection:
        return s.buttonNetworkDetection();
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new option lacks a label.
    return QString();
}

DeviceOptionsSheet::DeviceOptionsSheet(const QString &title, const QList<DeviceOption> &entries, int maxHeight, QWidget *parent)
    : QWidget(parent)
    , m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("deviceOptionsSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto *heading = new ThemedLabel(title, ThemedLabel::Role::title, this);
    heading->setObjectName(QStringLiteral("deviceOptionsTitle"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(16, 4, 16, 12);
    column->addWidget(heading);
    column->addWidget(newSheetDivider({}, this));

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(0);
    for (DeviceOption option : entries) {
        auto *row = new OptionRow(deviceOptionLabel(this, option), list);
        row->setObjectName(QStringLiteral("deviceOption_%1").arg(int(option)));
        // The option is captured by value because the loop variable is gone by the time of a
        // click.
        connect(row, &QAbstractButton::clicked, this, [this, option] { Q_EMIT chosen(option); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    // Takes up spare height, so that a few rows stay together at the top and are not spread out.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

QSize DeviceOptionsSheet::sizeHint() const
{
    // Must follow the margins set in the constructor: 16 around the heading, about 40 for its
    // text, 1 for the divider, then the rows and 12 below. Seven entries want 69 + 7 * 52 = 433;
    // in a navigator 500 high the limit is 350, so the rows scroll. A limit of 0 or less means no
    // limit.
    const int wanted = 4 + 12 + 40 + 1 + int(m_rows.size()) * kRowHeight + 12;
    return QSize(320, m_maxHeight > 0 ? std::min(wanted, m_maxHeight) : wanted);
}

RouteFuture showDeviceOptionsSheet(QWidget *context, const QString &title, const QList<DeviceOption> &entries)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return RouteFuture::completed();
    // Measured once at opening, so a later resize of the window leaves the limit as it was.
    const int maxHeight = int(navigator->height() * kMaxHeightFraction);
    auto *route = new ModalBottomSheetRoute(
        [title, entries, maxHeight]() -> QWidget * {
            auto *sheet = new DeviceOptionsSheet(title, entries, maxHeight);
            QObject::connect(sheet, &DeviceOptionsSheet::chosen, sheet, [sheet](DeviceOption option) {
                // The sheet closes first; the caller runs the action once it has.
                if (Navigator *owner = Navigator::of(sheet); owner && owner->currentRoute()
                                                             && owner->currentRoute()->page()
                                                             && owner->currentRoute()->page()->isAncestorOf(sheet))
                    owner->pop(int(option));
            });
            return sheet;
        },
        true, RouteSettings{QStringLiteral("/device_options"), {}});
    return navigator->push(route);
}
