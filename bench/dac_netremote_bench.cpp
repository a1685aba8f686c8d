// Reading the DAC's netRemote replies: one playback refresh (three GET_MULTIPLE replies of 17
// nodes) to typed values, a 32-item list page, malformed bodies of 1 and 2 MiB (which must
// take about twice as long, not four times), and tunnel values to bytes.
#include "data/models/dac_tunnel_message.h"
#include "data/services/dac_netremote_xml.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one reply with an inner response for each node. The offset only shifts the node names, so
// several replies can carry distinct nodes, while the value shape depends on the position within
// the reply.
QString multipleReply(int nodes, int offset)
{
    QString body = QStringLiteral("<fsapiResponse>\n<status>FS_OK</status>\n");
    for (int i = 0; i < nodes; ++i) {
        body += QStringLiteral("  <fsapiResponse>\n    <node>netRemote.play.info.n%1</node>\n    <status>FS_OK</status>\n").arg(offset + i);
        // Three value shapes take turns: text with escaped entities, a number whose tag names
        // contain spaces, and two u8 elements in one value. Six nodes give two of each.
        if (i % 3 == 0)
            body += QStringLiteral("    <value><c8_array>Rock &amp; Roll %1 &lt;Live&gt;</c8_array></value>\n").arg(i);
        else if (i % 3 == 1)
            body += QStringLiteral("    <value>< u32 >%1</ u32 ></value>\n").arg(i * 1000);
        else
            body += QStringLiteral("    <value><u8>1</u8><u8>2</u8></value>\n");
        body += QStringLiteral("  </fsapiResponse>\n");
    }
    return body + QStringLiteral("</fsapiResponse>\n");
}

// The first arg() fills every %1 in the item and the second fills %2, so key 31 yields the label
// "Mode 31" and the id 310.
QString listPage()
{
    QString body = QStringLiteral("<fsapiResponse><status>FS_OK</status>\n");
    for (int key = 0; key < 32; ++key)
        body += QStringLiteral("<item key=\"%1\"><field name=\"label\"><c8_array>Mode %1</c8_array></field>"
                               "<field name=\"id\"><u32>%2</u32></field><field name=\"selectable\"><u8>1</u8></field></item>\n")
                    .arg(key)
                    .arg(key * 10);
    return body + QStringLiteral("<listend/></fsapiResponse>");
}

// Repeats a run of opening tags that are never closed, so a search for an end tag finds none. A
// reader that searched to the end of the text again for each tag would take quadratic time. The
// result may exceed the requested size by less than one piece.
QString malformed(qsizetype bytes)
{
    const QString piece = QStringLiteral("<fsapiResponse><value><u8>7<status>FS_OK<notify node=\"x\"><item key=\"1\"><field name=\"a\">");
    QString out;
    // Leaves room for the last piece that crosses the limit, so appending does not reallocate.
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

void readAll(const QString &reply, benchmark::State &state)
{
    // The list holds views instead of copies, so the reply must stay alive while they are read.
    const QList<QStringView> bodies = DacNetRemoteXml::splitResponses(reply);
    for (QStringView body : bodies)
        benchmark::DoNotOptimize(DacNetRemoteXml::firstValue(body));
    benchmark::DoNotOptimize(DacNetRemoteXml::readSimpleElement(reply, u"status"));
    // Each call overwrites the counter. BM_PlaybackRefresh thus reports the count of its third
    // reply, not the sum of the three.
    state.counters["bodies"] = double(bodies.size());
}

void BM_PlaybackRefresh(benchmark::State &state)
{
    // The offsets 0, 6 and 12 number the nodes n0 to n16 without a gap. The texts are built before
    // the loop, so only the reading is timed.
    const QString replies[] = {multipleReply(6, 0), multipleReply(6, 6), multipleReply(5, 12)};
    for (auto _ : state) {
        for (const QString &reply : replies)
            readAll(reply, state);
    }
}
BENCHMARK(BM_PlaybackRefresh)->Unit(benchmark::kMicrosecond);

void BM_ListPage(benchmark::State &state)
{
    const QString page = listPage();
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a call whose result is not used.
        benchmark::DoNotOptimize(DacNetRemoteXml::readListItems(page));
        benchmark::DoNotOptimize(DacNetRemoteXml::hasListEnd(page));
    }
}
BENCHMARK(BM_ListPage)->Unit(benchmark::kMicrosecond);

void BM_MalformedBody(benchmark::State &state)
{
    const QString body = malformed(state.range(0) * 1024 * 1024);
    for (auto _ : state) {
        readAll(body, state);
        benchmark::DoNotOptimize(DacNetRemoteXml::readNotifies(body));
        benchmark::DoNotOptimize(DacNetRemoteXml::readListItems(body));
    }
}
BENCHMARK(BM_MalformedBody)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BytesFromRaw(benchmark::State &state)
{
    QVariantList u8List;
    for (int b : {100, 80, 67, 77, 0, 1, 119, 0})
        u8List.append(qint64(b));
    // The same kind of data in different spellings. Read as hex digits, 0x numbers, decimal
    // numbers and raw characters, the second to fifth values all give the pair 101 and 1, since
    // 0x65 is 101 and also the code of 'e'.
    const QVariant values[] = {
        u8List,
        QStringLiteral("6501"),
        QStringLiteral("0x65,0x01"),
        QStringLiteral("101,1"),
        QStringLiteral("e\x01"),
        QStringLiteral("102: DAC-R4PRO V1.2.3"),
        QStringLiteral("<u8>103</u8><u8>1</u8><u8>44</u8>"),
        QStringLiteral("100,'P',\"C\",M,0,1,119,0"),
    };
    for (auto _ : state) {
        for (const QVariant &value : values)
            benchmark::DoNotOptimize(DacTunnelMessage::bytesFromRaw(value));
    }
    // The rate flag multiplies the value count by the iterations and divides by the time; the
    // invert flag turns that into time per value. An iteration of 16 µs over the 8 values is
    // reported as 2 µs.
    state.counters["per value"] = benchmark::Counter(double(std::size(values)),
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BytesFromRaw)->Unit(benchmark::kMicrosecond);

} // namespace

// The generated main() creates no Qt application object; the code measured here is called directly
// and no event loop is run.
BENCHMARK_MAIN();
