/*
 * Records one audio input into memory as mono 16-bit samples and answers list, start, mark and
 * stop requests. Start picks a device and a format and opens the source; arriving bytes are folded
 * to mono and appended to m_pcm16; stop drains the rest, cuts the audio at the mark and returns it
 * with its rate and input map. One clock, started just before the source, ties the sample
 * positions to the mark. A recording counts as running while m_source is set: start throws then,
 * while mark and stop answer false or an empty value without it.
 */
#include "media/room_measurement_qt_channel.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QtEndian>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>

#include <algorithm>
#include <cmath>

namespace {

QString noInputText()
{
    return QStringLiteral("No audio recording input is available on this computer");
}

QAudioFormat monoFormat(int rate)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

} // namespace

QtRoomMeasurementChannel::QtRoomMeasurementChannel(QObject *parent)
    : QObject(parent), m_devices(new QMediaDevices(this))
{
    // Losing the device in use does not end the recording. It only raises m_routeChanged, which
    // stays up until the next start and is reported by the stop.
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, [this] {
        if (!m_source)
            return;
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        const bool present = std::any_of(inputs.begin(), inputs.end(),
                                         [&](const QAudioDevice &d) { return d.id() == m_device.id(); });
        if (!present)
            m_routeChanged = true;
    });
}

QtRoomMeasurementChannel::~QtRoomMeasurementChannel()
{
    // Closing the app ends a recording that is still open; its audio goes with it.
    _stopSource();
    m_pcm16.clear();
}

// Classifies by words found in the lower-cased id and description. The first match wins in the
// order monitor, umik, usb, bluetooth, built in; what is left is external. An id containing "pci"
// and no earlier word gives builtIn.
QVariantMap QtRoomMeasurementChannel::inputMap(const QByteArray &id, const QString &description, bool isDefault)
{
    const QString key = QString::fromUtf8(id);
    const QString text = (key + QLatin1Char(' ') + description).toLower();
    const bool monitor = text.contains(QLatin1String(".monitor")) || text.contains(QLatin1String("monitor of"));
    const bool umik = text.contains(QLatin1String("umik"));
    const bool usb = umik || text.contains(QLatin1String("usb"));
    const bool bluetooth = text.contains(QLatin1String("bluez")) || text.contains(QLatin1String("bluetooth"));
    const bool internalCard = text.contains(QLatin1String("pci")) || text.contains(QLatin1String("platform"));
    // Being the default is enough when no word matches: an input called "Microphone" is builtIn as
    // the default and external otherwise.
    const bool builtIn = !monitor && !usb && !bluetooth && (internalCard || isDefault);
    QString type = QStringLiteral("external");
    if (monitor)
        type = QStringLiteral("monitor");
    else if (umik)
        type = QStringLiteral("umik1");
    else if (usb)
        type = QStringLiteral("usb");
    else if (bluetooth)
        type = QStringLiteral("bluetooth");
    else if (builtIn)
        type = QStringLiteral("builtIn");
    // The flags are masked by monitor, so the monitor of a USB card has usb and external false. A
    // umik input has both usb and umik1 true, though its type is "umik1".
    return QVariantMap{
        {QStringLiteral("routeKey"), key},
        {QStringLiteral("name"), description},
        {QStringLiteral("type"), type},
        {QStringLiteral("builtIn"), builtIn},
        {QStringLiteral("external"), !monitor && !builtIn},
        {QStringLiteral("usb"), !monitor && usb},
        {QStringLiteral("bluetooth"), !monitor && bluetooth},
        {QStringLiteral("umik1"), !monitor && umik},
    };
}

