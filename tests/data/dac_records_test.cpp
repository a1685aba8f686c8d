/*
 * Checks the DAC value types and parsers without a network: byte messages are built and read back,
 * raw replies are turned into bytes, ports, formats and identities, and XML snippets into typed
 * values. Most cases are tables, where a slot ending in _data fills the rows and the slot of the
 * same name runs once for each. Small helpers build the byte lists, so that a row shows its
 * payload and not its framing. The slots share no state, and input that must be refused is tested
 * beside input that must be read.
 */
#include "data/models/dac_audio_format_info.h"
#include "data/models/dac_device_identity.h"
#include "data/models/dac_output_port.h"
#include "data/models/dac_playback_state.h"
#include "data/models/dac_tunnel_message.h"
#include "data/services/dac_netremote_xml.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

using Bytes = QList<int>;

// Lets the meta-type system carry the optional list as a test column. The macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<Bytes>)

namespace {

// Gives a variant that holds a list of qint64 values. It serves both as raw input and as the
// expected result of a decoded reply.
QVariant ints(std::initializer_list<qint64> values)
{
    QVariantList list;
    for (qint64 v : values)
        list.append(v);
    return list;
}

// Stores each code as one UTF-16 unit, so that a byte message can pose as text: 'e' is 101, so
// {'e', 1} carries the bytes 101 and 1.
QString chars(std::initializer_list<int> codes)
{
    QString out;
    for (int c : codes)
        out.append(QChar(char16_t(c)));
    return out;
}

// Puts a command byte in front of the character codes: 102 with DAC-R2 gives 102, 68, 65, 67, 45,
// 82, 50.
Bytes codes(int first, const QString &text)
{
    // The braces make a list with one element; parentheses would make a list of that length filled
    // with zeros.
    Bytes out{first};
    for (QChar c : text)
        out.append(c.unicode());
    return out;
}

// Lays out an audio report of eight bytes: command 100, three format letters, then the rate with
// its highest byte first. 96000 is 0x00017700, so its rate bytes are 0, 1, 119 and 0. The format
// text must have at least three characters, as three are read.
Bytes formatBytes(const char *format, quint32 rate)
{
    Bytes out{100};
    for (int i = 0; i < 3; ++i)
        out.append(uchar(format[i]));
    for (int shift : {24, 16, 8, 0})
        out.append(int((rate >> shift) & 0xff));
    return out;
}

// Brings a computed byte list into the same variant shape that ints() builds, so it can fill a raw
// column.
QVariant asValue(const Bytes &bytes)
{
    QVariantList list;
    for (int b : bytes)
        list.append(qint64(b));
    return list;
}

} // namespace

