#include "presentation/widgets/common/ui_text.h"

#include "core/localization/hardcoded_ui_text.h"

QString localizedUiText(const QWidget *context, const QString &text)
{
    // The active language is app-wide; the context is kept for screens that may one day differ.
    Q_UNUSED(context)
    return localizeHardcodedUiText(text);
}
