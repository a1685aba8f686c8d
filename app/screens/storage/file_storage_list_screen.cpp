/*
 * Builds the hub page from which the player's file sources are opened, with custom painted buttons
 * in a scrolling column. rebuildEntries() creates the whole column from m_storages, first in the
 * constructor with no volumes and again after a load. _loadFolderList() fills m_storages and runs
 * once from the event loop and then on pull to refresh. Taps go to the _open methods; favourites,
 * servers and the CD drive require a usable connection there, and favourites also wait for a
 * capability check.
 */
#include "screens/storage/file_storage_list_screen.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"
#include "core/utils/storage_display_name_utils.h"
#include "data/services/storage_client.h"
#include "generated/l10n/app_localizations.h"
#include "kit/navigation/app_navigator.h"
#include "kit/navigation/app_scope.h"
#include "kit/navigation/device_scope.h"
#include "kit/theme/pixel_font.h"
#include "screens/storage/local_storage_browse_screen.h"
#include "screens/storage/server_list_screen.h"
#include "screens/storage/storage_body_stack.h"
#include "screens/storage/storage_navigation.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/focus_frame.h"
#include "kit/widgets/common/pull_to_refresh.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/player/optical_disc_icon.h"
#include "providers/mdns_device_provider.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// One entry of the hub: a rounded card with its icon, title, optional capacity line and chevron.
class HubEntry : public QAbstractButton {
public:
    HubEntry(const QString &name, StoragePlaceIcon icon, const QString &title, const QString &subtitle, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_subtitle(subtitle)
    {
        setObjectName(name);
        // The title is stored as the button's own text, which paintEvent() reads back. Painting is
        // done entirely there, so the text isn't drawn by the base class.
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        // The 8 extra pixels make room for the capacity line.
        setFixedHeight(subtitle.isEmpty() ? 68 : 76);
    }
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette p = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QColor fill = p.isWhite ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 20);
        // Pressed is tested first because the pointer is normally over the button while it is held
        // down, and hover would otherwise hide the pressed colour.
        if (isDown())
            fill = p.rowPressed;
        else if (underMouse())
            fill = p.rowHover;
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(card, 8, 8);
        if (FocusFrame::shows(this)) {
            painter.setPen(QPen(p.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 7, 7);
        }
        // The icon box is 40 square with 16 to the edge: on a button 360 wide it starts at 16, or
        // at 304 for right to left.
        const QRectF icon(rtl ? width() - 16 - 40 : 16, (height() - 40) / 2.0, 40, 40);
        if (m_icon == StoragePlaceIcon::cdDrive)
            OpticalDiscIcon::paint(painter, icon);
        else
            StorageFileRules::paintPlaceIcon(painter, m_icon, m_icon == StoragePlaceIcon::favorites ? icon.adjusted(6, 6, -6, -6) : icon,
                                             p.isWhite);
        const int lead = 16 + 40 + 16;
        // A width of 360 leaves 248 for text: 72 go to the icon with its margins and 40 to the
        // chevron side. Left to right the text spans 72 to 320; right to left it starts at 40 and
        // ends at 288, 16 short of the icon.
        const int textWidth = width() - lead - 16 - 24;
        QFont title = pixelFont(p.bodyFont(), 16, QFont::Medium);
        const QFontMetrics tm(title);
        QFont sub = p.captionFont();
        sub.setPixelSize(13);
        const QFontMetrics sm(sub);
        // Title and capacity line are centred as one block with 4 between them; without a capacity
        // line the title is centred alone.
        const int block = tm.height() + (m_subtitle.isEmpty() ? 0 : 4 + sm.height());
        const int top = (height() - block) / 2;
        const int x = rtl ? 16 + 24 : lead;
        // The side is already chosen from rtl, so AlignAbsolute keeps Qt from swapping it once
        // more by layout direction.
        const Qt::Alignment lead_ = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        painter.setFont(title);
        painter.setPen(p.primaryText);
        painter.drawText(QRect(x, top, textWidth, tm.height()), lead_, tm.elidedText(text(), Qt::ElideRight, textWidth));
        if (!m_subtitle.isEmpty()) {
            painter.setFont(sub);
            painter.setPen(p.secondaryText);
            // The space figures read left to right in every language ("12.4 GB / 32 GB").
            painter.setLayoutDirection(Qt::LeftToRight);
            painter.drawText(QRect(x, top + tm.height() + 4, textWidth, sm.height()), lead_, sm.elidedText(m_subtitle, Qt::ElideRight, textWidth));
            painter.setLayoutDirection(layoutDirection());
        }
        // The chevron.
        const qreal cx = rtl ? 22 : width() - 22;
        // The sign of d turns the arrow. At width 360 the points run 335, 341, 335 and it points
        // right; for right to left they run 25, 19, 25 and it points left.
        const qreal d = rtl ? -3 : 3;
        painter.setPen(QPen(p.secondaryText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(cx - d, height() / 2.0 - 6), QPointF(cx + d, height() / 2.0), QPointF(cx - d, height() / 2.0 + 6)}));
    }

