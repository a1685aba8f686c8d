/*
 * Compares texts of the generated catalogues with expected strings, both through the typed
 * methods, which put arguments into the text, and through rawText() by key number. For single
 * texts of many locales, givenTextsOfOtherLocales fills a table of Row entries; compareRows walks
 * it and textOf looks up the catalogue and calls the row's function on it. Other tests loop over
 * kAll or kMain to check what must hold for many locales at once. The tests make their own
 * catalogues and leave the active locale alone.
 */
#include "generated/l10n/app_localizations.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

// The text is a function on the catalogue rather than a string, so that messages with different
// numbers and types of arguments fit into the same table. An empty country means the base
// catalogue of the language, and expected is read as UTF-8.
struct Row {
    const char *language;
    const char *country;
    std::function<QString(const S &)> text;
    const char *expected;
};

// The catalogue is a temporary that lives until the return statement is done, and the text is
// returned by value. The pointer from lookupS is not checked, because an unsupported language
// throws instead of giving null.
QString textOf(const char *language, const char *country, const std::function<QString(const S &)> &text)
{
    return text(*lookupS(QString::fromLatin1(language), QString::fromLatin1(country)));
}

// Stops at the first row that differs, so later rows are not compared until that one is right.
void compareRows(const std::vector<Row> &rows)
{
    for (const Row &row : rows) {
        const QString actual = textOf(row.language, row.country, row.text);
        const QString expected = QString::fromUtf8(row.expected);
        // All four strings go into one arg() call, which replaces the markers in a single pass; a
        // text that itself contains "%1" is therefore shown unchanged. For a row without a country
        // the message starts with, for example, "de_:".
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1_%2: \"%3\", expected \"%4\"")
                                                    .arg(QString::fromLatin1(row.language), QString::fromLatin1(row.country),
                                                         actual, expected)));
    }
}

// kMain has one entry for each language, and kAll adds the variants pt_BR, zh_HK and zh_TW to the
// same eleven, which makes 14. Both are written by hand, so a new locale is covered by the loops
// below only once it is added here.
const char *const kMain[] = {"ar", "de", "en", "es", "fr", "ja", "ko", "pl", "pt", "ru", "zh"};
const char *const kAll[][2] = {{"ar", ""}, {"de", ""}, {"en", ""}, {"es", ""}, {"fr", ""}, {"ja", ""}, {"ko", ""},
                               {"pl", ""}, {"pt", ""}, {"pt", "BR"}, {"ru", ""}, {"zh", ""}, {"zh", "HK"}, {"zh", "TW"}};

} // namespace

class CatalogueTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void englishTexts()
    {
        // SEn is made directly, so these checks do not depend on the locale lookup.
        const SEn en;
        QCOMPARE(en.retry(), QStringLiteral("Retry"));
        QCOMPARE(en.search(), QStringLiteral("Search"));
        QCOMPARE(en.connectingInProgress(), QStringLiteral("Connecting..."));
        QCOMPARE(en.lyricist(), QStringLiteral("Lyricist"));
        QCOMPARE(en.retryCount(2, 3), QStringLiteral("Retry count: 2/3"));
        QCOMPARE(en.operationFailedWithError(QStringLiteral("timeout")), QStringLiteral("Operation failed: timeout"));
        QCOMPARE(en.measurementPositionOrdinal(2, 3), QStringLiteral("Position 2 of 3"));
        // Integers are inserted with plain digits: a minus sign is kept, and 1234567 gets no
        // thousands separators.
        QCOMPARE(en.retryCount(-1, 3), QStringLiteral("Retry count: -1/3"));
        QCOMPARE(en.retryCount(1234567, 3), QStringLiteral("Retry count: 1234567/3"));
        // The fixed maximum is part of the text; the argument is not inserted.
        QCOMPARE(en.maxTotalImages(20), QStringLiteral("You can add up to 9 images"));
        // Two line breaks, so the hint has three lines.
        QCOMPARE(en.lyricsAiStaticDisplayHint().count(QLatin1Char('\n')), 2);
        QCOMPARE(en.aiEncyclopediaNoCacheClickExplore(),
                 QStringLiteral("No encyclopedia cache found. Tap \"Explore Now\" to fetch AI content"));
        // This text ends in the single ellipsis character U+2026, while the next one ends in three
        // full stops. Both spellings occur in the catalogue and are kept as they are.
        QCOMPARE(en.multiRoomSearching().back(), QChar(0x2026));
        QVERIFY(en.remoteControlConnectingDevice().endsWith(QLatin1String("...")));
        QCOMPARE(en.unifiedFavoritesTitleWithCount(QStringLiteral("Songs"), 12), QStringLiteral("Songs (12)"));
        // An argument that itself looks like a placeholder is inserted as it is, once.
        QCOMPARE(en.toastDeleteFailed(QStringLiteral("{error}")), QStringLiteral("Delete failed: {error}"));
    }

    // A real number shows at least one decimal, so 48 becomes "48.0". Otherwise it gets as many
    // digits as are needed to read the same double back.
    void realNumbersKeepAFraction()
    {
        const SEn en;
        // Only the last argument is a real number here: 4096, 40 and 300 are inserted without a
        // fraction, and 48.0 keeps its ".0".
        QCOMPARE(en.roomAcousticsInfoSummary(3, QStringLiteral("Calibrated"), 4096, 40, 300, 48.0),
                 QString::fromUtf8("3 positions\nCalibrated\n48.0 kHz · 4096 taps · 40–300 Hz"));
        QCOMPARE(catalogueNumberText(44.1), QStringLiteral("44.1"));
        // The literal is an int, but it is converted to a real number on the way in and so gets
        // its ".0" as well.
        QCOMPARE(catalogueNumberText(48), QStringLiteral("48.0"));
        QCOMPARE(catalogueNumberText(0), QStringLiteral("0.0"));
        QCOMPARE(catalogueNumberText(-2.5), QStringLiteral("-2.5"));
        QCOMPARE(catalogueNumberText(88.2), QStringLiteral("88.2"));
        // The sum is not the double nearest to 0.3, so the shorter "0.3" would stand for another
        // value; 17 digits are needed.
        QCOMPARE(catalogueNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    }

    void givenTextsOfOtherLocales()
    {
        // Each row fixes one text where locales are easily mixed up: different wording in pt and
        // pt_BR, simplified against traditional characters, or brand names that are translated in
        // some languages only. Arguments are placed by name, not by position: for position 2 of 3,
        // Japanese and Korean name the total first, "3 の 2 の位置" and "3의 위치 2". Brackets around a
        // count also differ, "歌曲(5)" without a space in Chinese and "Titel (5)" with one in
        // German. The last row passes 96 as an int and still expects "96.0".
        std::vector<Row> rows = {
            {"pt", "", [](const S &s) { return s.multiRoomLinkDevice(QStringLiteral("Kitchen")); }, "Link Kitchen"},
            {"pt", "BR", [](const S &s) { return s.multiRoomLinkDevice(QStringLiteral("Kitchen")); }, "Vincular Kitchen"},
            {"pt", "", [](const S &s) { return s.initializationFailed(QStringLiteral("x")); }, "Falha na inicialização: x"},
            {"pt", "BR", [](const S &s) { return s.initializationFailed(QStringLiteral("x")); }, "Falha na inicialização: x"},
            {"pt", "", [](const S &s) { return s.remoteControlInitFailed(QStringLiteral("x")); }, "Falha na inicialização: x"},
            {"ja", "", [](const S &s) { return s.measurementPositionOrdinal(2, 3); }, "3 の 2 の位置"},
            {"ko", "", [](const S &s) { return s.measurementPositionOrdinal(2, 3); }, "3의 위치 2"},
            {"zh", "", [](const S &s) { return s.unifiedFavoritesTitleWithCount(QStringLiteral("歌曲"), 5); }, "歌曲(5)"},
            {"zh", "TW", [](const S &s) { return s.unifiedFavoritesTitleWithCount(QStringLiteral("歌曲"), 5); }, "歌曲(5)"},
            {"de", "", [](const S &s) { return s.unifiedFavoritesTitleWithCount(QStringLiteral("Titel"), 5); }, "Titel (5)"},
            {"zh", "", [](const S &s) { return s.playingMusic(QStringLiteral("A")); }, "开始播放: A"},
            {"zh", "HK", [](const S &s) { return s.playingMusic(QStringLiteral("A")); }, "開始播放: A"},
            {"zh", "TW", [](const S &s) { return s.playingMusic(QStringLiteral("A")); }, "開始播放: A"},
            {"zh", "", [](const S &s) { return s.lyricist(); }, "作词"},
            {"zh", "TW", [](const S &s) { return s.lyricist(); }, "作詞"},
            {"zh", "HK", [](const S &s) { return s.lyricist(); }, "作詞"},
            {"zh", "", [](const S &s) { return s.homeSectionAlbums(); }, "收藏专辑"},
            {"zh", "", [](const S &s) { return s.unifiedFavoritesSectionLocalSavedAlbums(); }, "我收藏的专辑"},
            {"zh", "", [](const S &s) { return s.connectingInProgress(); }, "正在连接中"},
            {"zh", "", [](const S &s) { return s.kugouPlaylistDeleteConfirm(QStringLiteral("夜曲")); }, "确定删除歌单《夜曲》吗？"},
            {"zh", "", [](const S &s) { return s.kugouTabPending(QStringLiteral("推荐")); }, "推荐页面待接入"},
            {"zh", "", [](const S &s) { return s.kugouRecentPlayedWithCount(4); }, "最近播放(4)"},
            {"zh", "", [](const S &s) { return s.appleMusicLoginRequired(); }, "Apple Music 未登录，请先在设备端登录"},
            {"zh", "", [](const S &s) { return s.screensaverBlackScreen(); }, "默认息屏"},
            {"de", "", [](const S &s) { return s.networkWifi(); }, "WLAN"},
            {"ja", "", [](const S &s) { return s.networkWifi(); }, "Wi-Fi"},
            {"de", "", [](const S &s) { return s.deviceStatusOnline(); }, "Online"},
            {"de", "", [](const S &s) { return s.deviceStatusOffline(); }, "Offline"},
            {"de", "", [](const S &s) { return s.corviSeries(); }, "CORVI-Serie"},
            {"es", "", [](const S &s) { return s.ulvaSeries(); }, "Serie ULVA"},
            {"fr", "", [](const S &s) { return s.dacSeries(); }, "Série DAC"},
            {"pt", "", [](const S &s) { return s.corviSeries(); }, "Série CORVI"},
            {"ja", "", [](const S &s) { return s.ulvaSeries(); }, "ULVAシリーズ"},
            {"ko", "", [](const S &s) { return s.dacSeries(); }, "DAC 시리즈"},
            {"pl", "", [](const S &s) { return s.corviSeries(); }, "Seria CORVI"},
            {"zh", "HK", [](const S &s) { return s.ulvaSeries(); }, "ULVA系列"},
            {"ar", "", [](const S &s) { return s.dacSeries(); }, "DAC السلسلة"},
            {"ru", "", [](const S &s) { return s.dacSeries(); }, "Серия DAC"},
            {"zh", "", [](const S &s) { return s.favoriteSourceBaidu(); }, "百度网盘"},
            {"zh", "TW", [](const S &s) { return s.favoriteSourceBaidu(); }, "百度網盤"},
            {"fr", "", [](const S &s) { return s.favoriteSourceBaidu(); }, "Baidu Netdisk"},
            {"ja", "", [](const S &s) { return s.libraryGenreRB(); }, "R&B"},
            {"zh", "TW", [](const S &s) { return s.libraryGenreRap(); }, "Rap"},
            {"pl", "", [](const S &s) { return s.unifiedFavoritesSourceNetEase(); }, "Muzyka w chmurze NetEase"},
            {"zh", "", [](const S &s) { return s.unifiedFavoritesSourceNetEase(); }, "网易云音乐"},
            {"zh", "HK", [](const S &s) { return s.unifiedFavoritesSourceNetEase(); }, "網易雲音樂"},
            {"ru", "", [](const S &s) { return s.unifiedFavoritesSourceNetEase(); }, "NetEase Cloud Music"},
            {"de", "", [](const S &s) { return s.baiduCloudDrive(); }, "Baidu Cloud Drive"},
            {"pl", "", [](const S &s) { return s.privacyConsentWelcome(); },
             "Witamy w domu Velmory. Zanim przejdziesz dalej, przeczytaj i zaakceptuj Politykę prywatności."},
            {"pl", "", [](const S &s) { return s.neteaseHifiHiResTab(); }, "Wysoka rozdzielczość"},
            {"ko", "", [](const S &s) { return s.neteaseHifiHiResTab(); }, "Hi-Res"},
            {"zh", "", [](const S &s) { return s.neteasePlaybackQualityDolby(); }, "杜比全景声（Dolby Atmos）"},
            {"zh", "TW", [](const S &s) { return s.neteasePlaybackQualityDolby(); }, "杜比全景聲（Dolby Atmos）"},
            {"es", "", [](const S &s) { return s.neteasePlaybackQualityDolby(); }, "Dolby Atmos"},
            {"de", "", [](const S &s) { return s.neteaseTabHiFi(); }, "HiFi"},
            {"pt", "", [](const S &s) { return s.neteaseTabDolby(); }, "Dolby"},
            {"fr", "", [](const S &s) { return s.neteaseQualityDolby(); }, "Dolby"},
            {"pl", "", [](const S &s) { return s.neteasePlaybackQualityVividDescription(); }, "NetEase Cloud Music Audio Vivid"},
            {"zh", "", [](const S &s) { return s.neteaseAccessTokenExpiredKeyword(); }, "accesstoken过期"},
            {"zh", "", [](const S &s) { return s.neteaseTokenExpiredKeyword(); }, "token过期"},
            {"zh", "", [](const S &s) { return s.neteaseReauthorizeLoginKeyword(); }, "重新授权登录"},
            {"en", "", [](const S &s) { return s.neteaseReauthorizeLoginKeyword(); }, "reauthorize login"},
            {"ar", "", [](const S &s) { return s.neteaseBrandKeyword(); }, "نيتياس"},
            {"ja", "", [](const S &s) { return s.neteaseBrandKeyword(); }, "ネットイース"},
            {"ko", "", [](const S &s) { return s.neteaseBrandKeyword(); }, "넷이즈"},
            {"zh", "", [](const S &s) { return s.neteaseBrandKeyword(); }, "网易云"},
            {"zh", "HK", [](const S &s) { return s.neteaseBrandKeyword(); }, "網易雲"},
            {"pt", "BR", [](const S &s) { return s.neteaseBrandKeyword(); }, "NetEase"},
            {"zh", "", [](const S &s) { return s.roomAcousticsInfoSignature(); }, "维摩拉声学实验室"},
            {"zh", "TW", [](const S &s) { return s.roomAcousticsInfoSignature(); }, "維摩拉聲學實驗室"},
            {"pl", "", [](const S &s) { return s.roomAcousticsInfoSignature(); }, "Laboratorium Akustyki Velmora"},
            {"fr", "", [](const S &s) { return s.roomAcousticsInfoSignature(); }, "Velmora Laboratoire d'acoustique"},
            {"ar", "", [](const S &s) { return s.roomAcousticsInfoSignature(); }, "Velmora معمل الصوتيات"},
            {"zh", "", [](const S &s) { return s.roomAcousticsInfoSummary(3, QStringLiteral("X"), 4096, 40, 300, 44.1); },
             "3 个测量位置\nX\n44.1 kHz · 4096 taps · 40–300 Hz"},
            {"zh", "HK", [](const S &s) { return s.roomAcousticsInfoSummary(2, QStringLiteral("X"), 1, 20, 200, 96); },
             "2 個測量位置\nX\n96.0 kHz · 1 taps · 20–200 Hz"},
        };
        // A failure in here is recorded for this test although it happens inside the helper.
        compareRows(rows);
    }

    // Port names and other technical labels are expected to be the same in all 14 locales, or in
    // most languages with the exceptions named below.
    void textsTheSameEverywhere()
    {
        for (const auto &locale : kAll) {
            const auto s = lookupS(QString::fromLatin1(locale[0]), QString::fromLatin1(locale[1]));
            QCOMPARE(s->favoriteSourceUsb(), QStringLiteral("USB"));
            QCOMPARE(s->favoriteSourceWebDav(), QStringLiteral("WebDAV"));
            QCOMPARE(s->threeHyphens(), QStringLiteral("---"));
            QCOMPARE(s->audioPortHdmiShort(), QStringLiteral("HDMI"));
            QCOMPARE(s->audioPortXlrRcaShort(), QStringLiteral("XLR/RCA"));
            // The limit is written into the text itself, so the 3 passed in must not show up in
            // any locale.
            QCOMPARE(s->maxTotalImages(3).contains(QLatin1Char('3')), false);
        }
        for (const char *language : kMain) {
            const auto s = lookupS(QString::fromLatin1(language));
            // Arabic and Polish are left out, and nothing is said here about what their texts are.
            // The variants are not visited by this loop at all.
            if (qstrcmp(language, "ar") != 0 && qstrcmp(language, "pl") != 0) {
                QCOMPARE(s->audioPortUsbBShort(), QStringLiteral("USB-B"));
                QCOMPARE(s->audioPortUsbCShort(), QStringLiteral("USB-C"));
            }
            // The exceptions differ from those above: Arabic is checked for this label, and
            // Russian is not.
            if (qstrcmp(language, "pl") != 0 && qstrcmp(language, "ru") != 0)
                QCOMPARE(s->audioPortUsbDacShort(), QStringLiteral("USB DAC"));
        }
    }

    void variantsFallBackToTheirBase()
    {
        // A key that neither traditional variant overrides answers with the simplified text.
        const auto zh = lookupS(QStringLiteral("zh"));
        const auto hk = lookupS(QStringLiteral("zh"), QStringLiteral("HK"));
        // Comparing with the simplified catalogue rather than with a fixed string keeps this check
        // valid when the wording changes.
        QCOMPARE(hk->homeSectionAlbums(), zh->homeSectionAlbums());
        QCOMPARE(hk->libraryGenreRB(), QStringLiteral("R&B"));
        // pt_BR shows Portuguese for every key it does not override.
        const auto pt = lookupS(QStringLiteral("pt"));
        const auto br = lookupS(QStringLiteral("pt"), QStringLiteral("BR"));
        // Keys are compared by number, so no arguments are needed and messages with placeholders
        // are covered too. multiRoomLinkDevice is the one text that pt_BR may have of its own
        // ("Vincular" for "Link"). Another override in the pt_BR data makes this loop fail until
        // its key is exempted as well.
        for (int i = 0; i < S::kKeyCount; ++i) {
            if (S::keyName(i) != QLatin1String("multiRoomLinkDevice"))
                QCOMPARE(br->rawText(i), pt->rawText(i));
        }
        // Every key answers in every locale: untranslated keys show English for now.
        for (const auto &locale : kAll) {
            const auto s = lookupS(QString::fromLatin1(locale[0]), QString::fromLatin1(locale[1]));
            // Goes through all 1447 keys in each of the 14 locales, 20258 texts in all. Only
            // emptiness is checked, so a text that is still in English passes.
            for (int i = 0; i < S::kKeyCount; ++i)
                QVERIFY2(!s->rawText(i).isEmpty(), qPrintable(S::keyName(i)));
        }
        // Key numbers run from 0 to kKeyCount - 1. A number just past the end gives a null string,
        // which a caller can tell from a name.
        QCOMPARE(S::keyName(0), QStringLiteral("allTab"));
        QVERIFY(S::keyName(S::kKeyCount).isNull());
    }
};

VH_TEST_CLASS(CatalogueTextsTest)
#include "catalogue_texts_test.moc"
