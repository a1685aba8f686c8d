#include "core/utils/log_redaction.h"
#include "neteasemusic/data/services/netease_music_home_service.h"
#include "neteasemusic/data/services/netease_open_api_crypto.h"
#include "data/services/service_result.h"
#include "neteasemusic/data/services/netease_open_api_response_adapter.h"
#include "neteasemusic/data/services/netease_track_quality_policy.h"

#include "fake/netease_openapi_fake.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <openssl/evp.h>

using json = nlohmann::ordered_json;
using Service = NetEaseMusicHomeService;
using Level = NetEaseTrackQualityLevel;
namespace Crypto = NetEaseOpenApiCrypto;

Q_DECLARE_METATYPE(std::optional<NetEaseTrackQualityLevel>)

namespace {

// "%%" stands for "//" in these texts: moc reads a "//" inside a raw string as a comment.
json j(const char *text) { return json::parse(QString::fromUtf8(text).replace(QStringLiteral("%%"), QStringLiteral("//")).toStdString()); }

template<typename Fn>
QString errorOf(Fn fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

// The rules that turn the service's loose answers into values: the quality policy, the response
// adapter, the readers, the song cards, the sign-in takeover and the locale; and the key work of
// signing (DER and PEM, the package, the local signature) checked against an independent oracle.
class NetEaseValueRulesTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    vhtest::ThrowawayRsaKey m_key;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_key.make(m_dir.path())); }
    void init()
    {
        Service::clearDeviceLoginAccessToken();
        Service::clearDeviceAuthExpiredFlag();
        Service::setAppLocale(QLocale(QStringLiteral("en_US")));
    }

    void qualityPolicy_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<std::optional<NetEaseTrackQualityLevel>>("level");
        QTest::addColumn<bool>("spatial");
        using L = std::optional<Level>;
        QTest::newRow("nothing") << R"({})" << L() << false;
        QTest::newRow("mixed case hires") << R"({"maxBrLevel":" HiRes "})" << L(Level::hires) << false;
        QTest::newRow("hi-res row") << R"({"maxBrLevel":"Hi-Res"})" << L(Level::hires) << false;
        QTest::newRow("lossless above exhigh") << R"({"plLevel":"exhigh","dlLevel":"lossless"})" << L(Level::lossless) << false;
        QTest::newRow("master above standard") << R"({"plLevel":"standard","dlLevel":"jymaster"})" << L(Level::master) << false;
        QTest::newRow("hr null") << R"({"hr":null})" << L() << false;
        QTest::newRow("hr false") << R"({"hr":false})" << L(Level::hires) << false;
        QTest::newRow("dolby tag alone") << R"({"songTag":["Dolby Atmos"]})" << L(Level::dolby) << true;
        QTest::newRow("bit rate beats spatial") << R"({"songTag":"sky","songMaxBr":320000})" << L(Level::high) << false;
        QTest::newRow("999000") << R"({"songMaxBr":999000})" << L(Level::lossless) << false;
        QTest::newRow("1998999") << R"({"songMaxBr":1998999})" << L(Level::lossless) << false;
        QTest::newRow("1999 kbps text") << R"({"songMaxBr":"1999"})" << L(Level::hires) << false;
        QTest::newRow("128") << R"({"songMaxBr":128})" << L(Level::standard) << false;
        QTest::newRow("127") << R"({"songMaxBr":127})" << L() << false;
        QTest::newRow("not a number") << R"({"songMaxBr":"fast"})" << L() << false;
        QTest::newRow("negative") << R"({"songMaxBr":-320000})" << L() << false;
        QTest::newRow("blank qualities") << R"({"qualities":[""," "]})" << L() << false;
        QTest::newRow("single vivid") << R"({"qualities":"vivid"})" << L(Level::vivid) << false;
        QTest::newRow("jyeffect suffix") << R"({"maxBrLevel":"jyeffect_v2"})" << L(Level::hifi) << false;
        QTest::newRow("dolby flag beside level") << R"({"maxBrLevel":"lossless","qualities":["dolby_atmos"]})" << L(Level::lossless) << true;
    }
    void qualityPolicy()
    {
        QFETCH(QString, record);
        QFETCH(std::optional<NetEaseTrackQualityLevel>, level);
        QFETCH(bool, spatial);
        const NetEaseTrackQuality info = NetEaseTrackQualityPolicy::resolve(json::parse(record.toStdString()));
        QCOMPARE(info.qualityLevel, level);
        QCOMPARE(info.isSpatialAudio, spatial);
    }

    void responseAdapter()
    {
        const NetEaseOpenApiResponseAdapter &a = NetEaseOpenApiResponseAdapter::instance();
        NetEaseRecordListPayload e = a.extractUserPlaylists(j(R"({"code":200,"data":[]})"));
        QVERIFY(e.found);
        QVERIFY(e.records.isEmpty());

        e = a.extractUserPlaylists(j(R"({"data":{"recoreds":[{"id":"1","name":"a"}],"hasMore":"1"}})"));
        QCOMPARE(e.records.size(), 1);
        QCOMPARE(e.hasMore, std::optional<bool>(true));

        e = a.extractUserPlaylists(j(R"({"data":{"records":[{"id":"1"}],"data":{"total":"42"}}})"));
        QCOMPARE(e.total, std::optional<qint64>(42));
        QCOMPARE(e.records.size(), 1);

        e = a.extractUserPlaylists(j(R"({"data":{"id":"7","name":"solo"}})"));
        QVERIFY(e.found);
        QCOMPARE(e.records, QList<json>{j(R"({"id":"7","name":"solo"})")});

        e = a.extractPlaylistSongsV3(j(R"({"data":{"data":[3,"x",{},{"id":"s"}],"more":false}})"));
        QCOMPARE(e.records, QList<json>{j(R"({"id":"s"})")});
        QCOMPARE(e.hasMore, std::optional<bool>(false));

        e = a.extractUserPlaylists(j(R"({"data":{"nothing":1}})"));
        QVERIFY(!e.found);
        QVERIFY(!e.hasMore && !e.total);

        QCOMPARE(Service::_asInt(nullptr), -1);
        QCOMPARE(NetEaseOpenApiResponseAdapter::_readInt(j(R"({"total":12.9})")), std::optional<qint64>(12));
        QCOMPARE(NetEaseOpenApiResponseAdapter::_readInt(j(R"({"total":" 30 "})")), std::optional<qint64>(30));
        QCOMPARE(NetEaseOpenApiResponseAdapter::_readInt(j(R"({"total":"many","recordCount":5})")), std::optional<qint64>(5));
        QCOMPARE(NetEaseOpenApiResponseAdapter::_readBool(j(R"({"hasMore":"TRUE"})")), std::optional<bool>(true));
        QCOMPARE(NetEaseOpenApiResponseAdapter::_readBool(j(R"({"hasMore":1.0,"more":"0"})")), std::optional<bool>(false));

        QCOMPARE(a.extractPlaylistDetail(j(R"({"data":[{"id":"only"}]})")), j(R"({"id":"only"})"));
        QCOMPARE(a.extractPlaylistDetail(j(R"({"data":{"playlist":{}},"playlist":{"id":"top"}})")), j(R"({"id":"top"})"));
        QCOMPARE(a.extractPlaylistDetail(j(R"({"data":{"x":1}})")), json::object());
    }

    void readers()
    {
        QCOMPARE(Service::_asString(j(R"(" a ")")), QStringLiteral("a"));
        QCOMPARE(Service::_asString(nullptr), QString());
        QCOMPARE(Service::_asInt(j(R"(12.7)")), 12);
        QCOMPARE(Service::_asInt(j(R"(" 41 ")")), 41);
        QCOMPARE(Service::_asInt(j(R"("x")")), -1);
        QVERIFY(Service::_asBool(j(R"("TRUE")")));
        QVERIFY(Service::_asBool(j(R"(1)")));
        QVERIFY(!Service::_asBool(j(R"("yes")")));
        QCOMPARE(Service::_toMap(j(R"([1])")), json::object());
        QCOMPARE(Service::_toList(j(R"({"a":1})")), json::array());
        const json one = j(R"({"a":"  ","b":null,"c":" x "})");
        QCOMPARE(Service::_firstNonEmptyString({Service::_at(one, "a"), Service::_at(one, "b"), nullptr, Service::_at(one, "c")}),
                 QStringLiteral("x"));
    }

    void songCards()
    {
        // A numeric extSongId loses to an encrypted id of 32 hex characters with letters.
        const json record = j(R"({"extSongId":"12345","id":"0a1b2c3d4e5f60718293a4b5c6d7e8f9","name":" Song ",
            "artistName":"Ann","artists":[{"name":"Ann"},{"name":"Bo"},{"name":" "}],"vipFlag":"1",
            "album":{"id":"al-1","name":"Record","picUrl":"%%img/album.jpg"},"maxBrLevel":"lossless"})");
        const std::optional<NetEaseCard> song = Service::_mapSongRecordToCard(record, QStringLiteral("song"));
        QVERIFY(song);
        QCOMPARE(song->id, QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9"));
        QCOMPARE(song->extSongId, std::optional<QString>(song->id));
        QCOMPARE(song->title, QStringLiteral("Song"));
        QCOMPARE(song->artist, std::optional<QString>(QStringLiteral("Ann/Bo")));
        QCOMPARE(song->subtitle, song->artist);
        QCOMPARE(song->coverUrl, QStringLiteral("https://img/album.jpg"));
        QVERIFY(song->vipPlayFlag);
        QCOMPARE(song->qualityLevel, std::optional<Level>(Level::lossless));
        QVERIFY(!song->category);

        const std::optional<NetEaseCard> album = Service::_mapSongRecordToCard(record, QStringLiteral("album"));
        QCOMPARE(album->id, QStringLiteral("al-1"));
        QCOMPARE(album->title, QStringLiteral("Record"));
        QCOMPARE(album->resourceType, QStringLiteral("album"));

        QVERIFY(!Service::_mapSongRecordToCard(j(R"({"id":"1","name":"  "})"), QStringLiteral("song")));
        const auto bare = Service::_mapSongRecordToCard(j(R"({"songId":"9","name":"n"})"), QStringLiteral("song"));
        QCOMPARE(bare->coverUrl, QString::fromLatin1(NetEaseCard::kPlaceholderCover));
        QVERIFY(!bare->artist);
        QCOMPARE(Service::_resolveOpenApiSongId(j(R"({"id":"abcdef0123456789abcdef"})"), json::object()), QStringLiteral("abcdef0123456789abcdef"));
        const json plainIds = j(R"({"trackId":"1","id":"2"})");
        const json extIds = j(R"({"songId":"FFFFFFFFFFFFFFFFFFFFFFFF"})");
        QCOMPARE(Service::_resolveOpenApiSongId(plainIds, extIds), QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFF"));
        const json relative = j(R"({"imageInfo":{"url":" %%a/b.png "}})");
        const json coverObject = j(R"({"cover":{"imgUrl":"https:%%c"}})");
        QCOMPARE(Service::_resolveImageUrl(relative), QStringLiteral("https://a/b.png"));
        QCOMPARE(Service::_resolveImageUrl(coverObject), QStringLiteral("https://c"));

        const auto artist = Service::_mapSearchArtistToCard(j(R"({"id":5,"name":"Cat","img1v1Url":"https:%%i"})"));
        QCOMPARE(artist->id, QStringLiteral("5"));
        QCOMPARE(artist->subtitle, std::optional<QString>(QStringLiteral("Artist")));
        QCOMPARE(artist->coverUrl, QStringLiteral("https://i"));
        const auto searchAlbum = Service::_mapSearchAlbumToCard(j(R"({"id":"a","name":"N","artist":{"name":"X"},"artists":[{"name":"X"},{"name":"Y"}]})"));
        QCOMPARE(searchAlbum->artist, std::optional<QString>(QStringLiteral("X/Y")));

        NetEaseCard a;
        a.id = QStringLiteral("1");
        NetEaseCard b = a;
        b.resourceType = QStringLiteral("album");
        QCOMPARE(Service::_deduplicateCards({a, a, b, a}, 10).size(), 2);
        QCOMPARE(Service::_deduplicateCards({a, b}, 1).size(), 1);
        QCOMPARE(Service::_normalizeForMatch(QStringLiteral(" The Wall (Remastered)·《Live》 ")), QStringLiteral("thewallremasteredlive"));
    }

    void tokenTakeover_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("expiresAt");
        QTest::addColumn<QString>("identity");
        QTest::newRow("top level wins") << R"({"access_token":"top","data":{"accessToken":"inner","device_id":"d","user_id":"u"}})" << true
                                        << "top" << qint64(0) << "d:u";
        QTest::newRow("seconds") << R"({"data":{"accessToken":"t","issued_at":1765700000,"expires_in":7200}})" << true << "t"
                                 << qint64(1765700000000LL + 7200000) << ":";
        QTest::newRow("milliseconds") << R"({"data":{"accessToken":"t","issuedAt":"1765700000001","expiresIn":"60"}})" << true << "t"
                                      << qint64(1765700000001LL + 60000) << ":";
        QTest::newRow("data before top") << R"({"issued_at":5,"data":{"accessToken":"t","issued_at":10,"expires_in":1}})" << true << "t"
                                         << qint64(11000) << ":";
        QTest::newRow("fractional lifetime") << R"({"data":{"accessToken":"t","issued_at":1765700000,"expires_in":7200.0}})" << true << "t"
                                             << qint64(0) << ":";
        QTest::newRow("no lifetime") << R"({"accessToken":"t","issued_at":1765700000,"userId":"9"})" << true << "t" << qint64(0) << ":9";
        QTest::newRow("no token") << R"({"data":{"accessToken":"  "}})" << false << "" << qint64(0) << "";
    }
    void tokenTakeover()
    {
        QFETCH(QString, answer);
        QFETCH(bool, taken);
        QFETCH(QString, token);
        QFETCH(qint64, expiresAt);
        QFETCH(QString, identity);
        Service::deviceAuthExpiredNotifier().setValue(true);
        QCOMPARE(Service::updateDeviceLoginAccessTokenFromResponse(json::parse(answer.toStdString())), taken);
        QCOMPARE(Service::deviceLoginAccessToken(), token);
        QCOMPARE(Service::deviceLoginExpiresAtMs(), expiresAt);
        QCOMPARE(Service::deviceLoginIdentity(), identity);
        QCOMPARE(Service::deviceAuthExpiredNotifier().value(), !taken);
        QVERIFY(!Service::updateDeviceLoginAccessTokenFromResponse(std::nullopt));
    }

    void locales_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("supported");
        static const char *const rows[][2] = {{"zh_CN", "zh"}, {"zh_TW", "zh_TW"}, {"zh-Hant-HK", "zh_HK"}, {"en_GB", "en"},
                                              {"pt_BR", "pt_BR"}, {"pt", "pt"}, {"pt_PT", "pt"}, {"he_IL", "en"}, {"ja", "ja"}, {"", "en"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void locales()
    {
        QFETCH(QString, tag);
        QFETCH(QString, supported);
        QCOMPARE(Service::_resolveSupportedLocale(tag), supported);
    }

    void successCheck()
    {
        Service service;
        service._ensureOpenApiSuccess(j(R"({"code":"200"})"), QStringLiteral("/p"));
        QCOMPARE(errorOf([&] { service._ensureOpenApiSuccess(j(R"({"data":1})"), QStringLiteral("/p")); }),
                 QStringLiteral("NetEase API failed: /p (code=-1)"));
        QCOMPARE(errorOf([&] { service._ensureOpenApiSuccess(j(R"({"code":500,"msg":"busy"})"), QStringLiteral("/p")); }), QStringLiteral("busy"));
        QVERIFY(!Service::deviceAuthExpiredNotifier().value());

        QVERIFY(Service::updateDeviceLoginAccessTokenFromResponse(j(R"({"access_token":"user"})")));
        QCOMPARE(errorOf([&] { service._ensureOpenApiSuccess(j(R"({"code":401,"message":"ACCESS TOKEN EXPIRED, sign in"})"), QStringLiteral("/p")); }),
                 QStringLiteral("ACCESS TOKEN EXPIRED, sign in"));
        QCOMPARE(Service::deviceLoginAccessToken(), QString());
        QVERIFY(Service::deviceAuthExpiredNotifier().value());
        // The words of the other catalogue count whatever the app's language.
        QVERIFY(Service::_isTokenExpiredMessage(QStringLiteral("AccessToken过期")));
        QVERIFY(Service::_isTokenExpiredMessage(QStringLiteral("请重新授权登录")));
        QVERIFY(!Service::_isTokenExpiredMessage(QStringLiteral("token")));
        QVERIFY(!Service::_isTokenExpiredMessage(QString()));
    }

    // The app secret of a signed query is masked wherever a log line carries it.
    void secretRedaction()
    {
        QCOMPARE(redactSensitiveLogText(QStringLiteral("query appSecret=fedcba98&sign=x")), QStringLiteral("query appSecret=***&sign=x"));
        QCOMPARE(redactSensitiveLogText(QStringLiteral("app_secret: s3cr3t")), QStringLiteral("app_secret=***"));
        QCOMPARE(redactSensitiveLogText(QStringLiteral(R"(body {"appSecret":"s3cr3t","n":1})")), QStringLiteral(R"(body {"appSecret":"***","n":1})"));
        QCOMPARE(redactSensitiveJson(j(R"({"app_secret":"s3cr3t","keep":"v"})")), QStringLiteral(R"({"app_secret":"***","keep":"v"})"));
    }

    void derErrors_data()
    {
        QTest::addColumn<QByteArray>("der");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong tag") << QByteArray::fromHex("310100") << "Unexpected DER tag: expected 0x30, got 0x31";
        QTest::newRow("five length bytes") << QByteArray::fromHex("3085000000000100") << "Unsupported DER length";
        QTest::newRow("zero length bytes") << QByteArray::fromHex("3080") << "Unsupported DER length";
        QTest::newRow("short content") << QByteArray::fromHex("30820100" "0201") << "Invalid DER length";
        QTest::newRow("end of data") << QByteArray::fromHex("30") << "Unexpected DER EOF";
        QTest::newRow("integer missing") << QByteArray::fromHex("3003020100") << "Unexpected DER EOF";
        QTest::newRow("inner tag") << QByteArray::fromHex("3003040100") << "Unexpected DER tag: expected 0x2, got 0x4";
    }
    void derErrors()
    {
        QFETCH(QByteArray, der);
        QFETCH(QString, error);
        QCOMPARE(errorOf([&] { Crypto::_parsePkcs1PrivateKey(der); }), error);
        QCOMPARE(Crypto::_decodeDerInteger(QByteArray()), QByteArray(1, '\0'));
        QCOMPARE(Crypto::_decodeDerInteger(QByteArray::fromHex("00ff")), QByteArray::fromHex("ff"));
    }

    // openssl's PKCS#1 and PKCS#8 texts, with LF or CRLF, make the same key, and the local
    // signature over the canonical string verifies with openssl's public half.
    void pemForms()
    {
        QByteArray crlf = m_key.pkcs8;
        crlf.replace("\n", "\r\n");
        QByteArray crlf1 = m_key.pkcs1;
        crlf1.replace("\n", "\r\n");
        const Crypto::Fields fields{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}};
        QCOMPARE(Crypto::_buildCanonicalString(fields), QStringLiteral("a=1&b=2"));
        for (const QByteArray &pem : {m_key.pkcs1, m_key.pkcs8, crlf, crlf1}) {
            const Crypto::RsaKey key = Crypto::_parseRsaPrivateKeyFromPem(QString::fromLatin1(pem));
            QVERIFY(key);
            QVERIFY(vhtest::NetEaseOpenApiFake::verify(m_key.publicPem, "a=1&b=2", Crypto::_buildSign(fields, key.get()).toLatin1()));
        }
        QCOMPARE(errorOf([] { Crypto::_parseRsaPrivateKeyFromPem(QStringLiteral("-----BEGIN PRIVATE KEY-----\n!!\n-----END PRIVATE KEY-----")); }),
                 QStringLiteral("Invalid PEM private key"));
    }

    // A package sealed by the oracle opens; each broken part gives the one unreadable text.
    void packageFromOracle()
    {
        const Crypto::RsaKey pair = Crypto::generatePackageKeyPair();
        const QString clientKey = Crypto::_encodeClientPublicKey(pair.get());
        QCOMPARE(QString::fromStdString(json::parse(clientKey.toStdString()).at("exponent").get<std::string>()), QStringLiteral("AQAB"));
        QVERIFY(!clientKey.contains(u'='));
        QCOMPARE(json::parse(clientKey.toStdString()).begin().key(), std::string("modulus"));
        const json plain = j(R"({"method":"GET","path":"/openapi/x","query":{"sign":"s"}})");
        const json sealed = vhtest::runSignOracle({{"op", "seal"}, {"clientPublicKey", clientKey.toStdString()}, {"plaintext", plain.dump()}});
        QVERIFY(sealed.is_object());
        QCOMPARE(Crypto::_decryptOpenApiSignPackage(sealed, pair.get()), plain);

        const QString unreadable = QString::fromLatin1(Crypto::kPackageUnreadable);
        json badTag = sealed;
        QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(sealed.at("ciphertext").get<std::string>()));
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 1);
        badTag["ciphertext"] = bytes.toBase64().toStdString();
        json badBase64 = sealed;
        badBase64["iv"] = "***";
        json otherKey = sealed;
        const Crypto::RsaKey other = Crypto::generatePackageKeyPair();
        for (const json &broken : {badTag, badBase64}) {
            QCOMPARE(errorOf([&] { Crypto::_decryptOpenApiSignPackage(broken, pair.get()); }), unreadable);
        }
        QCOMPARE(errorOf([&] { Crypto::_decryptOpenApiSignPackage(sealed, other.get()); }), unreadable);
        json algorithm = sealed;
        algorithm["algorithm"] = "RSA-OAEP";
        QCOMPARE(errorOf([&] { Crypto::_decryptOpenApiSignPackage(algorithm, pair.get()); }),
                 QStringLiteral("Unsupported NetEase sign package algorithm: RSA-OAEP"));
    }
};

VH_TEST_CLASS(NetEaseValueRulesTest)
#include "netease_value_rules_test.moc"
