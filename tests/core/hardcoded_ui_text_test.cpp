#include "core/localization/active_locale.h"
#include "core/localization/chinese_traditional_conversion.h"
#include "core/localization/hardcoded_ui_text.h"
#include "core/localization/hardcoded_ui_translations.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

class HardcodedEnglishTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tables()
    {
        const auto &entries = hardcodedEnglishEntries();
        QCOMPARE(entries.size(), 652);
        QSet<QString> keys;
        QSet<QString> english;
        for (const auto &e : entries) {
            QVERIFY2(!keys.contains(e.chinese), qPrintable(e.chinese));
            keys.insert(e.chinese);
            english.insert(e.english);
            QCOMPARE(e.chinese.trimmed(), e.chinese);
            QCOMPARE(e.english.trimmed(), e.english);
        }
        QCOMPARE(english.size(), 629);
    }

    void translate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact") << u(u"确定") << u"Confirm"_qs;
        QTest::newRow("edge white space") << u(u"\t确定\n") << u"\tConfirm\n"_qs;
        QTest::newRow("spaces only") << u"   "_qs << u"   "_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("library") << u(u"资料库") << u"Library"_qs;
        QTest::newRow("category beside its translated neighbours") << u(u"流行") << u"Pop"_qs;
        QTest::newRow("category tag") << u(u"官方推荐") << u"Official Picks"_qs;
        QTest::newRow("membership expiry") << u(u"2027.12.31前有效") << u"Valid until 2027.12.31"_qs;
        QTest::newRow("checkout page") << u(u"收银台") << u"Checkout"_qs;
        QTest::newRow("note 1") << u(u"音") << u(u"♪");
        QTest::newRow("note 2") << u(u"歌") << u(u"♪");
        QTest::newRow("exact before entry 22") << u(u"每周热门100首") << u"Weekly Top 100"_qs;
        QTest::newRow("exact before entry 34") << u(u"暂无热门歌曲") << u"No hot songs"_qs;
        QTest::newRow("entry 19") << u(u"12 首歌曲") << u"12 songs"_qs;
        QTest::newRow("entry 20") << u(u"12首歌曲") << u"12 songs"_qs;
        QTest::newRow("entry 22") << u(u"12首") << u"12 songs"_qs;
        // Group 1 is greedy, so it keeps one of the two spaces before the count.
        QTest::newRow("entry 21 list subtitle") << u(u"周杰伦  12首") << u(u"周杰伦   12 songs");
        QTest::newRow("entry 21 grid subtitle") << u(u"周杰伦 · 12首") << u(u"周杰伦 ·  12 songs");
        QTest::newRow("entry 21 across a line break") << u(u"歌手\n12首") << u(u"歌手  12 songs");
        QTest::newRow("recursive known") << u(u"播放失败: 连接失败") << u"Play failed: Connection Failed"_qs;
        QTest::newRow("recursive unknown") << u(u"播放失败: 某某") << u(u"Play failed: 某某");
        QTest::newRow("remote screen start failure") << u(u"WebRTC连接启动失败: WebRTC启动失败：服务端响应失败或超时")
                                                     << u"WebRTC connection failed to start: WebRTC start failed: the device did not respond or timed out"_qs;
        QTest::newRow("remote screen session changed")
            << u(u"WebRTC初始化失败: WebRTC初始化期间服务已释放或会话已切换")
            << u"WebRTC initialization failed: The screen mirroring service was shut down or the session changed while WebRTC was starting"_qs;
        QTest::newRow("remote screen empty answer") << u(u"WebRTC连接启动失败: WebRTC createAnswer返回空SDP")
                                                    << u"WebRTC connection failed to start: WebRTC returned an empty answer"_qs;
        QTest::newRow("remote quality words") << u(u"同屏质量：流畅") << u"Mirroring quality: smooth"_qs;
        QTest::newRow("remote quality jitter") << u(u"抖动 18ms") << u"Jitter 18 ms"_qs;
        QTest::newRow("remote quality drops") << u(u"丢帧 +0") << u"Dropped frames +0"_qs;
        QTest::newRow("remote landscape") << u(u"横屏布局未就绪，请重新进入同屏")
                                          << u"Landscape layout not ready. Please open screen mirroring again"_qs;
        QTest::newRow("kugou sign-in missing") << u(u"缺少 Kugou 登录信息，请先设置 userid/token")
                                               << u"Kugou sign-in details are missing. Please set userid/token first"_qs;
        QTest::newRow("http exception") << u(u"HttpException: 连接失败") << u"Network error: Connection Failed"_qs;
        QTest::newRow("format exception") << u(u"FormatException: 某某") << u(u"Configuration error: 某某");
        QTest::newRow("connecting") << u(u"正在连接到 客厅音箱...") << u(u"Connecting to 客厅音箱...");
        QTest::newRow("entry 11 greedy") << u(u"启动 A 失败: B 失败: C") << u(u"Failed to launch A 失败: B: C");
        QTest::newRow("line break in group") << u(u"正在播放: 一\n二") << u(u"正在播放: 一\n二");
        QTest::newRow("exact with line break") << u(u"播放列表为空\n请在音乐页面添加歌曲到播放列表")
                                               << u"Play queue is empty\nAdd songs from the Music page"_qs;
        QTest::newRow("edge white space at both levels") << u(u"播放失败:  连接失败 ")
                                                         << u"Play failed:  Connection Failed "_qs;
        QTest::newRow("already english") << u"Confirm"_qs << u"Confirm"_qs;
        QTest::newRow("unavailable recursive") << u(u"蓝牙（不可用）") << u"Bluetooth (unavailable)"_qs;
        QTest::newRow("group holding a placeholder") << u(u"启动 {g2} 失败: x") << u"Failed to launch {g2}: x"_qs;
        QTest::newRow("ideographic space kept") << u(u"\u3000确定\u3000") << u(u"\u3000Confirm\u3000");
        QTest::newRow("next line trimmed and kept") << u(u"\u0085确定") << u(u"\u0085Confirm");
    }
    void translate()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(translateHardcodedUiTextToEnglish(input), expected);
    }

    void longInputs()
    {
        // Texts far beyond any label must still come back unchanged or translated, not hang.
        const QString spaced = u"a "_qs.repeated(5000);
        QCOMPARE(translateHardcodedUiTextToEnglish(spaced + u"\n" + u(u"x首")), spaced + u"  x songs");
        const QString noMatch = spaced + u(u"\n首歌");
        QCOMPARE(translateHardcodedUiTextToEnglish(noMatch), noMatch);
        const QString twoGroups = u(u"启动 ") + u"x"_qs.repeated(10000) + u(u" 失败: y");
        QVERIFY(translateHardcodedUiTextToEnglish(twoGroups).startsWith(u"Failed to launch xxx"));
    }
};

