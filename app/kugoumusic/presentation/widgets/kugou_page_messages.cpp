#include "kugoumusic/presentation/widgets/kugou_page_messages.h"

#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"

#include <QtWidgets/QWidget>

namespace {

void say(QWidget *page, const QString &text, bool hint)
{
    if (!page || !page->isVisible())
        return;
    KugouPageMessages::shownForTesting().append(text);
    if (hint)
        SnackBar::show(page, localizedUiText(page, text), QString(), {}, 2000);
    else
        ToastUtils::show(page, text);
}

} // namespace

QStringList &KugouPageMessages::shownForTesting()
{
    static QStringList messages;
    return messages;
}

void KugouPageMessages::toast(QWidget *page, const QString &text) { say(page, text, false); }

void KugouPageMessages::hint(QWidget *page, const QString &text) { say(page, text, true); }

SheetMessages KugouPageMessages::on(QPointer<QWidget> page)
{
    return SheetMessages([page](bool, const QString &text) { toast(page.data(), text); });
}