// The DAC's byte messages, its decode-format, identity and playback records, and the typed
// values of the netRemote replies, as tables of the cases a DAC produces.
class DacRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The raw scale runs backwards from 0, the loudest, to 600, and fractions outside 0 to 1 are
    // clamped to its ends. A third gives 0.667 * 600, about 400. 0.504 gives 297.6, and the
    // expected 300 shows that the result also snaps to a coarser step than one.
    void volumeFromFraction_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("raw");
        QTest::newRow("above one") << 1.2 << 0;
        QTest::newRow("below zero") << -0.5 << 600;
        QTest::newRow("snaps up to 300") << 0.504 << 300;
        QTest::newRow("a third") << 0.333 << 400;
        QTest::newRow("half") << 0.5 << 300;
        QTest::newRow("loudest") << 1.0 << 0;
    }
    void volumeFromFraction()
    {
        QFETCH(double, fraction);
        QFETCH(int, raw);
        QCOMPARE(DacTunnelMessage::protocolVolumeFromPercent(fraction), raw);
        const Bytes command = DacTunnelMessage::buildVolumeFromPercent(fraction).bytes();
        // The raw value follows the command as two bytes, high byte first: 300 is 1 * 256 + 44, so
        // the message is 4, 1, 44.
        QCOMPARE(command, (Bytes{4, raw >> 8, raw & 0xff}));
    }

    void messagesAndLabels()
    {
        QCOMPARE(DacTunnelMessage::buildVolumeFromPercent(0.5).bytes(), (Bytes{4, 1, 44}));
        QCOMPARE(DacTunnelMessage::buildIdentityQuery().bytes(), Bytes{102});
        const DacTunnelMessage port({101, 1});
        QVERIFY(port.type() == DacTunnelCommandType::outputPort);
        QCOMPARE(toString(port.type()), QStringLiteral("DacTunnelCommandType.outputPort"));
        QCOMPARE(port.commandHex(), QStringLiteral("0x65"));
        QCOMPARE(port.byteLabel(), QStringLiteral("0x65,0x01"));
        // A message without bytes has no command; that reads as -1 and prints as question marks
        // instead of failing.
        QCOMPARE(DacTunnelMessage().commandHex(), QStringLiteral("0x??"));
        QCOMPARE(DacTunnelMessage().command(), -1);
        QVERIFY(!DacTunnelMessage({7, 1}).isValidReport());
        // The port's tunnel value starts with 2, while a report of the port starts with 101. The
        // port code 1 is the same in both.
        QCOMPARE(DacOutputPort(DacOutputPort::aux).tunnelValue(), QStringLiteral("2,1"));
        QCOMPARE(DacOutputPort(DacOutputPort::xlrAux).label(), QStringLiteral("XLR,RCA"));
        QCOMPARE(DacOutputPort(DacOutputPort::xlrAux).protocolName(), QStringLiteral("XLR/AUX"));
        QCOMPARE(DacOutputPort(DacOutputPort::xlr).toString(), QStringLiteral("DacOutputPort.xlr"));
        // The codes 0, 1 and 2 stand for XLR, AUX and both together; 3 is the first one that gives
        // no port.
        QVERIFY(!DacOutputPort::fromCode(3));
    }

    void replies()
    {
        // 2 * 256 + 88 is 600, the end of the scale, so 2, 89 is one too far and gives no value. A
        // surplus byte also voids the reply, although 1, 44 alone would read as 300.
        QCOMPARE(DacTunnelMessage({103, 2, 88}).volumeProtocolValue(), std::optional<int>(600));
        QVERIFY(!DacTunnelMessage({103, 2, 89}).volumeProtocolValue());
        QVERIFY(!DacTunnelMessage({103, 1, 44, 0}).volumeProtocolValue());
        QCOMPARE(DacTunnelMessage({101, 1}).outputPort(), std::optional<DacOutputPort>(DacOutputPort::aux));
        QVERIFY(!DacTunnelMessage({101, 3}).outputPort());
        QVERIFY(!DacTunnelMessage({101, 1, 0}).outputPort());
        // Trailing zeros are dropped; the text is trimmed and parsed.
        Bytes identity = codes(102, QStringLiteral(" DAC-R4PRO V1.2.3"));
        identity << 0 << 0;
        const auto parsed = DacTunnelMessage(identity).identity();
        QVERIFY(parsed);
        QCOMPARE(parsed->rawText, QStringLiteral("DAC-R4PRO V1.2.3"));
        QVERIFY(DacTunnelMessage(identity).isValidReport());
        // A line break inside the text makes the identity invalid; it is not treated as a blank
        // between model and version.
        QVERIFY(!DacTunnelMessage(codes(102, QStringLiteral("DAC-R4\nV1"))).identity());
        // Once the trailing zeros are dropped, only the command is left and there is no text to
        // parse.
        QVERIFY(!DacTunnelMessage({102, 0, 0}).identity());
        const auto format = DacTunnelMessage(formatBytes("DSD", 44100 * 256)).audioInfo();
        QVERIFY(format);
        QCOMPARE(format->compactLabel(), QStringLiteral("DSD256"));
    }

    // The same message may arrive in many spellings, and one reader has to bring them all to the
    // same bytes. Input that cannot be read in full must give no list at all, never the part that
    // was readable.
    void bytesFromRaw_data()
    {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<std::optional<Bytes>>("bytes");
        // QTest checks the type of each streamed value against its column, so a typed empty
        // optional is needed here and std::nullopt would not do.
        const std::optional<Bytes> none;
        QTest::newRow("hex tokens") << QVariant(QStringLiteral("0x65,0x01")) << std::optional(Bytes{101, 1});
        QTest::newRow("hex string") << QVariant(QStringLiteral("6501")) << std::optional(Bytes{101, 1});
        QTest::newRow("character packet") << QVariant(chars({'e', 1})) << std::optional(Bytes{101, 1});
        // After command 102 the rest is kept as text and not split at blanks: the blank before
        // V1.2.3 must come out as byte 32.
        QTest::newRow("identity text") << QVariant(QStringLiteral("102: DAC-R4PRO V1.2.3"))
                                       << std::optional(codes(102, QStringLiteral("DAC-R4PRO V1.2.3")));
        // The quotes and the comma behind them belong to the notation, so they must not turn up
        // among the bytes.
        QTest::newRow("identity text quoted") << QVariant(QStringLiteral("0x66, 'DAC-R2',"))
                                              << std::optional(codes(102, QStringLiteral("DAC-R2")));
        QTest::newRow("identity as hex tokens") << QVariant(QStringLiteral("0x66,0x44,0x41,0x43,0x2d,0x52,0x32"))
                                                << std::optional(codes(102, QStringLiteral("DAC-R2")));
        // Element names match in either case and with blanks inside the tag, and the content may
        // be decimal or hex.
        QTest::newRow("u8 elements") << QVariant(QStringLiteral("<u8>101</u8>\n< U8 >0x01</u8>")) << std::optional(Bytes{101, 1});
        QTest::newRow("u8 element with a list") << QVariant(QStringLiteral("<u8>103</u8><u8>1,44</u8>"))
                                                << std::optional(Bytes{103, 1, 44});
        QTest::newRow("integer list") << ints({103, 1, 44}) << std::optional(Bytes{103, 1, 44});
        // One element above 255 rejects the whole list; it is neither cut down to a byte nor left
        // out.
        QTest::newRow("integer list out of range") << ints({103, 256}) << none;
        QTest::newRow("mixed list") << QVariant(QVariantList{qint64(101), QStringLiteral(" 0x01 ")}) << std::optional(Bytes{101, 1});
        QTest::newRow("mixed list with a word") << QVariant(QVariantList{qint64(101), QStringLiteral("one")}) << none;
        QTest::newRow("decimal list") << QVariant(QStringLiteral("100; 80 67 77")) << std::optional(Bytes{100, 80, 67, 77});
        // Quoted text and the bare format word both become letter codes, and pcm is raised to
        // capitals, 80, 67, 77. The next row shows that the word alone, without a command in
        // front, is no message.
        QTest::newRow("quoted texts and letters") << QVariant(QStringLiteral("100,'PC',\"M\",pcm"))
                                                  << std::optional(Bytes{100, 'P', 'C', 'M', 'P', 'C', 'M'});
        QTest::newRow("pcm alone") << QVariant(QStringLiteral("pcm")) << none;
        QTest::newRow("token over 255") << QVariant(QStringLiteral("101,300")) << none;
        QTest::newRow("blank") << QVariant(QStringLiteral("  ")) << none;
        QTest::newRow("null") << QVariant() << none;
    }
    void bytesFromRaw()
    {
        QFETCH(QVariant, raw);
        QFETCH(std::optional<Bytes>, bytes);
        QCOMPARE(DacTunnelMessage::bytesFromRaw(raw), bytes);
    }

    void outputPortReader()
    {
        // Text, u8 elements and integer lists all lead to the same ports here: 101 is the command
        // and the second number is the port code.
        QCOMPARE(DacOutputPort::parse(QStringLiteral("101 2")), std::optional<DacOutputPort>(DacOutputPort::xlrAux));
        QCOMPARE(DacOutputPort::parse(QStringLiteral("<u8>101</u8><u8>0</u8>")), std::optional<DacOutputPort>(DacOutputPort::xlr));
        QCOMPARE(DacOutputPort::parse(ints({101, 1})), std::optional<DacOutputPort>(DacOutputPort::aux));
        // Its own reader takes numbers only: a hex string is one number too large.
        QVERIFY(!DacOutputPort::parse(QStringLiteral("6501")));
        QVERIFY(!DacOutputPort::parse(QStringLiteral("none")));
    }

    void matchesTunnelNode()
    {
        // Case and outer blanks do not matter, but the path must be complete: the last check lacks
        // the final part and has to fail.
        QVERIFY(DacTunnelMessage::matchesNode(QStringLiteral("NETREMOTE.PLATFORM.TUNNEL.APP")));
        QVERIFY(DacTunnelMessage::matchesNode(QStringLiteral(" netremote.platform.tunnel.app ")));
        QVERIFY(!DacTunnelMessage::matchesNode(QStringLiteral("netremote.platform.tunnel")));
    }

    void audioFormat_data()
    {
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QString>("label");  // empty: no record
        QTest::addColumn<QString>("format");
        QTest::newRow("pcm lower case 96000") << asValue(formatBytes("pcm", 96000)) << "96 kHz" << "PCM";
        QTest::newRow("rate 0") << asValue(formatBytes("PCM", 0)) << "" << "";
        // A ninth byte voids the report even when it is zero, unlike an identity, where trailing
        // zeros are dropped.
        Bytes nine = formatBytes("PCM", 44100);
        nine << 0;
        QTest::newRow("nine bytes") << asValue(nine) << "" << "";
        // The DSD number is the rate divided by a base of 44100 or 48000, so 48000 * 512 still
        // reads DSD512. 3000000 is about 68.03 times the first base and 62.5 times the second,
        // fits neither, and falls back to a label in kHz.
        QTest::newRow("DSD64") << asValue(formatBytes("DSD", 44100 * 64)) << "DSD64" << "DSD";
        QTest::newRow("DSD512 of 48000") << asValue(formatBytes("DSD", 48000 * 512)) << "DSD512" << "DSD";
        QTest::newRow("DSD off the table") << asValue(formatBytes("DSD", 3000000)) << "3000 kHz" << "DSD";
        QTest::newRow("44100") << asValue(formatBytes("PCM", 44100)) << "44.1 kHz" << "PCM";
        QTest::newRow("352800 mqa") << asValue(formatBytes("MQA", 352800)) << "352.8 kHz" << "MQA";
        QTest::newRow("unknown format") << asValue(formatBytes("AAC", 44100)) << "" << "";
        // 0x50, 'C' and 77 spell PCM in three notations, and 172 * 256 + 68 is 44100.
        QTest::newRow("u8 elements") << QVariant(QStringLiteral("<u8>100</u8><u8>0x50</u8><u8>'C'</u8><u8>77</u8>"
                                                                "<u8>0</u8><u8>0</u8><u8>172</u8><u8>68</u8>"))
                                     << "44.1 kHz" << "PCM";
        // There are nine tokens for a report of eight bytes. The unquoted m and the 77 name the
        // same letter, so only one of them may count for the row to give PCM at 96 kHz.
        QTest::newRow("tokens") << QVariant(QStringLiteral("100 'p' 0x43 m 77 0 1 119 0")) << "96 kHz" << "PCM";
        // The bare word dop supplies three bytes by itself, and 187 * 256 + 128 is 48000.
        QTest::newRow("letters") << QVariant(QStringLiteral("100,dop,0,0,187,128")) << "48 kHz" << "DOP";
        QTest::newRow("a number over 255") << QVariant(QStringLiteral("100 pcm 0 0 256 68")) << "" << "";
    }
    void audioFormat()
    {
        QFETCH(QVariant, raw);
        QFETCH(QString, label);
        QFETCH(QString, format);
        const std::optional<DacAudioFormatInfo> info = DacAudioFormatInfo::parse(raw);
        QCOMPARE(info.has_value(), !label.isEmpty());
        if (!info)
            return;
        QCOMPARE(info->compactLabel(), label);
        QCOMPARE(info->format, format);
        QVERIFY(!info->isStale);
        // A bare copyWith() is not a plain copy: it marks the result as stale while the rate label
        // stays the same.
        QVERIFY(info->copyWith().isStale);
        QCOMPARE(info->copyWith().rateLabel, info->rateLabel);
    }

    void identity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("model");  // empty: no identity
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("firmware");
        // True for exactly the rows whose model begins with DAC-. Other names may still give an
        // identity, but not a reliable one.
        QTest::addColumn<bool>("reliable");
        QTest::newRow("model and version") << "DAC-R4PRO V1.2.3" << "" << "DAC-R4PRO" << "DAC-R4PRO" << "V1.2.3" << true;
        // A name alone is not enough for an identity; the next row shows the same name accepted
        // once a version follows it.
        QTest::newRow("no DAC") << "Kitchen" << "" << "" << "" << "" << false;
        QTest::newRow("name with version") << "Kitchen V2" << "" << "Kitchen" << "" << "V2" << false;
        // The fallback is trimmed and supplies the firmware when the text has none. With neither,
        // as in the next row, the firmware holds the Chinese word for unknown and is not left
        // empty.
        QTest::newRow("bare model with fallback") << "DAC-R2" << " 1.0 " << "DAC-R2" << "DAC-R2" << "1.0" << true;
        QTest::newRow("bare model") << "DAC-R2" << "" << "DAC-R2" << "DAC-R2" << "未知" << true;
        // When there is only a version, the trimmed text serves as model and firmware alike, and
        // no family is set.
        QTest::newRow("version alone") << " v3.1-beta_2 " << "" << "v3.1-beta_2" << "" << "v3.1-beta_2" << false;
        QTest::newRow("blank") << "   " << "" << "" << "" << "" << false;
    }
    void identity()
    {
        QFETCH(QString, text);
        QFETCH(QString, fallback);
        QFETCH(QString, model);
        QFETCH(QString, family);
        QFETCH(QString, firmware);
        QFETCH(bool, reliable);
        // An empty cell stands for a missing fallback and is passed as nullopt, so the parser is
        // not given an empty string here.
        const auto identity = DacDeviceIdentity::parse(text, fallback.isEmpty() ? std::nullopt : std::optional(fallback));
        QCOMPARE(identity.has_value(), !model.isEmpty());
        if (!identity)
            return;
        QCOMPARE(identity->modelName, model);
        QCOMPARE(identity->modelFamily.value_or(QString()), family);
        QCOMPARE(identity->firmwareVersion, firmware);
        QCOMPARE(identity->hasReliableModel(), reliable);
        QCOMPARE(identity->rawText, text.trimmed());
    }

    void modelFamilies()
    {
        // The family drops a suffix after a second hyphen, such as -B, but keeps letters joined to
        // the model number, such as PRO or X. It comes back in capitals whatever the input.
        QCOMPARE(DacDeviceIdentity::modelFamilyFor(QStringLiteral("DAC-R4PRO-B")), std::optional<QString>(QStringLiteral("DAC-R4PRO")));
        QCOMPARE(DacDeviceIdentity::modelFamilyFor(QStringLiteral("DAC-R4X")), std::optional<QString>(QStringLiteral("DAC-R4X")));
        QCOMPARE(DacDeviceIdentity::modelFamilyFor(QStringLiteral("dac-r4plus")), std::optional<QString>(QStringLiteral("DAC-R4PLUS")));
        QVERIFY(!DacDeviceIdentity::modelFamilyFor(QStringLiteral("  ")));
        const auto a = DacDeviceIdentity::parse(QStringLiteral("DAC-R6 V2"));
        QCOMPARE(a, DacDeviceIdentity::parse(QStringLiteral(" DAC-R6 V2 ")));
        // Values that compare equal must also hash alike, or lookups in a QHash would miss them.
        QCOMPARE(qHash(*a), qHash(*DacDeviceIdentity::parse(QStringLiteral("DAC-R6 V2"))));
    }

    void playbackState()
    {
        DacPlaybackState state;
        // A fresh state reads as half volume, which is raw 300. Ten raw steps make one dB, hence
        // -30 dB here and -30.5 dB for 305 below.
        QCOMPARE(state.volumePercent(), 0.5);
        QCOMPARE(state.volumeDbLabel(), QStringLiteral("-30 dB"));
        state.volumeRaw = 305;
        QCOMPARE(state.volumeDbLabel(), QStringLiteral("-30.5 dB"));
        QCOMPARE(DacPlaybackState::dbLabelOfRaw(0), QStringLiteral("0 dB"));
        // 900 is clamped to the end of the scale, 600, before it is divided by ten.
        QCOMPARE(DacPlaybackState::dbLabelOfRaw(900), QStringLiteral("-60 dB"));
        // The fraction snaps just as it does for a volume command: 0.504 becomes raw 300, not
        // 297.6, so the label agrees with what the DAC is sent.
        QCOMPARE(DacPlaybackState::volumeDbLabelForPercent(0.504), QStringLiteral("-30 dB"));
        // A raw value below 0 is clamped as well, so the fraction cannot rise above 1.0.
        state.volumeRaw = -20;
        QCOMPARE(state.volumePercent(), 1.0);
        state.positionMs = 9000;
        state.durationMs = 3000;
        // 9000 of 3000 ms would be 3.0, so progress is capped at 1.0. A duration of zero gives 0.0
        // instead of a division by zero.
        QCOMPARE(state.progress(), 1.0);
        state.durationMs = 0;
        QCOMPARE(state.progress(), 0.0);
        QVERIFY(!state.hasMedia());
        state.text = QStringLiteral("  ");
        state.description = QStringLiteral(" Live ");
        state.providerName = QStringLiteral("Radio");
        // With no title set and a blank text, the title falls through to the description, which is
        // trimmed. The artist comes from the provider name in the same way.
        QCOMPARE(state.displayTitle(), QStringLiteral("Live"));
        QCOMPARE(state.displayArtist(), QStringLiteral("Radio"));
        QVERIFY(state.hasMedia());

        state.title = QStringLiteral("Song");
        state.playCaps = 256;
        state.identity = DacDeviceIdentity::parse(QStringLiteral("DAC-R4 V1"));
        // A clear flag wins over a given value; playCaps and identity always stay.
        const DacPlaybackState next = state.copyWith({.muted = true,
                                                      .outputPort = DacOutputPort::aux,
                                                      .playStatus = 3,
                                                      .volumeRaw = 100,
                                                      .clearTitle = true,
                                                      .clearVolumeRaw = true});
        QVERIFY(!next.title);
        QVERIFY(!next.volumeRaw);
        QVERIFY(next.muted);
        QCOMPARE(next.playStatus, std::optional<int>(3));
        QCOMPARE(next.outputPort, std::optional<DacOutputPort>(DacOutputPort::aux));
        QCOMPARE(next.playCaps, std::optional<int>(256));
        QCOMPARE(next.identity, state.identity);
        QCOMPARE(next.description, state.description);
        QVERIFY(!next.isPlaying());
        QVERIFY(next.copyWith({.playStatus = 4}).isPlaying());
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("u8") << "<u8>7</u8>" << QVariant(qint64(7));
        QTest::newRow("text with an entity") << "<c8_array>A&amp;B</c8_array>" << QVariant(QStringLiteral("A&B"));
        // Several elements give a list, while a single one, as in the first row, gives the bare
        // value.
        QTest::newRow("two u8") << "<u8>1</u8><u8>2</u8>" << ints({1, 2});
        // A number element with other characters in it gives null, neither the text nor the
        // leading 1.
        QTest::newRow("u16 with a letter") << "<u16>1a</u16>" << QVariant();
        // Unlike s32 in the next row, s8 is passed on as text, so a reader of such a node gets a
        // string.
        QTest::newRow("s8 is text") << "<s8>-3</s8>" << QVariant(QStringLiteral("-3"));
        QTest::newRow("s32 negative") << "<s32>-70000</s32>" << QVariant(qint64(-70000));
        QTest::newRow("e8") << "<e8>1</e8>" << QVariant(qint64(1));
        QTest::newRow("blanks and capitals") << "< U32 >\n 42 \n</ u32 >" << QVariant(qint64(42));
        // Entities are decoded in a single pass. An escaped ampersand followed by lt; becomes the
        // text of an entity, and a second pass would wrongly turn that into a less-than sign.
        QTest::newRow("escaped entity stays one") << "<c8_array>&amp;lt;b&amp;gt;</c8_array>" << QVariant(QStringLiteral("&lt;b&gt;"));
        QTest::newRow("all five entities") << "<c8_array>&lt;&gt;&quot;&apos;&amp;</c8_array>" << QVariant(QStringLiteral("<>\"'&"));
        QTest::newRow("bare text") << "  plain &amp; simple " << QVariant(QStringLiteral("plain & simple"));
        // Without its closing tag the element is not recognized, and the input comes back whole as
        // bare text.
        QTest::newRow("unclosed element") << "<u8>7" << QVariant(QStringLiteral("<u8>7"));
    }
    void typedValues()
    {
        QFETCH(QString, inner);
        QFETCH(QVariant, value);
        const QVariant decoded = DacNetRemoteXml::decodeTypedValue(inner);
        QCOMPARE(decoded, value);
        // Null is how the decoder reports an unreadable value, so it is checked separately from
        // equality.
        QCOMPARE(decoded.isNull(), value.isNull());
    }

    void attributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("value");  // "<none>": no value
        QTest::newRow("double quotes") << " node=\"netRemote.play.status\"" << "netRemote.play.status";
        // The name matches in any case, and blanks, tabs or line breaks may surround the equals
        // sign. Blanks inside the quotes are kept, whereas an unquoted value ends at the first
        // one.
        QTest::newRow("single quotes and blanks") << "  NODE \t=\n 'a b' " << "a b";
        QTest::newRow("unquoted") << " node=abc def" << "abc";
        // A quote that is never closed gives no value, not the rest of the text.
        QTest::newRow("no closing quote") << " node=\"abc" << "<none>";
        // nodes begins with the wanted name, so the whole name has to be compared before the
        // search moves on.
        QTest::newRow("name without = is skipped") << " nodes node=\"x\"" << "x";
        QTest::newRow("entities") << " node=\"a&amp;b\"" << "a&b";
        QTest::newRow("absent") << " key=\"1\"" << "<none>";
    }
    void attributes()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, value);
        const std::optional<QString> read = DacNetRemoteXml::readAttribute(attributes, u"node");
        // The marker keeps a missing attribute apart from one that is present but empty.
        QCOMPARE(read.value_or(QStringLiteral("<none>")), value);
    }

    void replyElements()
    {
        // status counts only without attributes and without markup inside.
        QCOMPARE(DacNetRemoteXml::readSimpleElement(u"<fsapiResponse>< STATUS >FS_OK</status></fsapiResponse>", u"status"),
                 std::optional<QString>(QStringLiteral("FS_OK")));
        QVERIFY(!DacNetRemoteXml::readSimpleElement(u"<status code=\"1\">FS_OK</status>", u"status"));
        QVERIFY(!DacNetRemoteXml::readSimpleElement(u"<sessionId><b>1</b></sessionId>", u"sessionId"));
        // An empty element counts as missing too, so an empty session id reads as no id.
        QVERIFY(!DacNetRemoteXml::readSimpleElement(u"<sessionId></sessionId>", u"sessionId"));
        // Bodies: the nested replies when there are any, else every element, else the whole text.
        const QList<QStringView> nested = DacNetRemoteXml::splitResponses(
            u"<fsapiResponse><status>FS_OK</status><fsapiResponse>a</fsapiResponse><fsapiResponse>b</fsapiResponse></fsapiResponse>");
        // The outer reply and its own status do not count once there are nested replies: two
        // bodies, not three.
        QCOMPARE(nested.size(), 2);
        QCOMPARE(nested[1].toString(), QStringLiteral("b"));
        // Replies side by side without an outer one are split as well, even when the opening and
        // closing tags differ in case.
        QCOMPARE(DacNetRemoteXml::splitResponses(u"<fsapiResponse>a</fsapiResponse><FSAPIRESPONSE>b</fsapiResponse>").size(), 2);
        QCOMPARE(DacNetRemoteXml::splitResponses(u"<value><u8>1</u8></value>").size(), 1);
        QCOMPARE(DacNetRemoteXml::hasListEnd(u"<listend/>"), true);
        // listender only starts with the end marker's name, so a plain prefix search would be
        // wrong.
        QCOMPARE(DacNetRemoteXml::hasListEnd(u"<listender/>"), false);
    }
};

VH_TEST_CLASS(DacRecordsTest)

#include "dac_records_test.moc"
