/*
 * Checks the rules for the favourite button and for editing song information, and the waiter that
 * holds until the playback state confirms a command. The policies are plain calls on values, while
 * the waiter needs a running event loop, so its checks sit in a coroutine that a test slot runs to
 * its end. The waiter is driven by two predicates and by the provider's notifications, so a flag
 * has to change before the provider notifies.
 */
#include "music_provider_test_support.h"

#include "data/models/favorite_action_policy.h"
#include "providers/playback/playback_confirmation_waiter.h"
#include "data/models/song_information_edit_policy.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

using namespace mptest;
using namespace std::chrono_literals;

namespace {

// Returns an optional so that the result can stand in for "no capabilities" in the same argument.
// Capabilities other than these two keep their defaults.
std::optional<NowPlayingCapabilities> caps(bool canFavorite, bool canUnfavorite)
{
    NowPlayingCapabilities c;
    c.canFavorite = canFavorite;
    c.canUnfavorite = canUnfavorite;
    return c;
}

} // namespace

class MusicProviderPoliciesTest : public QObject {
    Q_OBJECT

    QCoro::Task<> waiterBody()
    {
        MusicProvider provider;
        // Both predicates read these flags by reference. The flags live in the coroutine's frame
        // and so survive each suspension, and one wait sees the changes made by the timers.
        bool relevant = true;
        bool confirmed = true;
        const auto isRelevant = [&] { return relevant; };
        const auto isConfirmed = [&] { return confirmed; };
        // Already confirmed: the wait returns true although nothing notifies.
        VH_CO_VERIFY(co_await PlaybackConfirmationWaiter::wait(isRelevant, isConfirmed, &provider));

        // Confirmed by a later notification.
        confirmed = false;
        // The flag is set before setPlayMode, since the notification is what makes the waiter look
        // again; set afterwards, it would be missed. Each step uses a new mode, so that each call
        // is a real change.
        QTimer::singleShot(20ms, &provider, [&] {
            confirmed = true;
            provider.setPlayMode(1);
        });
        VH_CO_VERIFY(co_await PlaybackConfirmationWaiter::wait(isRelevant, isConfirmed, &provider));

        // The user moved on: the wait ends false on the next notification.
        confirmed = false;
        QTimer::singleShot(20ms, &provider, [&] {
            relevant = false;
            provider.setPlayMode(2);
        });
        VH_CO_VERIFY(!(co_await PlaybackConfirmationWaiter::wait(isRelevant, isConfirmed, &provider)));

        // Nothing confirms it: false at the time limit, and later notifications reach no waiter.
        relevant = true;
        VH_CO_VERIFY(!(co_await PlaybackConfirmationWaiter::wait(isRelevant, isConfirmed, &provider, 50ms)));
        provider.setPlayMode(3);
        // Gives the event loop a turn while the provider and the flags still exist, so that a late
        // resumption would show here.
        co_await QCoro::sleepFor(10ms);
    }

private Q_SLOTS:
    // With v2 only the capabilities count: a local track without them stays disabled. Without v2,
    // a local track or a managed app enables the button.
    void favoriteButton_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("withCaps");
        QTest::addColumn<bool>("isFavorite");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("infoJson");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("v2 without capabilities") << true << false << false << true << "" << false;
        QTest::newRow("v2 favourite, cannot unfavourite") << true << true << true << true << "" << false;
        QTest::newRow("v2 not favourite, can favourite") << true << true << false << false << "" << true;
        QTest::newRow("legacy local") << false << false << false << true << "" << true;
        QTest::newRow("legacy nothing known") << false << false << false << false << "" << false;
        QTest::newRow("legacy managed app") << false << false << false << false
                                            << "{'metadataKeySource':'com.velmora.kugouhifi','title':'x'}" << true;
        QTest::newRow("legacy other app") << false << false << false << false
                                          << "{'metadataKeySource':'com.example.app','title':'x'}" << false;
    }
    void favoriteButton()
    {
        QFETCH(bool, v2);
        QFETCH(bool, withCaps);
        QFETCH(bool, isFavorite);
        QFETCH(bool, local);
        QFETCH(QString, infoJson);
        QFETCH(bool, enabled);
        const std::optional<ThirdPartyMusicInfo> record =
            infoJson.isEmpty() ? std::nullopt : std::optional(info(infoJson.toUtf8().constData()));
        // The capabilities, when present, are always "can favourite, cannot unfavourite", so
        // isFavorite selects which one is asked: true gives false, false gives true. The record is
        // handed over as a pointer and must outlive the call.
        QCOMPARE(FavoriteActionPolicy::isEnabled(std::nullopt, withCaps ? caps(true, false) : std::nullopt, isFavorite, v2,
                                                 local, record ? &*record : nullptr),
                 enabled);
    }

    // Only a plain file can be edited. A sheet is refused whatever the case of its suffix, and so
    // are an item with a track number, a blank path and an external id.
    void songInformationEdit()
    {
        QVERIFY(!SongInformationEditPolicy::canEdit(song(QStringLiteral("a"), QStringLiteral("/m/Live.CUE"))));
        QVERIFY(SongInformationEditPolicy::canEdit(song(QStringLiteral("a"), QStringLiteral("/m/a.flac"))));
        QVERIFY(!SongInformationEditPolicy::canEdit(song(QStringLiteral("a"), QStringLiteral("/m/a.flac"), {}, {}, 3)));
        QVERIFY(!SongInformationEditPolicy::canEdit(song(QStringLiteral("a"), QStringLiteral("  "))));
        QVERIFY(!SongInformationEditPolicy::canEdit(song(QStringLiteral("a"), QStringLiteral("external_com.velmora.kugouhifi:1"))));
    }

    void confirmationWaiter() { VH_RUN_CORO(waiterBody()); }
};

VH_TEST_CLASS(MusicProviderPoliciesTest)
#include "music_provider_policies_test.moc"