QByteArray QtRoomMeasurementChannel::toMonoPcm16(const QByteArray &data, const QAudioFormat &format)
{
    const int channels = std::max(1, format.channelCount());
    const int bytes = format.bytesPerSample();
    // An unknown sample format reports zero bytes per sample, which would divide by zero below.
    if (bytes <= 0)
        return {};
    // Whole frames only: 10 bytes of 16-bit stereo make 10 / 4 = 2 frames, and the last 2 bytes
    // are not converted.
    const qsizetype frames = data.size() / (qsizetype(bytes) * channels);
    QByteArray out(frames * 2, Qt::Uninitialized);
    const char *in = data.constData();
    for (qsizetype i = 0; i < frames; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const char *p = in + (i * channels + c) * bytes;
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8: sum += (quint8(*p) - 128) / 128.0; break;
            case QAudioFormat::Int16: sum += qFromLittleEndian<qint16>(p) / 32768.0; break;
            case QAudioFormat::Int32: sum += qFromLittleEndian<qint32>(p) / 2147483648.0; break;
            case QAudioFormat::Float: sum += qFromLittleEndian<float>(p); break;
            default: break;
            }
        }
        // Channels are averaged, not summed: 16384 and 8192 become (0.5 + 0.25) / 2 = 0.375,
        // written as 12288. The upper bound lies one step below 1.0 because 1.0 * 32768 does not
        // fit a qint16.
        const double v = std::clamp(sum / channels, -1.0, 32767.0 / 32768.0);
        qToLittleEndian<qint16>(qint16(std::lround(v * 32768.0)), out.data() + i * 2);
    }
    return out;
}

// The result is never empty, which lets the start take inputs.first(). The callers are coroutines,
// so the exception is kept in their task and surfaces where that is awaited.
QList<QAudioDevice> QtRoomMeasurementChannel::_inputsOrFail() const
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (inputs.isEmpty())
        throw RoomMeasurementChannelError(noInputText());
    return inputs;
}

QCoro::Task<QVariant> QtRoomMeasurementChannel::listRoomMeasurementInputs()
{
    const QList<QAudioDevice> inputs = _inputsOrFail();
    QVariantList list;
    for (const QAudioDevice &d : inputs)
        list.append(inputMap(d.id(), d.description(), d.isDefault()));
    co_return list;
}

QVariantMap QtRoomMeasurementChannel::_currentInputMap() const
{
    return inputMap(m_device.id(), m_device.description(), m_device.isDefault());
}

QCoro::Task<QVariant> QtRoomMeasurementChannel::startRoomMeasurementRecording(QVariantMap arguments)
{
    if (m_source)
        throw RoomMeasurementChannelError(QStringLiteral("A room measurement recording is already running"));
    const QList<QAudioDevice> inputs = _inputsOrFail();
    // The default input stands unless preferredRouteKey equals a present device id, the same text
    // inputMap() hands out as routeKey. An unknown key is no error and keeps the default.
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    const QVariant preferred = arguments.value(QStringLiteral("preferredRouteKey"));
    if (preferred.isValid()) {
        const QByteArray key = preferred.toString().toUtf8();
        for (const QAudioDevice &d : inputs) {
            if (d.id() == key)
                device = d;
        }
    }
    if (device.isNull())
        device = inputs.first();

    const int wanted = arguments.value(QStringLiteral("sampleRate"), 48000).toInt();
    QAudioFormat format = monoFormat(wanted > 0 ? wanted : 48000);
    // Three attempts: the wanted rate in mono, the device's own rate in mono, then its preferred
    // format as it is. The last may have several channels or another sample type, which
    // toMonoPcm16() folds afterwards.
    if (!device.isFormatSupported(format)) {
        // The device's own rate; the design resamples.
        format = monoFormat(device.preferredFormat().sampleRate());
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
    }

    m_device = device;
    m_format = format;
    m_pcm16.clear();
    m_firstBuffer = true;
    m_routeChanged = false;
    m_markSample = -1;
    m_source = std::make_unique<QAudioSource>(device, format);
    connect(m_source.get(), &QAudioSource::stateChanged, this, [this](QAudio::State) {
        if (m_source && m_source->error() != QAudio::NoError)
            m_routeChanged = true;
    });
    // Started before the source, so the time the device takes to open counts as part of the
    // recording.
    m_clock.start();
    m_io = m_source->start();
    // _stopSource() clears m_source, so a failed open does not block the next start. The caller
    // sees an empty value here, not an exception.
    if (!m_io || m_source->error() != QAudio::NoError) {
        _stopSource();
        co_return QVariant();
    }
    connect(m_io, &QIODevice::readyRead, this, &QtRoomMeasurementChannel::_readAvailable);
    qInfo().noquote() << "[RoomMeasurement] recording started: route=" << device.description()
                      << "rate=" << format.sampleRate() << "channels=" << format.channelCount();
    co_return _currentInputMap();
}

