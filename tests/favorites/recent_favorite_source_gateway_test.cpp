#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"
#include "data/services/websocket_service.h"
#include "features/unified_favorites/data/favorite_sections.h"
#include "features/unified_favorites/data/recent_favorite_source_gateway.h"
#include "features/unified_favorites/device_favorite_availability_service.h"
#include "providers/mdns_device_provider.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include "device_simulator.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"

#include <QtTest/QtTest>

namespace {

const QString kRecentFavoriteSourceGatewayHost = QStringLiteral("127.0.171.6");
const QString kRecentFavoriteSourceGatewaySn = QStringLiteral("FAV-SIM-3");

} // namespace

// The recently played list as a favourites source, against the simulator's scripted history
// (records of every origin in turn: library, NetEase, Kugou, Apple Music, an unknown service).
class RecentFavoriteSourceGatewayTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    WebSocketService m_ws;
    std::unique_ptr<MdnsDeviceProvider> m_mdns;
    std::shared_ptr<DeviceFavoriteAvailabilityService> m_availability;
    // Shared with the loader made in gateway(), which holds its own copy of the pointer, so
    // gateways built in one test add to the same count.
    std::shared_ptr<int> m_appleAsks = std::make_shared<int>(0);

    // Both test bodies call this first. Whichever runs second finds the HTTP path usable and
    // returns at once, so the tests can run in either order or alone.
    QCoro::Task<bool> connect()
    {
        if (m_mdns->isHttpMainPathUsable())
            co_return true;
        ServiceInfo d{.name = QStringLiteral("Favourites Sim"), .hostName = kRecentFavoriteSourceGatewayHost, .address = kRecentFavoriteSourceGatewayHost, .port = 5000};
        d.sn = kRecentFavoriteSourceGatewaySn;
        PreferencesUtils::instance().init();
        PreferencesUtils::instance().saveLastConnectedDevice(d.name, kRecentFavoriteSourceGatewayHost, 5000, QString(), kRecentFavoriteSourceGatewaySn);
        co_return co_await m_mdns->connectToDevice(d);
    }

    // Builds a gateway for one region setting. The Apple loader counts its calls; the other two
    // answer available without counting, so a changed count is due to Apple Music alone.
    RecentFavoriteSourceGateway gateway(std::optional<bool> inGreaterChina)
    {
        auto asks = m_appleAsks;
        auto available = []() -> QCoro::Task<FavoriteAvailability> { co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, {}}; };
        auto apple = [asks]() -> QCoro::Task<FavoriteAvailability> {
            ++*asks;
            co_return FavoriteAvailability{FavoriteAvailabilityStatus::available, QString()};
        };
        return RecentFavoriteSourceGateway(DeviceClients::instance().library(), DeviceClients::instance().libraryEdits(), m_availability, inGreaterChina,
                                           RecentPlayedVisibilityFilter::fromLoaders(apple, available, available));
    }

    static FavoriteSectionDefinition recentSection() { return FavoriteSections::of(FavoriteSource::recent).first(); }

    // Takes the task by value and awaits it inside the try, so a failure raised during the load is
    // caught here. Null means the load succeeded; an exception of another type passes on to the
    // caller.
    static QCoro::Task<std::optional<FavoriteGatewayFailure>> failureOf(QCoro::Task<FavoritePage> task)
    {
        try {
            co_await std::move(task);
        } catch (const FavoriteGatewayFailure &failure) {
            co_return failure;
        }
        co_return std::nullopt;
    }

    QCoro::Task<> pagesBody()
    {
        VH_CO_VERIFY(co_await connect());
        m_sim->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 20, .mixedOrigins = true};
        RecentFavoriteSourceGateway recent = gateway(false);
        // The availability check may ask Apple Music too, so the counter is zeroed after it and
        // the counts below belong to loadSection alone.
        VH_CO_COMPARE((co_await recent.checkAvailability()).status, FavoriteAvailabilityStatus::available);
        *m_appleAsks = 0;
        // Outside the region NetEase and Kugou go; pages are read until four are visible.
        const FavoritePage first = co_await recent.loadSection(recentSection(), 4);
        // Traced by origin: records 0 to 3 leave library and Apple Music, records 4 to 7 leave the
        // unknown service and library. That makes four visible items after eight records, hence
        // the cursor o8.
        VH_CO_COMPARE(first.items.size(), 4);
        VH_CO_VERIFY(first.nextCursor == FavoritePageCursor(FavoriteTokenCursor{QStringLiteral("o8")}));
        // No total is given, although the history holds 20 records.
        VH_CO_VERIFY(!first.total);
        VH_CO_COMPARE(first.items.at(0).originSource, std::optional<FavoriteSource>(FavoriteSource::local));
        VH_CO_COMPARE(first.items.at(1).originSource, std::optional<FavoriteSource>(FavoriteSource::appleMusic));
        // The unknown service's record: shown, not playable, no origin.
        VH_CO_VERIFY(!first.items.at(2).originSource);
        VH_CO_VERIFY(!first.items.at(2).isPlayable);
        VH_CO_VERIFY(first.items.at(0).isPlayable);
        VH_CO_COMPARE(first.items.at(0).source, FavoriteSource::recent);
        // std::get throws if the item carries another kind of reference, so this line also checks
        // the kind.
        const auto &ref = std::get<RecentSongFavoriteRef>(first.items.at(0).ref);
        VH_CO_COMPARE(ref.recordId, qint64(200000));
        VH_CO_VERIFY(ref.isRemovable);
        // One question served the whole load, though it went through eight records to fill the
        // page.
        VH_CO_COMPARE(*m_appleAsks, 1);

        // A further page asks no service again; a first page does.
        const FavoritePage second = co_await recent.loadSection(recentSection(), 4, first.nextCursor);
        VH_CO_VERIFY(!second.items.isEmpty());
        VH_CO_COMPARE(*m_appleAsks, 1);
        // Called without a cursor, so it counts as a first page again; the page itself is not
        // needed, just the second question it causes.
        co_await recent.loadSection(recentSection(), 4);
        VH_CO_COMPARE(*m_appleAsks, 2);

        // Inside the region everything shows.
        RecentFavoriteSourceGateway china = gateway(true);
        const FavoritePage all = co_await china.loadSection(recentSection(), 5);
        VH_CO_COMPARE(all.items.size(), 5);
        // This is the NetEase record that the gateway outside the region left out between the
        // library and Apple Music records.
        VH_CO_COMPARE(all.items.at(1).originSource, std::optional<FavoriteSource>(FavoriteSource::netease));

        // An offset cursor is refused with a failure. It is not quietly read as a request for the
        // first page.
        const auto wrongKind = co_await failureOf(recent.loadSection(recentSection(), 4, FavoriteOffsetCursor{4}));
        VH_CO_VERIFY(wrongKind && wrongKind->kind() == FavoriteFailureKind::server);
        VH_CO_COMPARE(wrongKind->message(), QStringLiteral("最近播放分页参数无效"));

        // The simulator now hands back a cursor that does not advance. The gateway has to notice
        // this and fail, since following such a cursor would repeat the same read without end.
        m_sim->libraryState().recentHistory->stuckCursor = true;
        const auto stuck = co_await failureOf(recent.loadSection(recentSection(), 2, FavoriteTokenCursor{QStringLiteral("o2")}));
        VH_CO_VERIFY(stuck.has_value());
        VH_CO_COMPARE(stuck->message(), QStringLiteral("最近播放分页游标没有推进"));
        m_sim->libraryState().recentHistory.reset();
    }

    QCoro::Task<> removalBody()
    {
        VH_CO_VERIFY(co_await connect());
        // Without mixed origins and with the region filter open, all six records are visible, so
        // the item counts below follow the history directly.
        m_sim->libraryState().recentHistory = devicesim::SimRecentHistory{.contract = 2, .records = 6};
        RecentFavoriteSourceGateway recent = gateway(true);
        VH_CO_VERIFY(co_await recent.checkItemRemovalAvailability());
        const FavoritePage page = co_await recent.loadSection(recentSection(), 6);
        VH_CO_COMPARE(page.items.size(), 6);

        // Taken just before the refused removal, so an equal count afterwards proves that the
        // refusal was decided without a request to the player.
        const int before = int(m_sim->requests().size());
        // A record of the first contract cannot be removed, and nothing is asked.
        FavoriteItem older = page.items.at(0);
        std::get<RecentSongFavoriteRef>(older.ref).isRemovable = false;
        const FavoriteItemRemovalResult refused = co_await recent.removeItem(older);
        VH_CO_VERIFY(!refused.success);
        VH_CO_COMPARE(refused.message, QStringLiteral("最近播放记录标识无效"));
        VH_CO_COMPARE(int(m_sim->requests().size()), before);

        // The untouched second item still has its removable reference, so this call reaches the
        // player; the reload then shows five of the six records.
        const FavoriteItemRemovalResult removed = co_await recent.removeItem(page.items.at(1));
        VH_CO_VERIFY(removed.success);
        VH_CO_VERIFY(!removed.message.isEmpty());
        const FavoritePage after = co_await recent.loadSection(recentSection(), 6);
        VH_CO_COMPARE(after.items.size(), 5);

        m_sim->libraryState().variants.recentRemoveUnsupported = true;
        VH_CO_VERIFY(!co_await recent.checkItemRemovalAvailability());
        // The simulator outlives this test, so the variant is switched back along with the
        // history.
        m_sim->libraryState().variants.recentRemoveUnsupported = false;
        m_sim->libraryState().recentHistory.reset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kRecentFavoriteSourceGatewayHost);
        config.sn = kRecentFavoriteSourceGatewaySn;
        config.songs = 12;
        // Removal by record id goes through the player's sync commands.
        config.features = {QStringLiteral("scanSyncV2")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        m_ws.setAutoReconnectEnabled(false);
        MdnsDeviceProvider::Services services;
        services.webSocket = &m_ws;
        // Gives a fixed local address, so connecting does not depend on the network interfaces of
        // the machine.
        services.localAddressFor = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("127.0.0.1"); };
        m_mdns = std::make_unique<MdnsDeviceProvider>(services);
        // Keeps a plain pointer to the provider, which is why cleanupTestCase drops the
        // availability service first, then the provider, and the simulator last.
        m_availability = std::make_shared<DeviceFavoriteAvailabilityService>(m_mdns.get());
    }
    void cleanupTestCase()
    {
        m_availability.reset();
        m_mdns.reset();
        m_sim.reset();
    }

    void pagesAndFilter() { VH_RUN_CORO(pagesBody()); }
    void removal() { VH_RUN_CORO(removalBody()); }
};

VH_TEST_CLASS(RecentFavoriteSourceGatewayTest)
#include "recent_favorite_source_gateway_test.moc"
