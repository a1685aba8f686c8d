#pragma once

#include "data/services/room_measurement_input.h"
#include "core/audio/microphone_calibration.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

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

// A picture of the wizard in a box of fixed height, scaled to fit.
class WizardIllustration : public QWidget {
    Q_OBJECT
public:
    WizardIllustration(WizardArt::Picture picture, QWidget *parent = nullptr, int height = 226);
    WizardArt::Picture picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WizardArt::Picture m_picture;
};

// The step progress under the header: six nodes on a line filled up to the step, the current
// node popping in, breathing and sending out rings, a glint along the filled part.
class CalibrationStepProgress : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationStepProgress(int step, double overallProgress, QWidget *parent = nullptr);
    void setStep(int step);
    void setOverallProgress(double progress);
    int step() const { return m_step; }
    double fillFrom() const { return m_fillFrom; }
    double fillTo() const { return m_fillTo; }
    // The fill drawn now, 0..1 of the track.
    double currentFill() const;
    bool shimmerRunning() const { return m_shimmer.isValid(); }
    qint64 shimmerElapsedMs() const { return m_shimmer.isValid() ? m_shimmer.elapsed() : -1; }
    // The eased fill after t ms of the fill motion (tests).
    double fillAt(qint64 ms) const;
    void setMotionClockForTesting(std::function<qint64()> now) { m_now = std::move(now); }
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void startMotion(bool initial);
    void stopMotion();
    qint64 now() const;
    void updateAccessibleValue();

    int m_step;
    double m_overall;
    double m_fillFrom;
    double m_fillTo;
    bool m_reduced = false;
    bool m_motionStarted = false;
    qint64 m_motionStartMs = 0;
    QElapsedTimer m_clock;
    QElapsedTimer m_shimmer;
    QTimer m_frame;
    std::function<qint64()> m_now;
    int m_paints = 0;
};

// The header of a stage screen: a 56 px bar with the centred title and the back button, and the
// step progress below.
class CalibrationWizardHeader : public QWidget {
    Q_OBJECT
public:
    CalibrationWizardHeader(const QString &title, int step, double progress, std::function<void()> onBack, bool showBack,
                            const QString &backKey = QString(), QWidget *parent = nullptr);
    QAbstractButton *backButton() const { return m_back; }
    CalibrationStepProgress *stepProgress() const { return m_progress; }

private:
    QAbstractButton *m_back = nullptr;
    CalibrationStepProgress *m_progress;
};

// The wizard's primary button: 54 px, radius 16, 15 pt bold, white on the accent; dim without an
// action. Shows a small spinner instead of its label while busy.
class WizardPrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit WizardPrimaryButton(const QString &text, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return QSize(240, 54); }
    QSize minimumSizeHint() const override { return QSize(120, 54); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_busy = false;
    QTimer m_spin;
    int m_angle = 0;
};

// A text or outlined button with an optional icon.
class WizardTextButton : public QAbstractButton {
    Q_OBJECT
public:
    WizardTextButton(const QString &text, std::optional<WizardArt::Icon> icon, QColor color, bool outlined = false,
                     QWidget *parent = nullptr);
    void setIcon(std::optional<WizardArt::Icon> icon)
    {
        m_icon = icon;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<WizardArt::Icon> m_icon;
    QColor m_color;
    bool m_outlined;
    bool m_hover = false;
};

// The base of the choice cards and rows: selection drawn over 180 ms, hover, focus ring, a
// pointing hand, no splash; Space and Enter activate it.
class WizardChoice : public QAbstractButton {
    Q_OBJECT
public:
    explicit WizardChoice(QWidget *parent = nullptr);
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return m_selected; }
    // 0 unselected … 1 selected, moving over 180 ms.
    double selection() const { return m_selection; }
    // The time the selection change takes.
    static constexpr int kSelectionMs = 180;

protected:
    // The selection is the wizard's to set; a click does not toggle it.
    void nextCheckState() override {}
    void paintCardFrame(QPainter &p, const QRectF &r, double radius, double borderAlpha) const;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool m_hover = false;

private:
    bool m_selected = false;
    double m_selection = 0;
    QVariantAnimation *m_animation;
};

