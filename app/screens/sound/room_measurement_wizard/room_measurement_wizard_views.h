#pragma once

#include "data/services/room_measurement_input.h"
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

// The accent blue of the measurement wizard.
inline constexpr QRgb kWizardAccent = 0xFF2A73FF;

// The pictures of the wizard, drawn as line art at any size. Named after their asset names.
namespace WizardArt {
enum class Picture {
    coverageThreePoint,     // "coverage-three-point-line-v5"
    microphonePhoneOnly,    // "microphone-phone-only-v5"
    microphoneTripod,       // "external-measurement-microphone-tripod-v1"
    preparation,            // "preparation-line-v4"
    positionLeft,           // "position-left-line-v6"
    positionRight,          // "position-right-line-v6"
    positionCenter,         // "position-center-line-v6"
    speakers,               // "audio-detection-speakers-clean-v2"
};
QString assetName(Picture picture);
void paint(QPainter &painter, Picture picture, const QRectF &box);

enum class Icon { sewingPin, check, exclamationTriangle, reload, infoCircled, checkCircled, speakerLoud, computer, usbC, chevronLeft, play };
void paintIcon(QPainter &painter, Icon icon, const QRectF &box, const QColor &color);
} // namespace WizardArt

// The widget's font (the default one without a widget) at a point size and weight; the wizard's
// text is set in points.
QFont wizardFont(const QWidget *w, double points, int weight = QFont::Normal);

// The channel a sound-field visual shows.
enum class SoundFieldChannel { left, right, combined };

// The frame of the 69-frame ring animation at a progress of 0..1; 1.0 wraps to 0.
int calibrationMagicRingsFrameIndex(double progress);
// The completion of the step progress at a step: clamp(step, 0, 5) / 5.
double calibrationCompletionForStep(int step);
// The opacity of the rings at an intensity, animating or not.
double calibrationMagicRingsOpacity(double intensity, bool animating);

// The generated frame atlases of the ring animation, held by asset name while they animate.
namespace MagicRingsAtlasCache {
QString assetFor(SoundFieldChannel channel);
// The atlas when it is ready; otherwise starts its generation off the UI thread (once) and calls
// ready on the UI thread with it (null on failure).
std::optional<QImage> resolve(const QString &asset, QObject *receiver, std::function<void(QImage)> ready);
void evict(const QString &asset);
int count();
qint64 bytes();
} // namespace MagicRingsAtlasCache

// The small stateless pieces of the stage screens.
QWidget *measurementCheckingCard(QWidget *parent);
QWidget *measurementErrorBanner(const QString &message, QWidget *parent);
QWidget *preparationInstruction(const QString &title, const QString &detail, QWidget *parent);
QWidget *toneTestNote(const QString &text, QWidget *parent);
QWidget *positionVisualCaption(const QString &title, const QString &detail, QWidget *parent);
QWidget *resultRow(const QString &label, const QString &value, QWidget *parent);

// The figures of a design that the result screen shows when it has no report to show.
struct MeasurementResultFigures {
    int correctionStartHz = 0;
    int correctionEndHz = 0;
    int leftStablePeakCount = 0;
    int rightStablePeakCount = 0;
    double leftSnrDb = 0;
    double rightSnrDb = 0;
    bool calibrated = false;
};
// The three result rows (processed range, stable peaks, SNR) and, after an uncalibrated design,
// the note on the band above 600 Hz that keeps its sound. A calibrated band ends at 800 Hz, which
// the screen's description already names, so the note is left out there.
QWidget *measurementResultSummary(const MeasurementResultFigures &figures, QWidget *parent);
// The failure visual: the warning triangle in a red-tinted circle in a 136 px box.
QWidget *measurementStageVisual(QWidget *parent);

