#include "presentation/widgets/common/ui_text.h"

QString localizedUiText(const QWidget *context, const QString &text)
{
    Q_UNUSED(context)
    // Identity until the hard-coded text translation is linked in.
    return text;
}