private:
    StoragePlaceIcon m_icon;
    QString m_subtitle;
};

} // namespace

FileStorageListScreen::FileStorageListScreen(QWidget *parent)
    : StoragePageFrame(S::of(parent).homeShortcutFiles(), parent)
    , m_scroll(new QScrollArea)
    , m_listHost(new QWidget)
    , m_list(new QVBoxLayout(m_listHost))
{
    setObjectName(QStringLiteral("fileStorageListScreen"));
    m_scroll->setObjectName(QStringLiteral("fileStorageList"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The bottom margin of 96 holds until insetsChanged() replaces it with the frame's real inset.
    m_list->setContentsMargins(16, 16, 16, 96);
    m_list->setSpacing(8);
    m_scroll->setWidget(m_listHost);
    // Set after setWidget(), which turns background filling on for the widget it scrolls.
    m_listHost->setAutoFillBackground(false);
    m_body = new StorageBodyStack(m_scroll, column());
    bodyLayout()->addWidget(m_body);
    m_refresh = new PullToRefresh(m_scroll);
    connect(m_refresh, &PullToRefresh::refreshRequested, this, [this] { QCoro::connect(_loadFolderList(), this, [] {}); });
    // There are no volumes yet, so this creates the fixed entries: favourites, servers and CD.
    rebuildEntries();
    m_body->showLoading();
    // Put off to the event loop because open() creates the page without a parent, and the load
    // looks up the device starting from this widget. With the page as context, the timer doesn't
    // fire once the page is gone.
    QTimer::singleShot(0, this, [this] { QCoro::connect(_loadFolderList(), this, [] {}); });
}

void FileStorageListScreen::open(QWidget *context)
{
    AppNavigator::push(context, [] { return new FileStorageListScreen; },
                       AppPushOptions().withBottomBarBehavior(BottomBarBehavior::hideOnScroll)
                           .withSettings(RouteSettings{QStringLiteral("/file_storage"), {}}));
}

// False both when there is no provider and when its connection can't be used; callers need not
// tell the two apart.
bool FileStorageListScreen::deviceUsable() const
{
    const MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(this);
    return provider && provider->isHttpMainPathUsable();
}

QString FileStorageListScreen::_storageDisplayName(const QWidget *context, const FolderItem &item)
{
    if (StorageDisplayNameUtils::isInternalSharedStorage(item.name, item.path))
        return S::of(context).internalSharedStorage();
    return item.name;
}

QString FileStorageListScreen::_storageSubtitle(const FolderItem &item)
{
    if (!item.availableString || !item.totalString)
        return QString();
    return *item.availableString + QStringLiteral(" / ") + *item.totalString;
}

QCoro::Task<> FileStorageListScreen::_loadFolderList()
{
    // Loads are not serialised: each reply is applied as it arrives, so the last to arrive wins.
    QPointer<FileStorageListScreen> self(this);
    // Stays empty when the device isn't usable, the reply reports failure or the request throws.
    // In these cases the hub shows its fixed entries without volumes instead of an error page.
    QList<FolderItem> storages;
    if (deviceUsable()) {
        try {
            const FolderListResponse reply =
                co_await DeviceScope::of(this).storage().getFolderList(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("local"));
            if (reply.isSuccess)
                storages = reply.folders;
        } catch (const std::exception &error) {
            LogUtils::d(QStringLiteral("Error loading folder list: ") + errorText(error));
        }
    }
    // Placed after the try block so that it covers a normal reply and an exception alike; the page
    // may have been closed during the wait in both cases.
    if (!self)
        co_return;
    // The volumes must be stored before rebuildEntries(), which reads them. Ending the refresh
    // here serves the first load and a pull alike.
    m_storages = storages;
    m_loading = false;
    m_refresh->setRefreshing(false);
    rebuildEntries();
    m_body->showContent();
}

// The stretch at the end of the layout has no widget and is skipped. Buttons replaced by a rebuild
// have already been taken out of the layout, so they don't appear here even while they await
// deletion.
QList<QWidget *> FileStorageListScreen::entries() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_list->count(); ++i)
        if (QWidget *w = m_list->itemAt(i)->widget())
            out.append(w);
    return out;
}

