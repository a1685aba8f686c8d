/*
 * Passes messages to the user through one gate, say, which drops the text when the page is null or
 * not visible and otherwise records it and shows it.
 */
#include "kugoumusic/presentation/widgets/kugou_page_messages.h"

#include "kit/widgets/common/snack_bar.h"
#include "kit/widgets/common/toast_utils.h"
#include "kit/widgets/common/ui_text.h"
#include "kugoumusic/data/models/kugou_device_reply.h"

#include <QtWidgets/QWidget>

namespace {

void say(QWidget *page, const QString &text, bool hint)
{
    if (!page || !page->isVisible())
        return;
    // Recorded before hint translates it, so a test sees the same text in every language.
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

QCoro::Task<> KugouPageMessages::tellDeviceFailure(QPointer<QObject> page, QCoro::Task<DeviceAnswer> command, QString fallback,
                                                   std::function<void(const QString &)> tell)
{
    // The page may be destroyed during this wait, so it is tested only afterwards.
    const DeviceAnswer reply = co_await std::move(command);
    if (page && !KugouDeviceReply::isSuccess(reply))
        tell(KugouDeviceReply::messageOf(reply, fallback));
}

SheetMessages KugouPageMessages::on(QPointer<QWidget> page)
{
    // The QPointer lets a sheet outlive its page: data() is then null and say drops the text.
    return SheetMessages([page](bool, const QString &text) { toast(page.data(), text); });
}
