#include "kugou/kugou_test_support.h"
#include "kugou/support/kugou_open_api_fake.h"
#include "core/utils/large_reply.h"
#include "kugoumusic/data/constants/kugou_open_api_paths.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

using namespace kugoutest;
using kugoufake::KugouOpenApiFake;

namespace {

const QHostAddress kLargeListFakeHost(QStringLiteral("127.0.91.2"));

// Counts the ticks of a timer on this thread that came while a reply was read on a worker: the
// thread was free to draw during the read.
struct UiTicksDuringWorkerRead {
    QTimer timer;
    int ticks = 0;
    UiTicksDuringWorkerRead()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (LargeReply::readsInFlight() > 0)
                ++ticks;
        });
        timer.start();
    }
};

} // namespace

// A long list from the open API is decoded and read off the UI thread and arrives whole.
class KugouLargeListTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_logDir;
    KugouOpenApiFake m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(DiagnosticLogService::instance().initialize(m_logDir.path()));
        QVERIFY(m_fake.start(kLargeListFakeHost));
        m_fake.setPkey(QStringLiteral("kgpk_test_5e1f"));
    }

    void init()
    {
        resetRuntime();
        setConfig(ConfigKeys::kugouOpenApiEndpoint, m_fake.baseUrl());
        m_fake.clearAnswers();
        m_fake.clearRecords();
    }

    // A playlist reply of some megabytes through the signed request: every song arrives, read on a
    // worker while the UI thread goes on.
    void longPlaylistReadOffTheUiThread()
    {
        vhtest::runCoro([this] { return longPlaylistReadOffTheUiThreadBody(); }, vhtest::waitBudget(20000));
    }
    QCoro::Task<> longPlaylistReadOffTheUiThreadBody()
    {
        constexpr int kSongs = 20000;
        Json songs = Json::array();
        for (int i = 0; i < kSongs; ++i)
            songs.push_back(Json{{"song_name", "Song " + std::to_string(i)}, {"song_id", std::to_string(i)}, {"duration", 180000 + i}});
        const KugouOpenApiFake::Answer answer = KugouOpenApiFake::success(Json{{"songs", std::move(songs)}});
        VH_CO_VERIFY(LargeReply::isLarge(answer.body.size()));
        m_fake.answer(QString::fromLatin1(KugouOpenApiPaths::playlistSongs), answer);

        KugouMusicHomeService service;
        UiTicksDuringWorkerRead watch;
        QCoro::Task<QList<KugouPlaylistSong>> reading = service._fetchPlaylistSongsPreview(QStringLiteral("pl9"), kSongs);
        const QList<KugouPlaylistSong> read = co_await std::move(reading);
        VH_CO_COMPARE(read.size(), kSongs);
        VH_CO_COMPARE(read.front().songName, QStringLiteral("Song 0"));
        VH_CO_COMPARE(read.back().songId, QString::number(kSongs - 1));
        VH_CO_COMPARE(read.back().duration, qint64(180000 + kSongs - 1));
        VH_CO_VERIFY2(watch.ticks > 0, "the UI thread never ran while the reply was read");
        VH_CO_COMPARE(LargeReply::readsInFlight(), 0);
    }
};
VH_TEST_CLASS(KugouLargeListTest)

#include "kugou_large_list_test.moc"
