#pragma once

#include "audio/microphone_calibration.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class FilePickerPlugin;

// Lets the user pick a measurement microphone's calibration file and reads it.
class MicrophoneCalibrationFileService {
public:
    // Without a picker, the platform's file picker plug-in.
    explicit MicrophoneCalibrationFileService(FilePickerPlugin *picker = nullptr);

    // The chosen file's calibration; none when the user cancelled. Fails with an AudioFormatError when
    // the file is refused, or another error when it cannot be read.
    QCoro::Task<std::optional<MicrophoneCalibration>> pickUmik1Calibration();

    // Reads the file at path: its size is checked before anything is read.
    static MicrophoneCalibration readFile(const QString &path);
    // Size and strict UTF-8 decoding, then MicrophoneCalibration::parse.
    static MicrophoneCalibration parse(const QByteArray &bytes, const QString &fileName);

private:
    FilePickerPlugin *m_picker;
};
