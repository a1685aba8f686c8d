/*
 * Drives NowPlayingVisualProvider through track changes and checks which cover it picks, which
 * colours it derives and what becomes of palette results that fail or come late. FakeExtractor
 * stands in for the palette extraction, and deps() passes it in with resolvers that need no
 * network. Most tests call updateNowPlaying() and then wait with the QTRY macros, because artwork
 * and palettes arrive through coroutines. Closing the Gate holds a palette request in flight, so a
 * test can change the song, the result or the provider's life before the answer comes.
 */
#include "providers/music_provider.h"
#include "providers/now_playing_visual_provider.h"
#include "data/services/websocket_service.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <QCoro/QCoroSignal>

namespace {

// Releases the palette requests that tests hold back.
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so run() goes straight through; a test sets this to false before the update
    // whose palette it wants to hold.
    bool open = true;
    // The flag is set before the signal goes out, so a request started by a resumed waiter finds
    // the gate open and does not wait for a signal already sent.
    void release()
    {
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// Copying this struct copies the pointers and not the state, so the function given to the provider
// and the test's own object see the same counter, result and gate.
struct FakeExtractor {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    // Keys in the order of the requests; a request without a key is recorded as an empty string.
    std::shared_ptr<QList<QString>> keys = std::make_shared<QList<QString>>();
    // Read only after the gate has opened, so a test may still change it while a request is held.
    // A nullopt plays the part of a failed extraction; otherwise the first colour becomes the base
    // colour.
    std::shared_ptr<std::optional<QList<QRgb>>> result =
        std::make_shared<std::optional<QList<QRgb>>>(QList<QRgb>{0xFF203040, 0xFF101820});
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    NowPlayingVisualProvider::PaletteExtractor fn() const
    {
        // Local copies let the lambda capture the pointers instead of this, so the function does
        // not depend on the FakeExtractor staying alive.
        auto calls = this->calls;
        auto keys = this->keys;
        auto result = this->result;
        auto gate = this->gate;
        // The lambda is no coroutine itself. It hands its captures to run() as by-value
        // parameters, which live in the coroutine frame, whereas captures would go away with the
        // lambda object while the body is suspended.
        return [calls, keys, result, gate](CoverImageSource, std::optional<QString> key) {
            return run(calls, keys, result, gate, key.value_or(QString()));
        };
    }
    static QCoro::Task<std::optional<QList<QRgb>>> run(std::shared_ptr<int> calls, std::shared_ptr<QList<QString>> keys,
                                                       std::shared_ptr<std::optional<QList<QRgb>>> result,
                                                       std::shared_ptr<Gate> gate, QString key)
    {
        // Counted before the wait, so tests can watch the counter to learn that a held request is
        // in flight.
        ++*calls;
        keys->append(key);
        if (!gate->open)
            co_await qCoro(gate.get(), &Gate::opened);
        // A copy: co_return would move out of the shared value.
        std::optional<QList<QRgb>> copy = *result;
        co_return copy;
    }
};

QCoro::Task<std::optional<QString>> noCachedCover(MusicModel) { co_return std::nullopt; }
QCoro::Task<std::optional<QString>> cachedPath(QString path) { co_return path; }

// Network images are not fetched here: the address itself is the image.
QCoro::Task<std::optional<CoverImageSource>> addressAsImage(QString text)
{
    // The prefix also covers https; other text, such as a data: address, goes on to the real
    // resolver.
    if (text.startsWith(QLatin1String("http")))
        co_return CoverImageSource::fromNetwork(text.trimmed());
    co_return co_await NowPlayingVisualProvider::_resolveArtworkProvider(text);
}

NowPlayingVisualProvider::Dependencies deps(const FakeExtractor &extractor)
{
    NowPlayingVisualProvider::Dependencies d;
    d.paletteExtractor = extractor.fn();
    d.artworkResolver = &addressAsImage;
    d.cachedLocalArtworkPathResolver = &noCachedCover;
    d.deviceBaseUrl = [] { return QStringLiteral("http://127.0.0.230:5000"); };
    // One wait in milliseconds for each retry; the values are small so that tests with a failing
    // palette finish quickly.
    d.retryDelaysMs = {10, 30, 60};
    return d;
}

// Artist and source are fixed, so two tracks with the same title differ only in their covers. The
// same-song tests rely on this.
ThirdPartyMusicInfo appTrack(const QString &title, const QString &art, const QString &thumb = QString())
{
    ThirdPartyMusicInfo info;
    info.title = title;
    info.artist = QStringLiteral("Artist");
    info.metadataKeySource = QStringLiteral("com.velmora.vlmcloudmusic");
    if (!art.isEmpty())
        info.artworkUrl = art;
    if (!thumb.isEmpty())
        info.artworkThumbnailUrl = thumb;
    return info;
}

// inlineArtworkDecodes() calls this twice and compares the bytes, so it must give the same picture
// on every call.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// One temporary directory serves the whole class, so each test that writes a cover uses its own
// file name, and no test may create gone.jpg, which candidateOrder() needs to be missing.
class NowPlayingVisualProviderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Without a track the colours are empty, with a track but no palette they are fixed dark
    // greys, and without a track again they are gone.
    void coloursFollowPlayState()
    {
        FakeExtractor extractor;
        NowPlayingVisualProvider visuals(deps(extractor));
        QVERIFY(!visuals.baseColor() && !visuals.gradientColors() && !visuals.cardBackgroundColor());
        QVERIFY(!visuals.primaryContentColor() && !visuals.secondaryContentColor());

        *extractor.result = std::nullopt;
        const auto info = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        visuals.updateNowPlaying(nullptr, &info);
        // No event loop runs between the update and these checks: the fallback colours must be
        // there as soon as updateNowPlaying() returns.
        QVERIFY(visuals.hasNowPlaying());
        QCOMPARE(*visuals.baseColor(), QRgb(0xFF2E2E2E));
        QCOMPARE(*visuals.gradientColors(), (QList<QRgb>{0xFF2E2E2E, 0xFF3A3A3A, 0xFF121212}));
        QCOMPARE(*visuals.primaryContentColor(), QRgb(0xFFFFFFFF));
        // The alpha 0xB3 is 179 of 255, so this is white at about 70 percent.
        QCOMPARE(*visuals.secondaryContentColor(), QRgb(0xB3FFFFFF));
        QCOMPARE(*visuals.cardBackgroundColor(), NowPlayingVisualProvider::blendWithDarkOverlay(0xFF2E2E2E));

        visuals.updateNowPlaying(nullptr, nullptr);
        QVERIFY(!visuals.hasNowPlaying() && !visuals.baseColor());
    }

    // The text colour follows the blended base, not the raw one: white blends to (162, 163, 164)
    // and gets black text, while 0xFFC0C0C0 blends dark enough to get white text.
    void blendDecidesContentColours()
    {
        // Even a light grey blends dark; only a base near white stays light.
        QCOMPARE(NowPlayingVisualProvider::blendWithDarkOverlay(0xFFFFFFFF), qRgb(162, 163, 164));
        FakeExtractor extractor;
        *extractor.result = QList<QRgb>{0xFFFFFFFF, 0xFFEEEEEE};
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto info = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        QSignalSpy spy(&visuals, &NowPlayingVisualProvider::changed);
        visuals.updateNowPlaying(nullptr, &info);
        // The macro evaluates this again and again until it matches, so value_or() guards the
        // tries in which no colour is set.
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFFFFFFFF));
        QCOMPARE(*visuals.primaryContentColor(), QRgb(0xFF000000));
        QCOMPARE(*visuals.secondaryContentColor(), QRgb(0x8A000000));
        QCOMPARE(*visuals.gradientColors(), (QList<QRgb>{0xFFFFFFFF, 0xFFEEEEEE}));