class CoverageChoiceCard : public WizardChoice {
    Q_OBJECT
public:
    CoverageChoiceCard(bool selected, const QString &title, const QString &description, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(320, 104); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QString m_description;
};

class ChannelChoiceCard : public WizardChoice {
    Q_OBJECT
public:
    ChannelChoiceCard(bool selected, const QString &label, const QString &title, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(160, 96); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_title;
};

class MicrophoneChoiceRow : public WizardChoice {
    Q_OBJECT
public:
    MicrophoneChoiceRow(bool selected, bool enabled, bool usbGlyph, const QString &title, const QString &subtitle,
                        QWidget *parent = nullptr);
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override { return QSize(320, 72); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_usb;
    QString m_title;
    QString m_subtitle;
};

// How an input is marked in the input panel.
struct MeasurementInputMarking {
    bool usbGlyph = false;
    QColor glyphColor;
    QString name;
    QString status;
    bool statusGreen = false;
};
MeasurementInputMarking measurementInputMarking(const RoomMeasurementInput &input,
                                                const std::optional<MicrophoneCalibration> &calibration);

class MeasurementInputPanel : public QWidget {
    Q_OBJECT
public:
    MeasurementInputPanel(const RoomMeasurementInput &input, const std::optional<MicrophoneCalibration> &calibration,
                          QWidget *parent = nullptr);
    const MeasurementInputMarking &marking() const { return m_marking; }
    QSize sizeHint() const override { return QSize(320, 68); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MeasurementInputMarking m_marking;
};

// A small rotating arc.
class WizardSpinner : public QWidget {
    Q_OBJECT
public:
    WizardSpinner(int size, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};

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

// The waves spreading from one or two sources over the speakers on the channel-mode screen.
class AudioDetectionVisual : public QWidget {
    Q_OBJECT
public:
    explicit AudioDetectionVisual(bool combined, QWidget *parent = nullptr);
    // Another mode restarts the waves from the beginning.
    void setCombined(bool combined);
    bool isCombined() const { return m_combined; }
    // Seconds since the waves started; under reduced motion fixed at 1.6.
    double timeSeconds() const;
    bool reducedMotion() const { return m_reduced; }
    void seekForTesting(double seconds) { m_seek = seconds; update(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_combined;
    bool m_reduced = false;
    std::optional<double> m_seek;
    QElapsedTimer m_clock;
    QTimer m_frame;
};

// The ring animation: 69 frames cut from a generated atlas at 30 fps over a still picture, or the
// still picture alone at the opacity of its intensity.
class MagicRingsVisual : public QWidget {
    Q_OBJECT
public:
    MagicRingsVisual(bool active, SoundFieldChannel channel, double intensity, const QString &caption = QString(),
                     QWidget *parent = nullptr);
    ~MagicRingsVisual() override;
    void setInputs(bool active, SoundFieldChannel channel, double intensity);
    bool animating() const { return m_frame.isActive(); }
    bool hasAtlas() const { return !m_atlas.isNull(); }
    QString heldAsset() const { return m_asset; }
    double opacity() const;
    int frameIndex() const;
    int paintCount() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool shouldAnimate() const;
    void syncPlayback();
    void resolveAtlas();
    void releaseAtlas();

    bool m_active;
    SoundFieldChannel m_channel;
    double m_intensity;
    QString m_caption;
    QImage m_atlas;
    QString m_asset;
    // The still picture at the view's size and the opacity it was drawn with.
    QPixmap m_still;
    double m_stillOpacity = -1;
    QElapsedTimer m_clock;
    QTimer m_frame;
    int m_paints = 0;
};