void QtRoomMeasurementChannel::_readAvailable()
{
    if (!m_io)
        return;
    const QByteArray raw = m_io->readAll();
    if (raw.isEmpty())
        return;
    const QByteArray mono = toMonoPcm16(raw, m_format);
    if (m_firstBuffer) {
        m_firstBuffer = false;
        // The first buffer's audio began one buffer before it arrived: the time from the start call
        // to that point is silence, so sample 0 stays at the start call.
        const qint64 frames = mono.size() / 2;
        // At 48000 Hz a first buffer of 480 frames arriving after 50 ms gives 2400 elapsed frames,
        // hence 1920 frames or 3840 bytes of silence in front.
        const qint64 elapsedFrames = m_clock.nsecsElapsed() * m_format.sampleRate() / 1000000000LL;
        const qint64 silence = std::max<qint64>(0, elapsedFrames - frames);
        m_pcm16.fill('\0', silence * 2);
    }
    m_pcm16.append(mono);
}

QCoro::Task<QVariant> QtRoomMeasurementChannel::markRoomMeasurementRecordingStart()
{
    if (!m_source)
        co_return false;
    // Same clock and formula as the leading silence, so the result is an index into m_pcm16: 1.5 s
    // at 48000 Hz is sample 72000. A second mark replaces the first.
    m_markSample = m_clock.nsecsElapsed() * m_format.sampleRate() / 1000000000LL;
    co_return true;
}

QCoro::Task<QVariant> QtRoomMeasurementChannel::stopRoomMeasurementRecording()
{
    if (!m_source)
        co_return QVariant();
    // Fetches what the device still holds; this must come before _stopSource(), which drops m_io.
    _readAvailable();
    const QVariantMap input = _currentInputMap();
    const int rate = m_format.sampleRate();
    const bool routeChanged = m_routeChanged;
    QByteArray audio = std::move(m_pcm16);
    m_pcm16 = QByteArray();
    // Samples are two bytes wide, so a mark at 72000 removes 144000 bytes. A mark beyond the
    // recorded audio leaves an empty array, and without a mark everything is returned.
    if (m_markSample >= 0)
        audio = audio.mid(std::min<qint64>(audio.size(), m_markSample * 2));
    _stopSource();
    qInfo().noquote() << "[RoomMeasurement] recording stopped: samples=" << audio.size() / 2 << "rate=" << rate
                      << "routeChanged=" << routeChanged;
    co_return QVariantMap{
        {QStringLiteral("pcm16"), audio},
        {QStringLiteral("sampleRate"), rate},
        {QStringLiteral("input"), input},
        {QStringLiteral("routeChanged"), routeChanged},
    };
}

// Can be called with nothing open, as the destructor may do. The connections are cut before
// stop(), so a state change caused by stopping cannot raise m_routeChanged and no late read
// arrives. The recorded audio and the format are left alone.
void QtRoomMeasurementChannel::_stopSource()
{
    if (m_io)
        disconnect(m_io, nullptr, this, nullptr);
    m_io = nullptr;
    if (m_source) {
        disconnect(m_source.get(), nullptr, this, nullptr);
        m_source->stop();
        m_source.reset();
    }
}