        *extractor.result = QList<QRgb>{0xFFC0C0C0, 0xFFB0B0B0};
        const auto other = appTrack(QStringLiteral("Other"), QStringLiteral("http://h/b.jpg"));
        visuals.updateNowPlaying(nullptr, &other);
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFFC0C0C0));
        QCOMPARE(*visuals.primaryContentColor(), QRgb(0xFFFFFFFF));
    }

    // Takes the candidates away one by one: an existing local file beats the live cover, a missing
    // local file gives way to it, and without app info the track's own coverArt is used.
    void candidateOrder()
    {
        const QString local = m_dir.filePath(QStringLiteral("cover.jpg"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        // Closing writes the buffered bytes out before the provider looks at the path; the QFile
        // object itself lives to the end of the test.
        file.close();

        FakeExtractor extractor;
        NowPlayingVisualProvider visuals(deps(extractor));
        MusicModel::Overrides withLocal;
        withLocal.localPath = local;
        withLocal.coverArt = QStringLiteral("/usb/a.jpg");
        const MusicModel track = MusicModel(QStringLiteral("a.flac"), QStringLiteral("/usb/a.flac")).copyWith(withLocal);
        const auto info = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/live.jpg"));
        visuals.updateNowPlaying(&track, &info);
        QTRY_VERIFY(visuals.artworkIdentity().has_value());
        // The identity starts with the kind of candidate that won, so the prefix is enough to tell
        // local:, art:, coverArt: and cachedLocal: apart.
        QVERIFY(visuals.artworkIdentity()->startsWith(QStringLiteral("local:")));
        QCOMPARE(*visuals.artworkProvider(), CoverImageSource::fromFile(local));

        // copyWith() keeps what the overrides leave out, so noFile still carries the coverArt path
        // that the last step needs.
        MusicModel::Overrides missing;
        missing.localPath = m_dir.filePath(QStringLiteral("gone.jpg"));
        const MusicModel noFile = track.copyWith(missing);
        visuals.updateNowPlaying(&noFile, &info);
        QTRY_VERIFY(visuals.artworkIdentity().value_or(QString()).startsWith(QStringLiteral("art:http://h/live.jpg")));

        visuals.updateNowPlaying(&noFile, nullptr);
        QTRY_VERIFY(visuals.artworkIdentity().value_or(QString()).startsWith(QStringLiteral("coverArt:")));
        // The path is encoded as a query value, slashes included, so /usb/a.jpg becomes
        // %2Fusb%2Fa.jpg behind the base address from deps().
        QCOMPARE(visuals.artworkProvider()->location,
                 QStringLiteral("http://127.0.0.230:5000/music/cover?path=%2Fusb%2Fa.jpg"));
    }

    // This track names no local file and no coverArt, and there is no app info, so only the
    // resolver for cached covers is left.
    void cachedLocalCoverIsTheLastResort()
    {
        const QString cached = m_dir.filePath(QStringLiteral("cached.png"));
        QFile file(cached);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        FakeExtractor extractor;
        auto d = deps(extractor);
        // Shared because the provider keeps a copy of the lambda, which must write to the same
        // list that the test reads.
        auto asked = std::make_shared<QStringList>();
        d.cachedLocalArtworkPathResolver = [cached, asked](MusicModel track) -> QCoro::Task<std::optional<QString>> {
            asked->append(track.name());
            return cachedPath(cached);
        };
        NowPlayingVisualProvider visuals(d);
        const MusicModel track(QStringLiteral("song.flac"), QStringLiteral("/usb/song.flac"));
        visuals.updateNowPlaying(&track, nullptr);
        QTRY_VERIFY(visuals.artworkIdentity().value_or(QString()).startsWith(QStringLiteral("cachedLocal:")));
        QCOMPARE(*asked, QStringList{QStringLiteral("song.flac")});
        QCOMPARE(*visuals.artworkProvider(), CoverImageSource::fromFile(cached));
    }

    void neteaseGivesWayToDeviceThumbnail()
    {
        const auto info = appTrack(QStringLiteral("S"), QStringLiteral("https://p2.music.126.net/a.jpg"),
                                   QStringLiteral("http://10.0.0.2:5000/media/metadata/art_cover/t.jpg"));
        QCOMPARE(*NowPlayingVisualProvider::_preferredRealtimeArtwork(&info),
                 QStringLiteral("http://10.0.0.2:5000/media/metadata/art_cover/t.jpg"));
        const auto plain = appTrack(QStringLiteral("S"), QStringLiteral("https://p2.music.126.net/a.jpg"),
                                    QStringLiteral("http://h/t.jpg"));
        QCOMPARE(*NowPlayingVisualProvider::_preferredRealtimeArtwork(&plain), QStringLiteral("https://p2.music.126.net/a.jpg"));
        const auto external = appTrack(QStringLiteral("S"), QStringLiteral("EXTERNAL://cover/1"),
                                       QStringLiteral("http://10.0.0.2:5000/music/cover?path=external%3A%2F%2Fcover%2F1"));
        QVERIFY(!NowPlayingVisualProvider::_preferredRealtimeArtwork(&external));

        // A third-party track whose only cover is unreachable has no candidate at all.
        FakeExtractor extractor;
        NowPlayingVisualProvider visuals(deps(extractor));
        visuals.updateNowPlaying(nullptr, &external);
        // There is no event to wait for when nothing should happen, so pending work gets 30 ms to
        // show itself.
        QTest::qWait(30);
        QCOMPARE(*extractor.calls, 0);
        QVERIFY(!visuals.artworkProvider());
    }

    // What can change while the picture stays the same must not reach the identity: the query
    // signature, and the number in the file name, where 1712 is replaced by a fixed mark.
    void identitiesIgnoreSignaturesAndRenumbering()
    {
        using V = NowPlayingVisualProvider;
        QCOMPARE(V::_normalizeArtworkIdentity(QStringLiteral("https://h/c.jpg?sig=1")),
                 V::_normalizeArtworkIdentity(QStringLiteral("https://h/c.jpg?sig=2")));
        QCOMPARE(V::_normalizeArtworkIdentity(QStringLiteral("http://d/m/media_art_cover_third_party_1712.jpg")),
                 QStringLiteral("http://d/m/media_art_cover_third_party_<ts>.jpg"));
        // The prefix has 22 characters and the payload 100, which gives the 122 in the identity.
        // Only the first 48 characters are carried over as they are.
        const QString inline1 = QStringLiteral("data:image/png;base64,") + QString(100, QLatin1Char('A'));
        const QString identity = V::_normalizeArtworkIdentity(inline1);
        QVERIFY(identity.startsWith(QStringLiteral("mem:") + inline1.left(48) + QStringLiteral(":122:")));
    }

    void inlineArtworkDecodes() { VH_RUN_CORO(inlineTask()); }
    // QtTest runs only slots that return void, so this coroutine is reached through
    // inlineArtworkDecodes() alone.
    QCoro::Task<> inlineTask()
    {
        QString base64 = QString::fromLatin1(pngBytes().toBase64());
        // The step of 61 counts the inserted break itself, so breaks go in at 60, 121, 182 and so
        // on, with 60 characters between them. The size is read afresh on each turn because the
        // text grows.
        for (int i = 60; i < base64.size(); i += 61)
            base64.insert(i, QLatin1Char('\n'));
        const auto image = co_await NowPlayingVisualProvider::_resolveArtworkProvider(QStringLiteral("data:image/png;base64,") + base64);
        VH_CO_VERIFY(image.has_value());
        VH_CO_COMPARE(image->bytes, pngBytes());
        bool threw = false;
        try {
            // Text that is not base64 ends in an exception, not in an empty result, so callers
            // must be ready to catch it.
            co_await NowPlayingVisualProvider::_resolveArtworkProvider(QStringLiteral("data:image/png;base64,@@@"));
        } catch (const std::exception &) {
            threw = true;
        }
        VH_CO_VERIFY(threw);
    }

    // The first request and one retry for each of the three delays in deps() make four calls.
    void failingPaletteRetriesThreeTimes()
    {
        FakeExtractor extractor;
        *extractor.result = std::nullopt;
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto info = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        visuals.updateNowPlaying(nullptr, &info);
        QTRY_COMPARE(*extractor.calls, 4);
        // Longer than the longest delay of 60 ms, so a fifth call would have shown up by then.
        QTest::qWait(150);
        QCOMPARE(*extractor.calls, 4);
        // The image is shown even without a palette.
        QVERIFY(visuals.artworkProvider());
        QCOMPARE(*visuals.baseColor(), QRgb(0xFF2E2E2E));
    }

    // Both requests are released together and read the same result, so the colours alone do not
    // tell them apart; the identity and the call count show that the second song stands.
    void lateResultOfOldSongIsDropped()
    {
        FakeExtractor extractor;
        extractor.gate->open = false;
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto first = appTrack(QStringLiteral("First"), QStringLiteral("http://h/1.jpg"));
        visuals.updateNowPlaying(nullptr, &first);
        // The first request must have reached the gate before the song changes, or there might be
        // no late result to drop.
        QTRY_COMPARE(*extractor.calls, 1);
        const auto second = appTrack(QStringLiteral("Second"), QStringLiteral("http://h/2.jpg"));
        visuals.updateNowPlaying(nullptr, &second);
        QTRY_COMPARE(*extractor.calls, 2);
        *extractor.result = QList<QRgb>{0xFF445566, 0xFF223344};
        extractor.gate->release();
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFF445566));
        QVERIFY(visuals.artworkIdentity()->contains(QStringLiteral("2.jpg")));
        QTest::qWait(20);
        QCOMPARE(*extractor.calls, 2);
    }

    // An update of the same song without a cover must not clear what is shown, nor ask for the
    // palette again.
    void sameSongKeepsArtworkWhenRealtimeCoverDisappears()
    {
        FakeExtractor extractor;
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto withCover = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        visuals.updateNowPlaying(nullptr, &withCover);
        QTRY_VERIFY(visuals.baseColor().value_or(0) == 0xFF203040);
        const auto without = appTrack(QStringLiteral("Song"), QString());
        visuals.updateNowPlaying(nullptr, &without);
        QTest::qWait(20);
        QVERIFY(visuals.artworkProvider());
        QCOMPARE(*visuals.baseColor(), QRgb(0xFF203040));
        QCOMPARE(*extractor.calls, 1);
    }

    void newCoverOfTheSameSongReplacesTheOldOnlyWhenReady()
    {
        FakeExtractor extractor;
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto first = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        visuals.updateNowPlaying(nullptr, &first);
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFF203040));
        extractor.gate->open = false;
        *extractor.result = QList<QRgb>{0xFF405060, 0xFF203040};
        const auto recovered = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/b.jpg"));
        visuals.updateNowPlaying(nullptr, &recovered);
        // At this point the new palette has been asked for but cannot have arrived, because the
        // gate is closed.
        QTRY_COMPARE(*extractor.calls, 2);
        // The new image shows at once; the old palette stays until the new one is ready.
        QCOMPARE(visuals.artworkProvider()->location, QStringLiteral("http://h/b.jpg"));
        QCOMPARE(*visuals.baseColor(), QRgb(0xFF203040));
        extractor.gate->release();
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFF405060));
    }

    // The address is 23 + 512,000 = 512,023 characters long. That number must appear in the
    // signature while the data itself stays out.
    void signatureCarriesOnlyLengthAndHashOfInlineData()
    {
        const QString big = QStringLiteral("data:image/jpeg;base64,") + QString(500 * 1024, QLatin1Char('Q'));
        const auto info = appTrack(QStringLiteral("Song"), big);
        const QString signature = NowPlayingVisualProvider::_buildVisualInputSignature(nullptr, &info);
        QVERIFY(signature.size() < 200);
        QVERIFY(signature.contains(QString::number(big.size())));
    }

    // The song is shown before the visual provider exists, so its constructor must pick up the
    // current state; later the reset must reach it without a call to updateNowPlaying().
    void followsThePlaybackState()
    {
        FakeExtractor extractor;
        // Declared before music, which gets its address, so it is destroyed after it.
        WebSocketService idle;
        MusicProvider music(nullptr, &idle);
        music.streamingRules(ThirdPartyMusicInfo::kKugouHifiAppId)
            .showPreview({QString(), QStringLiteral("Singer"), QStringLiteral("http://h/k.jpg"), std::nullopt,
                          QStringLiteral("5"), QStringLiteral("Already playing")});
        NowPlayingVisualProvider visuals(&music, deps(extractor));
        QVERIFY(visuals.hasNowPlaying());
        QTRY_COMPARE(visuals.baseColor().value_or(0), QRgb(0xFF203040));
        music.reset();
        QVERIFY(!visuals.hasNowPlaying());
        QVERIFY(!visuals.artworkProvider());
    }

    // After dispose() neither a late palette, nor a further update, nor a second dispose() may
    // emit changed.
    void disposeIsFinal()
    {
        FakeExtractor extractor;
        extractor.gate->open = false;
        NowPlayingVisualProvider visuals(deps(extractor));
        const auto info = appTrack(QStringLiteral("Song"), QStringLiteral("http://h/a.jpg"));
        visuals.updateNowPlaying(nullptr, &info);
        QTRY_COMPARE(*extractor.calls, 1);
        // The spy starts after the first update, so the signals of that update do not count.
        QSignalSpy spy(&visuals, &NowPlayingVisualProvider::changed);
        visuals.dispose();
        visuals.dispose();
        extractor.gate->release();
        visuals.updateNowPlaying(nullptr, nullptr);
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);
    }
};

VH_TEST_CLASS(NowPlayingVisualProviderTest)
#include "now_playing_visual_provider_test.moc"
