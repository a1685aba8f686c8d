/*
 * Supplies the audio tests with reference data: arrays read from .npy files, runs of an external
 * Python script, and synthetic recordings of a sweep as 16-bit PCM. Both readers go through
 * npyPayload, which checks the file header and hands back the raw data bytes. flatRoomInput builds
 * its recordings with flatRoomRecording and encodePcm16 and keeps them in a static table behind a
 * mutex, so later calls reuse them.
 */
#include "audio_test_support.h"

#include "audio/room_correction_capture.h"

#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <cmath>
#include <cstring>
#include <random>

namespace audiotest {
namespace {

QByteArray npyPayload(const QString &path, const QString &descr, qsizetype *count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 10 || !bytes.startsWith("\x93NUMPY"))
        return {};
    const int major = quint8(bytes[6]);
    qsizetype headerLength = 0;
    qsizetype offset = 0;
    // Format 1 stores the header length in two little-endian bytes after the version; later
    // formats use four, which moves the header start from 10 to 12.
    if (major == 1) {
        headerLength = quint8(bytes[8]) | (quint8(bytes[9]) << 8);
        offset = 10;
    } else {
        headerLength = qsizetype(quint8(bytes[8])) | (qsizetype(quint8(bytes[9])) << 8)
            | (qsizetype(quint8(bytes[10])) << 16) | (qsizetype(quint8(bytes[11])) << 24);
        offset = 12;
    }
    const QString header = QString::fromLatin1(bytes.mid(offset, headerLength));
    // True in the header means fortran_order is set, and such files are refused along with any
    // other element type.
    if (!header.contains(QStringLiteral("'descr': '%1'").arg(descr)) || header.contains(QLatin1String("True")))
        return {};
    const auto shape = QRegularExpression(QStringLiteral("'shape': \\((\\d+),\\)")).match(header);
    if (!shape.hasMatch())
        return {};
    *count = shape.captured(1).toLongLong();
    return bytes.mid(offset + headerLength);
}

} // namespace

std::vector<double> readNpyDoubles(const QString &path)
{
    qsizetype count = 0;
    const QByteArray payload = npyPayload(path, QStringLiteral("<f8"), &count);
    std::vector<double> out(static_cast<std::size_t>(count));
    // The bytes are copied as they stand, so this needs a host with little-endian 8-byte doubles.
    // A refused file leaves count at 0 and gives an empty vector.
    if (payload.size() >= count * 8)
        std::memcpy(out.data(), payload.constData(), std::size_t(count) * 8);
    return out;
}

QByteArray readNpyPcm16(const QString &path)
{
    qsizetype count = 0;
    const QByteArray payload = npyPayload(path, QStringLiteral("<i2"), &count);
    return payload.left(count * 2);
}

bool runOracle(const QStringList &arguments, QString *failure)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(VELMORA_ROOM_CORRECTION_ORACLE)} + arguments);
    // Waits up to ten minutes; a start that fails, a crash and a non-zero exit code all count as
    // failure.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (failure)
            *failure = QString::fromUtf8(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

QByteArray encodePcm16(const std::vector<double> &samples)
{
    QByteArray out(qsizetype(samples.size()) * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double scaled = std::round(samples[i] * 32768.0);
        // 1.0 scales to 32768, one above the 16-bit maximum, and is clamped to 32767; 0.5 gives
        // 16384, stored as bytes 00 40.
        const auto value = qint16(std::clamp(scaled, -32768.0, 32767.0));
        out[qsizetype(2 * i)] = char(quint16(value) & 0xff);
        out[qsizetype(2 * i + 1)] = char(quint16(value) >> 8);
    }
    return out;
}

std::vector<double> flatRoomRecording(int delayMs, int totalMs, double amplitude, double noise, unsigned seed)
{
    const auto sweep = room_correction_detail::generateSweep(6000);
    std::vector<double> out(std::size_t(qint64(totalMs) * 48000 / 1000), 0.0);
    // For 700 ms this is 33600 + 37 = 33637, so the sweep does not start on a whole millisecond.
    // The 64-bit product keeps delays beyond 44 seconds from overflowing.
    const std::size_t start = std::size_t(qint64(delayMs) * 48000 / 1000) + 37;
    for (std::size_t i = 0; i < sweep.size() && start + i < out.size(); ++i)
        out[start + i] = amplitude * sweep[i];
    if (noise > 0) {
        std::mt19937 random(seed);
        std::normal_distribution<double> gauss(0.0, noise);
        for (double &v : out)
            v += gauss(random);
    }
    return out;
}

QVariantMap flatRoomInput(int positions)
{
    // The recordings depend on the position alone, and drawing their noise is most of what a
    // design test costs unoptimised: each is made once per run. The arrays are shared, so a test
    // that alters its copy alters only its own.
    struct Position {
        QByteArray left, right;
    };
    static QMutex lock;
    static QHash<int, Position> made;
    QVariantList left;
    QVariantList right;
    QVariantList rates;
    const QMutexLocker locker(&lock);
    for (int p = 0; p < positions; ++p) {
        auto it = made.find(p);
        // Seeds 10 + p and 20 + p give left and right different noise; with more than ten
        // positions the two ranges would begin to overlap.
        if (it == made.end())
            it = made.insert(p, {encodePcm16(flatRoomRecording(700, 7600, 0.5, 1e-4, unsigned(10 + p))),
                                 encodePcm16(flatRoomRecording(700, 7600, 0.4, 1e-4, unsigned(20 + p)))});
        left.append(it->left);
        right.append(it->right);
        rates.append(48000);
    }
    // The duration must match the 6000 passed to generateSweep in flatRoomRecording.
    return {{QStringLiteral("leftPcms"), left}, {QStringLiteral("rightPcms"), right},
        {QStringLiteral("leftSampleRates"), rates}, {QStringLiteral("rightSampleRates"), rates},
        {QStringLiteral("durationMs"), 6000}, {QStringLiteral("channelMode"), QStringLiteral("separate")}};
}

} // namespace audiotest
