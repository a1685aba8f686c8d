#include "applemusic/presentation/widgets/apple_music_detail_rules.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

using Current = AppleMusicDetailRules::CurrentTrack;
Q_DECLARE_METATYPE(Current)

namespace {

Current library(const QString &title, const std::optional<QString> &artist, bool playing = true)
{
    Current c;
    c.isPlaying = playing;
    c.hasLibraryTrack = true;
    c.libraryTitle = title;
    c.libraryArtist = artist;
    return c;
}

Current stream(const QString &title, const std::optional<QString> &artist, const std::optional<QString> &albumArtist)
{
    Current c;
    c.isPlaying = true;
    c.hasStreamTrack = true;
    c.streamTitle = title;
    c.streamArtist = artist;
    c.streamAlbumArtist = albumArtist;
    return c;
}

} // namespace

// The detail pages' shared rules: the playing row, the tint comparison and the cover's side.
class AppleMusicDetailRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playingRow_data()
    {
        QTest::addColumn<Current>("current");
        QTest::addColumn<QString>("rowArtist");
        QTest::addColumn<QString>("rowTitle");
        QTest::addColumn<bool>("playing");
        QTest::newRow("same title and artist") << library(" Echo River ", QStringLiteral("Blue Meridian")) << "blue meridian" << "echo river" << true;
        QTest::newRow("blank title") << library(QString(), QStringLiteral("A")) << "A" << "  " << false;
        QTest::newRow("playing flag off") << library(QStringLiteral("T"), QStringLiteral("A"), false) << "A" << "T" << false;
        QTest::newRow("no artist: unknown, empty row artist") << library(QStringLiteral("T"), std::nullopt) << "" << "T" << true;
        QTest::newRow("no artist: unknown, other row artist") << library(QStringLiteral("T"), QString()) << "Mia" << "T" << false;
        QTest::newRow("two performers") << library(QStringLiteral("T"), QStringLiteral("MIA")) << "Mia & Leo" << "T" << true;
        QTest::newRow("streaming album artist") << stream(QStringLiteral("T"), std::nullopt, QStringLiteral("Leo")) << "leo" << "t" << true;
        QTest::newRow("streaming other title") << stream(QStringLiteral("T"), QStringLiteral("Leo"), std::nullopt) << "Leo" << "U" << false;
        QTest::newRow("nothing current") << Current{true} << "Leo" << "T" << false;
    }
    void playingRow()
    {
        QFETCH(Current, current);
        QFETCH(QString, rowArtist);
        QFETCH(QString, rowTitle);
        QFETCH(bool, playing);
        QCOMPARE(AppleMusicDetailRules::_isTrackPlaying(current, rowArtist, rowTitle), playing);
    }

    void gradientsAndCover()
    {
        using AppleMusicDetailRules::_isSameGradientColors;
        const QList<QColor> tint{QColor(0xFF2F3135), QColor(0xFF050506)};
        QVERIFY(_isSameGradientColors(tint, tint));
        QVERIFY(_isSameGradientColors(tint, {QColor(0xFF2F3135), QColor(0xFF050506)}));
        QVERIFY(!_isSameGradientColors(tint, {QColor(0xFF2F3135)}));
        QVERIFY(!_isSameGradientColors(tint, {QColor(0xFF2F3135), QColor::fromRgba(0xFE050506)}));
        QCOMPARE(AppleMusicDetailRules::coverSide(20), 0);
        QCOMPARE(AppleMusicDetailRules::coverSide(200), 164);
        QCOMPARE(AppleMusicDetailRules::coverSide(720), 260);
    }
};
VH_TEST_CLASS(AppleMusicDetailRulesTest)

#include "apple_music_detail_rules_test.moc"