void FileStorageListScreen::rebuildEntries()
{
    // takeAt() hands over the layout item but leaves its widget alone, so both have to be deleted.
    // The widget goes through deleteLater(), which keeps it alive until control is back in the
    // event loop, in case one of its own signals is still being handled.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const S &s = S::of(this);
    auto add = [this](HubEntry *entry, std::function<void()> tap) {
        connect(entry, &QAbstractButton::clicked, this, std::move(tap));
        m_list->addWidget(entry);
    };
    add(new HubEntry(QStringLiteral("file-storage-favorite-icon"), StoragePlaceIcon::favorites, s.fileFavoritesTitle(), QString(), m_listHost),
        [this] { QCoro::connect(_openFavorites(), this, [] {}); });
    // The first volume gets the internal storage icon by its position, while its title is decided
    // from name and path. Object names count from 0, so the second volume is
    // "file-storage-volume-1".
    for (int i = 0; i < m_storages.size(); ++i) {
        const FolderItem &item = m_storages.at(i);
        add(new HubEntry(QStringLiteral("file-storage-volume-%1").arg(i), i == 0 ? StoragePlaceIcon::internalStorage : StoragePlaceIcon::drive,
                         _storageDisplayName(this, item), _storageSubtitle(item), m_listHost),
            [this, i] { _openStorage(i); });
    }
    add(new HubEntry(QStringLiteral("file-storage-servers"), StoragePlaceIcon::server, s.networkServerTitle(), QString(), m_listHost),
        [this] { _openServers(); });
    add(new HubEntry(QStringLiteral("file-storage-cd"), StoragePlaceIcon::cdDrive, s.cdDrive(), QString(), m_listHost), [this] { _openCd(); });
    // Takes up the spare height so the cards stay at the top. It is a layout item like the others,
    // so the next rebuild removes it as well.
    m_list->addStretch(1);
}

void FileStorageListScreen::insetsChanged()
{
    m_list->setContentsMargins(16, 16, 16, listBottomInset());
}

void FileStorageListScreen::_openStorage(int index)
{
    // The number was captured when the button was built, so it is checked against the volumes held
    // now.
    if (index < 0 || index >= m_storages.size())
        return;
    LocalStorageBrowseScreen::open(this, _storageDisplayName(this, m_storages.at(index)), m_storages.at(index).path);
}

void FileStorageListScreen::_openServers()
{
    if (!deviceUsable()) {
        ToastUtils::show(this, S::of(this).pleaseConnectDeviceFirst());
        return;
    }
    ServerListScreen::open(this);
}

void FileStorageListScreen::_openCd()
{
    if (!deviceUsable()) {
        ToastUtils::show(this, S::of(this).pleaseConnectDeviceFirst());
        return;
    }
    StorageNavigation::openCdTrackList(this);
}

QCoro::Task<> FileStorageListScreen::_openFavorites()
{
    QPointer<FileStorageListScreen> self(this);
    if (!deviceUsable()) {
        ToastUtils::show(this, S::of(this).pleaseConnectDeviceFirst());
        co_return;
    }
    // Needs no null check: deviceUsable() has just found this provider, and nothing has suspended
    // in between.
    MdnsDeviceProvider *provider = AppScope::find<MdnsDeviceProvider>(this);
    const ServiceCapabilitiesProbeResult probe = co_await provider->resolveServiceCapabilities();
    // The user may have closed the page or moved to another while the check ran. Opening
    // favourites or showing a toast then would disturb whatever is on screen.
    if (!self || !isVisible())
        co_return;
    switch (probe.status) {
    case ServiceCapabilitiesProbeStatus::available:
        // A finished check isn't enough: the capabilities must be present and include version 1 of
        // the HTTP file favourites. Otherwise the answer is the same as for an unsupported device.
        if (probe.capabilities && probe.capabilities->supportsHttpFileFavoritesV1())
            StorageNavigation::openFileFavorites(this);
        else
            ToastUtils::show(this, S::of(this).fileFavoritesBrowseUnsupported());
        break;
    case ServiceCapabilitiesProbeStatus::unsupported:
        ToastUtils::show(this, S::of(this).fileFavoritesBrowseUnsupported());
        break;
    // A failed check says nothing about what the device can do, so it has a message of its own.
    case ServiceCapabilitiesProbeStatus::failed:
        ToastUtils::show(this, S::of(this).fileFavoritesCapabilityCheckFailed());
        break;
    }
}