VH_TEST_CLASS(HardcodedEnglishTest)

class HardcodedRoutingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void route_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QString device = u(u"设备未连接，请先连接设备后再试");
        QTest::newRow("zh_TW") << "zh" << "TW" << device << u(u"裝置未連線，請先連線裝置後再試");
        QTest::newRow("zh_TW kugou sign-in") << "zh" << "TW" << u(u"缺少 Kugou 登录信息，请先设置 userid/token")
                                             << u(u"缺少 Kugou 登入資訊，請先設定 userid/token");
        QTest::newRow("zh_tw lower case") << "zh" << "tw" << device << u(u"裝置未連線，請先連線裝置後再試");
        QTest::newRow("zh_HK") << "zh" << "HK" << device << u(u"設備未連接，請先連接設備後再試");
        QTest::newRow("zh_CN") << "zh" << "CN" << device << device;
        QTest::newRow("zh") << "zh" << "" << device << device;
        QTest::newRow("zh_MO") << "zh" << "MO" << device << device;
        QTest::newRow("zh untrimmed") << "zh" << "" << u(u" 确定 ") << u(u" 确定 ");
        QTest::newRow("en_US") << "en" << "US" << u(u"  确定 ") << u"  Confirm "_qs;
        QTest::newRow("pl") << "pl" << "" << u(u"确定") << u(u"Potwierdź");
        QTest::newRow("pl unknown") << "pl" << "" << u(u"某某某") << u(u"某某某");
        QTest::newRow("de") << "de" << "" << u(u"确定") << u(u"Bestätigen");
        QTest::newRow("it falls back to english") << "it" << "" << u(u"确定") << u"Confirm"_qs;
        QTest::newRow("upper-case language is no code") << "DE" << "" << u(u"确定") << u"Confirm"_qs;
        QTest::newRow("pt_BR") << "pt" << "BR" << u(u"确定") << u"Confirmar"_qs;
        QTest::newRow("empty") << "ja" << "" << QString() << QString();
        QTest::newRow("english input") << "es" << "" << u"Retry"_qs << u"Reintentar"_qs;
        QTest::newRow("ja") << "ja" << "JP" << u(u"确定") << u(u"確認");
        QTest::newRow("ko") << "ko" << "" << u(u"重试") << u(u"재시도");
        QTest::newRow("ru") << "ru" << "" << u(u"重试") << u(u"Повторить попытку");
        QTest::newRow("ar") << "ar" << "" << u(u"确定") << u(u"تأكيد");
        QTest::newRow("ar category") << "ar" << "" << u(u"爵士") << u(u"جاز");
        QTest::newRow("ar membership expiry") << "ar" << "" << u(u"2027.12.31前有效") << u(u"صالح حتى 2027.12.31");
        QTest::newRow("fr pattern") << "fr" << "" << u(u"正在连接到 客厅...") << u(u"Connexion à 客厅...");
        QTest::newRow("de recursive pattern") << "de" << "" << u(u"播放失败: 连接失败")
                                              << u"Wiedergabe fehlgeschlagen: Connection Failed"_qs;
        QTest::newRow("de remote screen failure") << "de" << "" << u(u"PeerConnection创建失败")
                                                  << u"Die WebRTC-Verbindung konnte nicht aufgebaut werden"_qs;
        QTest::newRow("pl pattern") << "pl" << "" << u(u"播放列表 (3首)") << u(u"Kolejka odtwarzania (3 utworów)");
    }
    void route()
    {
        QFETCH(QString, language);
        QFETCH(QString, country);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(localizeHardcodedUiText(HardcodedUiLocale{language, country}, input), expected);
    }

    void noLocale()
    {
        QCOMPARE(localizeHardcodedUiText(std::nullopt, u(u"确定")), u"Confirm"_qs);
    }

    void followsActiveLocale()
    {
        ActiveLocale &active = ActiveLocale::instance();
        active.set(QStringLiteral("en"));
        QCOMPARE(localizeHardcodedUiText(u(u"保存")), u"Save"_qs);
        active.set(QStringLiteral("zh"), QString(), QStringLiteral("TW"));
        QCOMPARE(localizeHardcodedUiText(u(u"保存")), u(u"儲存"));
        active.set(QStringLiteral("zh"), QStringLiteral("Hant"), QString());
        QCOMPARE(localizeHardcodedUiText(u(u"保存")), u(u"保存"));
        active.set(QStringLiteral("iw"));
        QCOMPARE(localizeHardcodedUiText(u(u"保存")), u"Save"_qs);
        active.set(QStringLiteral("de"));
        QCOMPARE(localizeHardcodedUiText(u(u"保存")), u"Speichern"_qs);
        active.set(QStringLiteral("en"));
    }
};

