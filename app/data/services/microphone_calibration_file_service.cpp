/*
 * Turns a calibration text file chosen by the user into a MicrophoneCalibration. The pick yields a
 * path, readFile loads a bounded number of bytes, and parse checks and decodes them before the
 * calibration's own parser runs.
 */
#include "data/services/microphone_calibration_file_service.h"

#include "audio/audio_format_error.h"
#include "core/platform/platform_plugins.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <stdexcept>

namespace {

const QString kSizeInvalid = QStringLiteral("Calibration file size is invalid");

} // namespace

MicrophoneCalibrationFileService::MicrophoneCalibrationFileService(FilePickerPlugin *picker)
    : m_picker(picker ? picker : &PlatformPlugins::filePicker())
{
}

QCoro::Task<std::optional<MicrophoneCalibration>> MicrophoneCalibrationFileService::pickUmik1Calibration()
{
    const QString path = co_await FilePick{m_picker, QString(), {QStringLiteral("UMIK-1 calibration (*.txt)")}};
    if (path.isEmpty())
        co_return std::nullopt;
    co_return readFile(path);
}

MicrophoneCalibration MicrophoneCalibrationFileService::readFile(const QString &path)
{
    const QFileInfo info(path);
    // Only an existing regular file is judged by size here; a missing one goes on to open, whose
    // failure is reported as a runtime_error with the file's error text.
    if (info.exists() && info.isFile() && (info.size() <= 0 || info.size() > MicrophoneCalibration::maximumFileBytes))
        throw AudioFormatError(kSizeInvalid);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("Calibration file cannot be read: ") + file.errorString()).toStdString());
    // One byte more than allowed is enough to tell a file that grew since it was measured.
    const QByteArray bytes = file.read(MicrophoneCalibration::maximumFileBytes + 1);
    return parse(bytes, info.fileName());
}

MicrophoneCalibration MicrophoneCalibrationFileService::parse(const QByteArray &bytes, const QString &fileName)
{
    // Checked again, because callers can pass bytes directly and the read may return more or less
    // than the measured size.
    if (bytes.isEmpty() || bytes.size() > MicrophoneCalibration::maximumFileBytes)
        throw AudioFormatError(kSizeInvalid);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens when the result is converted to a QString, so hasError is meaningful only
    // after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw AudioFormatError(QStringLiteral("Calibration file is not valid UTF-8 text"));
    return MicrophoneCalibration::parse(text, fileName);
}
