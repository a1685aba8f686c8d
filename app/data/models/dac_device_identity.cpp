/*
 * Splits a text such as "DAC-R4PRO V1.2.3" into model and firmware by finding a version at its
 * end, then derives a family from the model part. parse does the splitting and calls
 * modelFamilyFor, which also works on its own. The family search is looser than hasReliableModel:
 * "MY DAC-R8" yields the family "DAC-R8" but is not a reliable model.
 */
#include "data/models/dac_device_identity.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

// A trailing version: V, digits, dotted groups, then letters, digits, points, underscores and
// hyphens, then blanks up to the end.
const QRegularExpression &versionPattern()
{
    static const QRegularExpression re(QStringLiteral("[Vv]\\d+(?:\\.\\d+)*[A-Za-z0-9._-]*[ \\t]*$"));
    return re;
}

} // namespace

std::optional<DacDeviceIdentity> DacDeviceIdentity::parse(const QString &text, const std::optional<QString> &fallbackFirmwareVersion)
{
    const QString raw = text.trimmed();
    if (raw.isEmpty())
        return std::nullopt;
    QString modelName = raw;
    QString firmware;
    // The match must reach the end of the text, so in "DAC-V2 V1.0" the V2 is passed over, because
    // more text follows its blank, and V1.0 is taken.
    const QRegularExpressionMatch match = versionPattern().match(raw);
    if (match.hasMatch()) {
        firmware = match.captured(0).trimmed();
        const QString before = raw.left(match.capturedStart(0)).trimmed();
        // A text that is only a version, such as "V1.2", stays whole as the model name and gets no
        // family.
        if (!before.isEmpty())
            modelName = before;
    } else if (!raw.startsWith(QLatin1String("DAC-"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    // The fallback is used only when the text carries no version, and a blank fallback counts as
    // absent.
    if (firmware.isEmpty()) {
        const QString fallback = fallbackFirmwareVersion.value_or(QString()).trimmed();
        firmware = fallback.isEmpty() ? kUnknownFirmware : fallback;
    }
    return DacDeviceIdentity{.rawText = raw, .modelName = modelName, .modelFamily = modelFamilyFor(modelName), .firmwareVersion = firmware};
}

std::optional<QString> DacDeviceIdentity::modelFamilyFor(const std::optional<QString> &model)
{
    if (!model)
        return std::nullopt;
    const QString text = model->trimmed().toUpper();
    if (text.isEmpty())
        return std::nullopt;
    // Longer family names first, so "DAC-R4PRO" is not read as "DAC-R4".
    static const QStringList families{QStringLiteral("DAC-R4PLUS"), QStringLiteral("DAC-R4PRO"), QStringLiteral("DAC-R6PRO"),
                                      QStringLiteral("DAC-R2"),     QStringLiteral("DAC-R4"),    QStringLiteral("DAC-R6")};
    for (const QString &family : families) {
        // The hyphen keeps "DAC-R4X" from being taken for "DAC-R4"; it goes on to the pattern
        // below.
        if (text == family || text.startsWith(family + u'-'))
            return family;
    }
    static const QRegularExpression any(QStringLiteral("DAC-[A-Z0-9]+"));
    const QRegularExpressionMatch match = any.match(text);
    if (match.hasMatch())
        return match.captured(0);
    return std::nullopt;
}

bool DacDeviceIdentity::hasReliableModel() const
{
    return modelName.trimmed().toUpper().startsWith(QLatin1String("DAC-"));
}

QString DacDeviceIdentity::toString() const
{
    return QStringLiteral("DacDeviceIdentity(model: ") + modelName + QStringLiteral(", family: ")
        + modelFamily.value_or(QStringLiteral("none")) + QStringLiteral(", firmware: ") + firmwareVersion + u')';
}

size_t qHash(const DacDeviceIdentity &identity, size_t seed) noexcept
{
    // Hashing has_value as well keeps a missing family distinct from an empty one.
    return qHashMulti(seed, identity.rawText, identity.modelName, identity.modelFamily.value_or(QString()),
                      identity.modelFamily.has_value(), identity.firmwareVersion);
}
