/*
 * Turns the device's volume settings into clamped display figures, words a refused volume change,
 * and shows such text in a bar that deletes itself. The functions keep no state between calls.
 */
#include "kit/widgets/player/player_volume_rules.h"

#include "core/localization/hardcoded_ui_text.h"
#include "core/utils/volume_display_utils.h"
#include "providers/device_settings_provider.h"

#include <QtCore/QTimer>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Absent, unparsable and non-finite text ("nan", "inf") all become 0, so no NaN enters the
// conversions below.
double numberOr0(const std::optional<QString> &text)
{
    bool ok = false;
    const double v = text ? text->trimmed().toDouble(&ok) : 0;
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

PlayerVolumeFigures PlayerVolumeFigures::from(const DeviceSettingsProvider *settings)
{
    PlayerVolumeFigures f;
    f.rawScale = settings && settings->usesRawVolumeScale();
    f.lowest = f.rawScale ? 0 : -64;
    f.scaleMax = f.rawScale ? 64 : 0;
    const std::optional<QString> current = settings ? settings->currentVolume() : std::nullopt;
    f.known = current && !current->trimmed().isEmpty();
    // An unreported volume sits at the bottom of the scale, which keeps value in range while known
    // is false.
    const double shown = f.known ? VolumeDisplayUtils::displayValueFromRawVolume(f.rawScale, numberOr0(current)) : f.lowest;
    std::optional<QString> limit = settings ? settings->maxVolumeLimit() : std::nullopt;
    // The provider's own limit wins; the audio group of the settings is read only when it has
    // none.
    if (!limit && settings && settings->deviceSettingsInfo())
        limit = settings->deviceSettingsInfo()->data.audio.text("max_volume_limit");
    // A limit under the scale's bottom is raised to it, because std::clamp needs a low bound no
    // greater than the high one.
    f.highest = std::max(f.lowest, VolumeDisplayUtils::displayValueFromDbValue(f.rawScale, numberOr0(limit)));
    f.value = std::clamp(shown, f.lowest, f.highest);
    return f;
}

std::optional<QString> volumeRefusalText(const VolumeAdjustCheck &check, const QString &dataNotReadyText, const QString &notAllowedText)
{
    const QString message = check.message.value_or(QString());
    // The isEmpty test on dataNotReadyText matters: contains() is true for an empty string, which
    // would silence all refusals that carry a message.
    if (check.canAdjust || (!message.isEmpty() && !dataNotReadyText.isEmpty() && message.contains(dataNotReadyText))
        || message.contains(QStringLiteral("无法获取")))
        return std::nullopt;
    return message.isEmpty() ? notAllowedText : message;
}

void showPlayerMessageBar(QWidget *host, const QRect &column, const QString &text, const QColor &background,
                          const QString &objectName, int durationMs, bool raised)
{
    if (!host)
        return;
    auto *bar = new QLabel(localizeHardcodedUiText(text), host);
    bar->setObjectName(objectName);
    bar->setTextFormat(Qt::PlainText);
    bar->setWordWrap(true);
    // Clicks pass through to the controls the bar covers.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool light = background.lightnessF() > 0.6;
    bar->setStyleSheet(QStringLiteral("QLabel { color: %1; border-radius: 10px; padding: 12px 16px; background: %2; }")
                           .arg(light ? QStringLiteral("#16181D") : QStringLiteral("#FFFFFF"), background.name(QColor::HexArgb)));
    // A 402 px column gives a 370 px bar and a 600 px one is capped at 560. The width is fixed
    // before adjustSize so that the height fits the wrapped text.
    bar->setFixedWidth(std::max(120, std::min(column.width() - 32, 560)));
    bar->adjustSize();
    bar->move(column.left() + (column.width() - bar->width()) / 2, host->height() - bar->height() - 24);
    if (raised) {
        auto *shadow = new QGraphicsDropShadowEffect(bar);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, light ? 70 : 150));
        bar->setGraphicsEffect(shadow);
    }
    bar->show();
    bar->raise();
    // With the bar as context, the timer is dropped if the host deletes the bar first.
    QTimer::singleShot(durationMs > 0 ? durationMs : 2000, bar, &QObject::deleteLater);
}
