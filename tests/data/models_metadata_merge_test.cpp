#include "core/utils/artwork_url_utils.h"
#include "data/models/track_metadata_merge.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using M = TrackMetadataMerge;
using Info = ThirdPartyMusicInfo;

namespace {
// The http scheme matters as much as the path: artworkUrlClasses expects the same path under file:
// to be rejected.
const QString kDeviceArt = QStringLiteral("http://10.0.0.2:5000/media/metadata/art_cover/a.jpg");
const QString kNeteaseArt = QStringLiteral("https://p1.music.126.net/x/y.jpg");
QString opt(const std::optional<QString> &v) { return v.value_or(QStringLiteral("<none>")); }
} // namespace

class PlaybackMetadataMergeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeholdersNeverOverwrite()
    {
        Info prev;
        prev.title = QStringLiteral("Old");
        prev.format = QStringLiteral("flac");
        prev.bitDepth = 24;
        prev.channels = 2;
        prev.sampleRateKhz = 48.0;
        prev.collect = true;
        // This record mixes placeholders with one plausible value: a zero depth, the format
        // "stream", no channels and a rate of 44.1. The merge has to fall back field by field, not
        // take either record whole.
        Info next;
        next.title = QString(); // an empty text is kept, absent is not
        next.format = QStringLiteral("stream");
        next.bitDepth = 0;
        next.sampleRateKhz = 44.1;
        const Info r = M::merge(next, &prev, QStringLiteral("com.velmora.vlmplayer"));
        QCOMPARE(opt(r.title), QString());
        QCOMPARE(opt(r.format), QStringLiteral("flac"));
        QCOMPARE(r.bitDepth.value_or(-1), 24);
        QCOMPARE(r.channels.value_or(-1), 2);
        QCOMPARE(r.sampleRateKhz.value_or(-1), 48.0); // a rate alone is not reliable
        QCOMPARE(r.collect, std::optional<bool>(true));
        QCOMPARE(opt(r.metadataKeySource), QStringLiteral("com.velmora.vlmplayer"));

        // The record now has channels and a real format, though its depth is still 0. That is
        // enough for its own rate to be believed, so 44.1 replaces the previous 48.0.
        next.channels = 2;
        next.format = QStringLiteral("wav");
        const Info reliable = M::merge(next, &prev, std::nullopt);
        QCOMPARE(reliable.sampleRateKhz.value_or(-1), 44.1);
        QCOMPARE(opt(reliable.format), QStringLiteral("wav"));

        // A zero depth yields only to a better value. With no previous record it stays 0, and a
        // previous 0 is carried into an empty record. The fallback of -1 tells a stored 0 from an
        // absent depth.
        Info zero;
        zero.bitDepth = 0;
        QCOMPARE(M::merge(zero, nullptr, std::nullopt).bitDepth.value_or(-1), 0);
        Info prevZero;
        prevZero.bitDepth = 0;
        QCOMPARE(M::merge(Info(), &prevZero, std::nullopt).bitDepth.value_or(-1), 0);
    }

    void scoreAndRichness()
    {
        Info a;
        a.format = QStringLiteral("flac");
        a.bitDepth = 24;
        a.sampleRateKhz = 96.0;
        a.channels = 2;
        QCOMPARE(M::audioMetadataScore(a), 7);
        Info k;
        k.qualityLabel = QStringLiteral("Hi-Res");
        k.songPath = QStringLiteral("external_com.velmora.kugouhifi:1");
        QCOMPARE(M::audioMetadataScore(k), 5);
        QVERIFY(M::isAudioMetadataRicher(a, k));
        QVERIFY(!M::isAudioMetadataRicher(a, a)); // equal and identical
        // The two records differ only in format, and that already makes b count as richer than a,
        // while a compared with itself does not.
        Info b = a;
        b.format = QStringLiteral("wav");
        QVERIFY(M::isAudioMetadataRicher(b, a));
        Info rateOnly;
        rateOnly.sampleRateKhz = 44.1;
        QVERIFY(!M::hasReliableAudioMetadata(rateOnly));
    }

    void artworkRules_data()
    {
        QTest::addColumn<QString>("next"); // "<none>" for absent
        QTest::addColumn<QString>("previous");
        QTest::addColumn<bool>("preserve");
        QTest::addColumn<QString>("merged");
        const QString usable = QStringLiteral("http://h/cover.jpg");
        QTest::newRow("blank clears without preserve") << "" << usable << false << "<none>";
        QTest::newRow("blank keeps with preserve") << " " << usable << true << usable;
        QTest::newRow("absent keeps") << "<none>" << usable << false << usable;
        // The upper-case scheme shows that the unreachable form is recognised whatever its case.
        QTest::newRow("external keeps previous") << "EXTERNAL://cover/1" << usable << true << usable;
        // The previous link is just as unreachable, so it can't serve as the fallback even though
        // preserve is set.
        QTest::newRow("both unreachable") << "external://cover/1" << "external://cover/2" << true << "<none>";
        QTest::newRow("device beats netease") << kNeteaseArt << kDeviceArt << true << kDeviceArt;
        QTest::newRow("netease replaced by device") << kDeviceArt << kNeteaseArt << true << kDeviceArt;
        QTest::newRow("next trimmed") << "  http://h/n.jpg " << usable << true << "http://h/n.jpg";
    }
    void artworkRules()
    {
        QFETCH(QString, next);
        QFETCH(QString, previous);
        QFETCH(bool, preserve);
        QFETCH(QString, merged);
        auto o = [](const QString &s) { return s == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(opt(M::mergeArtworkField(o(next), o(previous), preserve)), merged);
    }

    void unreachableAndUpdates()
    {
        QVERIFY(M::isUnreachableExternalCoverArtwork(
            QStringLiteral("http://10.0.0.2:5000/music/cover?path=external%3A%2F%2Fcover%2F12")));
        QVERIFY(!M::isUnreachableExternalCoverArtwork(QStringLiteral("http://10.0.0.2:5000/music/cover?path=%2Fusb%2Fa.jpg")));
        QVERIFY(!M::isUnreachableExternalCoverArtwork(QStringLiteral("http://h/other?path=external://cover/1")));
        QVERIFY(!M::isUnreachableExternalCoverArtwork(QStringLiteral("  ")));

        // The new link comes first, the current one second. A usable link fills a gap or replaces
        // an unreachable one but leaves another usable link alone, except that device art replaces
        // Netease art.
        QVERIFY(M::shouldApplyArtworkUpdate(QStringLiteral("http://h/a.jpg"), std::nullopt));
        QVERIFY(M::shouldApplyArtworkUpdate(QStringLiteral("http://h/a.jpg"), QStringLiteral("external://cover/1")));
        QVERIFY(!M::shouldApplyArtworkUpdate(QStringLiteral("http://h/a.jpg"), QStringLiteral("http://h/b.jpg")));
        QVERIFY(!M::shouldApplyArtworkUpdate(kNeteaseArt, kDeviceArt));
        QVERIFY(M::shouldApplyArtworkUpdate(kDeviceArt, kNeteaseArt));
        QVERIFY(!M::shouldApplyArtworkUpdate(QStringLiteral("external://cover/1"), std::nullopt));
    }

    void textAndJsonRoutines()
    {
        // Order, case and the kind of separator are all ignored here, and an empty artist on one
        // side counts as a match.
        QVERIFY(M::artistsMatchLoosely(QStringLiteral("Alice / Bob"), QStringLiteral("bob、ALICE")));
        QVERIFY(M::artistsMatchLoosely(QStringLiteral("Alice"), QString()));
        QVERIFY(!M::artistsMatchLoosely(QStringLiteral("Alice"), QStringLiteral("Bob")));
        QVERIFY(!M::equalsIgnoreCase(std::nullopt, QString()));
        // " Yes " passes only if blanks are trimmed and case is ignored, while "on" is not an
        // accepted word. Numbers count by being non-zero, so 0.0 is false and 2 is true.
        const auto j = nlohmann::ordered_json::parse(R"({"a":" Yes ","b":0.0,"c":"on","d":2,"e":null,"s":" x "})");
        QVERIFY(M::isTruthyJsonFlag(j, "a"));
        QVERIFY(!M::isTruthyJsonFlag(j, "b"));
        QVERIFY(!M::isTruthyJsonFlag(j, "c"));
        QVERIFY(M::isTruthyJsonFlag(j, "d"));
        QVERIFY(!M::isTruthyJsonFlag(j, "missing"));
        QCOMPARE(opt(M::jsonString(j, "s")), QStringLiteral("x"));
        QCOMPARE(opt(M::jsonString(j, "d")), QStringLiteral("2"));
        QVERIFY(!M::jsonString(j, "e"));
    }

    void artworkUrlClasses()
    {
        QVERIFY(ArtworkUrlUtils::isNeteaseDirectArtwork(kNeteaseArt));
        QVERIFY(ArtworkUrlUtils::isNeteaseDirectArtwork(QStringLiteral("http://music.126.net/a.jpg")));
        // The host merely contains the Netease domain and ends in .example, so a plain substring
        // search would wrongly accept it.
        QVERIFY(!ArtworkUrlUtils::isNeteaseDirectArtwork(QStringLiteral("https://evilmusic.126.net.example/a.jpg")));
        QVERIFY(!ArtworkUrlUtils::isNeteaseDirectArtwork(std::nullopt));
        QVERIFY(ArtworkUrlUtils::isDeviceMetadataArtwork(kDeviceArt));
        QVERIFY(!ArtworkUrlUtils::isDeviceMetadataArtwork(QStringLiteral("file:///media/metadata/art_cover/a.jpg")));
        QVERIFY(ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(kNeteaseArt, kDeviceArt));
        QVERIFY(!ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(kNeteaseArt, QStringLiteral(" ")));
        QVERIFY(!ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(kDeviceArt, kDeviceArt));
        QVERIFY(!ArtworkUrlUtils::shouldPreferDeviceThumbnailForNetease(kNeteaseArt, QStringLiteral("http://h/b.jpg")));
        QVERIFY(!ArtworkUrlUtils::imageHeadersFor(kDeviceArt));
        const auto headers = ArtworkUrlUtils::imageHeadersFor(kNeteaseArt);
        // QVERIFY leaves the slot on failure, so the dereferences below run only when headers
        // exist. Positions 0 and 3 are checked by name, which makes the order of the list part of
        // the expectation.
        QVERIFY(headers);
        QCOMPARE(headers->size(), 4);
        QCOMPARE(headers->at(0).first, QByteArray("Referer"));
        QCOMPARE(headers->at(3).first, QByteArray("Accept-Language"));
    }
};

VH_TEST_CLASS(PlaybackMetadataMergeTest)
#include "models_metadata_merge_test.moc"