VH_TEST_CLASS(HardcodedRoutingTest)

class HardcodedTranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *code : {"ar", "de", "es", "fr", "ja", "ko", "pt", "ru", "pl"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    // Every table is keyed by the distinct English texts in first-occurrence order, with one
    // template per pattern form that keeps its placeholders and line breaks.
    void languages()
    {
        QFETCH(QString, language);
        QStringList english;
        for (const auto &e : hardcodedEnglishEntries()) {
            if (!english.contains(e.english))
                english << e.english;
        }
        const HardcodedLanguageTable table = hardcodedLanguageTable(language);
        QCOMPARE(table.exact.size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            const auto &[key, value] = table.exact.at(i);
            QCOMPARE(key, english.at(i));
            QVERIFY2(!value.isEmpty(), qPrintable(key));
            QVERIFY2(!value.contains(QRegularExpression(u"\\p{Han}"_qs)) || language == u"ja",
                     qPrintable(key + u" -> " + value));
            QCOMPARE(value.count(QLatin1Char('\n')), key.count(QLatin1Char('\n')));
            QCOMPARE(value.trimmed(), value);
        }
        const auto &patterns = hardcodedTranslationPatterns();
        QCOMPARE(patterns.size(), 96);
        QCOMPARE(table.templates.size(), patterns.size());
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const auto &[form, templ] = table.templates.at(i);
            QCOMPARE(form, patterns.at(i).englishForm);
            for (const QString &placeholder : {u"{arg1}"_qs, u"{arg2}"_qs})
                QCOMPARE(templ.count(placeholder), form.count(placeholder));
            if (form.contains(u"{arg2}"))
                QVERIFY(templ.indexOf(u"{arg1}") < templ.indexOf(u"{arg2}"));
        }
    }

    void entries_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de confirm") << "de" << "Confirm" << u(u"Bestätigen");
        QTest::newRow("no table") << "it" << "Confirm" << "Confirm";
        QTest::newRow("exact before pattern") << "de" << "Hot Songs" << "Top-Songs";
        QTest::newRow("de row 30") << "de" << "Taylor Hot Songs" << u(u"Taylor Heiße Songs");
        QTest::newRow("de row 32") << "de" << "Taylor Songs" << "Taylor Lieder";
        QTest::newRow("de row 19") << "de" << "Taylor  12 songs" << "Taylor 12 Lieder";
        QTest::newRow("de row 11 lazy") << "de" << "Failed to launch A: B: C" << "Fehler beim Starten von A: B: C";
        QTest::newRow("leading space fails literal") << "de" << " Now playing: x" << " Now playing: x";
        QTest::newRow("trailing space in group") << "de" << "Now playing: x " << "Aktuelle Wiedergabe: x ";
        QTest::newRow("line break fits no pattern") << "de" << "Now playing: a\nb" << "Now playing: a\nb";
        QTest::newRow("final line feed") << "de" << "Now playing: a\n" << "Now playing: a\n";
        QTest::newRow("chinese unchanged") << "de" << u(u"某某") << u(u"某某");
        QTest::newRow("group holding a placeholder") << "de" << "Failed to launch {arg2}: x"
                                                     << "Fehler beim Starten von {arg2}: x";
        QTest::newRow("fr row 5 no-break space") << "fr" << "Now playing: x" << u(u"Lecture en cours\u00a0: x");
        QTest::newRow("fr play queue noun") << "fr" << "Play Queue (3 songs)" << u(u"File d'attente de lecture (3 chansons)");
        QTest::newRow("ja row 1") << "ja" << "Connecting to X..." << u(u"X に接続しています...");
        QTest::newRow("ko row 24") << "ko" << "Play Queue (3 songs)" << u(u"재생 대기열(3곡)");
        QTest::newRow("ru confirm") << "ru" << "Confirm" << u(u"Подтвердить");
        QTest::newRow("ko kugou sign-in missing") << "ko" << "Kugou sign-in details are missing. Please set userid/token first"
                                                  << u(u"Kugou 로그인 정보가 없습니다. 먼저 userid/token을 설정하세요");
        QTest::newRow("ar retry") << "ar" << "Retry" << u(u"أعد المحاولة");
    }
    void entries()
    {
        QFETCH(QString, language);
        QFETCH(QString, english);
        QFETCH(QString, expected);
        QCOMPARE(translateGeneratedHardcodedUiText(english, language), expected);
    }

    void polish_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("found");
        QTest::newRow("confirm") << "Confirm" << u(u"Potwierdź") << true;
        QTest::newRow("menu") << "Menu" << "Menu" << true;
        QTest::newRow("clear") << "Clear" << u(u"Wyczyść") << true;
        QTest::newRow("exact before pattern") << "No songs" << u(u"Brak utworów") << true;
        QTest::newRow("play queue") << "Play Queue (7 songs)" << u(u"Kolejka odtwarzania (7 utworów)") << true;
        QTest::newRow("app gender") << "X app is not installed. Please install it"
                                    << u(u"Aplikacja X nie jest zainstalowana. Zainstaluj ją") << true;
        QTest::newRow("quotes") << "No results found for \"x\"" << u(u"Nie znaleziono wyników dla „x”") << true;
        QTest::newRow("line break") << "Now playing: a\nb" << QString() << false;
        QTest::newRow("unknown english") << "Something else" << QString() << false;
        QTest::newRow("chinese") << u(u"某某") << QString() << false;
    }
    void polish()
    {
        QFETCH(QString, english);
        QFETCH(QString, expected);
        QFETCH(bool, found);
        const auto result = translateGeneratedHardcodedUiTextPl(english);
        QCOMPARE(result.has_value(), found);
        if (found)
            QCOMPARE(*result, expected);
    }

    // Every fixed Chinese text through the whole chain: no Han character reaches another language.
    void wholeChain_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *code : {"en", "ar", "de", "es", "fr", "ko", "pt", "ru", "pl"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void wholeChain()
    {
        QFETCH(QString, language);
        const QRegularExpression han(u"\\p{Han}"_qs);
        for (const auto &e : hardcodedEnglishEntries()) {
            const QString shown = localizeHardcodedUiText(HardcodedUiLocale{language, {}}, e.chinese);
            QVERIFY2(!shown.contains(han), qPrintable(e.chinese + u" -> " + shown));
        }
    }
};

VH_TEST_CLASS(HardcodedTranslationsTest)

#include "hardcoded_ui_text_test.moc"
