#include "kit/widgets/common/ui_text.h"

#include "core/localization/active_locale.h"
#include "core/localization/hardcoded_ui_text.h"

#include <QtGui/QFontMetrics>

QString localizedUiText(const QWidget *context, const QString &text)
{
    // The active language is app-wide; the context is kept for screens that may one day differ.
    Q_UNUSED(context)
    return localizeHardcodedUiText(text);
}

namespace {
// Directional embeddings, which the text engine has long ordered.
constexpr QChar kLeftToRightEmbedding(0x202A);
constexpr QChar kRightToLeftEmbedding(0x202B);
constexpr QChar kPopDirectionalFormatting(0x202C);
} // namespace

QString labelledText(const QString &label, const QString &value)
{
    const QString language = ActiveLocale::instance().languageCode();
    const bool fullWidth = language == u"zh" || language == u"ja";
    return label + (fullWidth ? QStringLiteral("：") : QStringLiteral(": ")) + value;
}

QString leftToRightRun(const QString &text)
{
    return text.isEmpty() ? text : kLeftToRightEmbedding + text + kPopDirectionalFormatting;
}

QString ownDirectionRun(const QString &text)
{
    if (text.isEmpty())
        return text;
    return (text.isRightToLeft() ? kRightToLeftEmbedding : kLeftToRightEmbedding) + text + kPopDirectionalFormatting;
}

QString elidedInOwnDirection(const QFontMetrics &metrics, const QString &text, int width)
{
    return ownDirectionRun(metrics.elidedText(text, Qt::ElideRight, width));
}
