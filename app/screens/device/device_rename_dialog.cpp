/*
 * Asks for a new device name in a modal dialog and hands it on only when it passes
 * validateDeviceName(). Enter and the confirm button both lead to confirm(), which either shows
 * the reason for a refusal or calls close() with the name. The name then travels as the route's
 * result to the handler in showDeviceRenameDialog(), which calls onAccepted. Cancelling sends an
 * invalid QVariant down the same path.
 */
#include "screens/device/device_rename_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "kit/navigation/navigator.h"
#include "kit/widgets/common/app_button.h"
#include "kit/widgets/common/app_dialog.h"
#include "kit/widgets/common/themed_label.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

DeviceNameProblem validateDeviceName(const QString &name, const QString &initialName)
{
    if (name.isEmpty())
        return DeviceNameProblem::empty;
    // Refuses a name with even one character from U+4E00 to U+9FA5: "Room客" fails at U+5BA2, while
    // kana such as U+3042 pass.
    for (const QChar c : name) {
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            return DeviceNameProblem::chinese;
    }
    // Tested last, so a device that already has a Chinese name and is confirmed unedited gets the
    // Chinese refusal, not the unchanged one.
    if (name == initialName)
        return DeviceNameProblem::unchanged;
    return DeviceNameProblem::none;
}

QString deviceNameProblemText(const QWidget *context, DeviceNameProblem problem)
{
    const S &s = S::of(context);
    switch (problem) {
    case DeviceNameProblem::empty:
        return s.validationDeviceNameEmpty();
    case DeviceNameProblem::chinese:
        return s.validationDeviceNameNoChinese();
    case DeviceNameProblem::unchanged:
        return s.validationDeviceNameSameAsCurrent();
    case DeviceNameProblem::none:
        break;
    }
    return QString();
}

DeviceRenameDialog::DeviceRenameDialog(const QString &initialName, std::function<void(const QString &)> showToast, QWidget *parent)
    : QWidget(parent)
    , m_initial(initialName)
    , m_showToast(std::move(showToast))
{
    setObjectName(QStringLiteral("deviceRenameDialog"));
    const S &s = S::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new AppDialogCard;
    card->setMinimumWidth(300);
    card->setMaximumWidth(560);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    auto *title = new ThemedLabel(s.dialogTitleRenameDevice(), ThemedLabel::Role::title, card);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_field = new QLineEdit(card);
    m_field->setObjectName(QStringLiteral("deviceRenameField"));
    m_field->setPlaceholderText(s.inputHintDeviceName());
    m_field->setText(initialName);
    m_field->setMinimumHeight(40);
    connect(m_field, &QLineEdit::returnPressed, this, &DeviceRenameDialog::confirm);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new AppButton(s.cancel(), AppButton::Kind::secondary, card);
    auto *ok = new AppButton(s.confirm(), AppButton::Kind::primary, card);
    cancel->setObjectName(QStringLiteral("deviceRenameCancel"));
    ok->setObjectName(QStringLiteral("deviceRenameConfirm"));
    m_cancel = cancel;
    m_confirm = ok;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(ok, 1);
    column->addLayout(buttons);
    // An invalid QVariant marks a cancel; a string here would be taken as a new name.
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(QVariant()); });
    connect(ok, &QAbstractButton::clicked, this, &DeviceRenameDialog::confirm);
}

void DeviceRenameDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus waits for the next turn of the event loop, after the show handling has finished. With
    // the field as context the call is dropped if the field is destroyed first. Selecting
    // everything lets typing replace the old name.
    QTimer::singleShot(0, m_field, [field = m_field] {
        field->setFocus();
        field->selectAll();
    });
}

void DeviceRenameDialog::confirm()
{
    // The trimmed text is both checked and returned, so blanks alone count as empty and never
    // reach the caller.
    const QString name = m_field->text().trimmed();
    const DeviceNameProblem problem = validateDeviceName(name, m_initial);
    if (problem != DeviceNameProblem::none) {
        if (m_showToast)
            m_showToast(deviceNameProblemText(this, problem));
        return;
    }
    close(name);
}

void DeviceRenameDialog::close(const QVariant &result)
{
    Navigator *navigator = Navigator::of(this);
    // Only the dialog's own route may be popped: a second Enter or click after it has closed, or
    // with another route on top, does nothing.
    if (!navigator || !navigator->currentRoute() || !navigator->currentRoute()->page()
        || !navigator->currentRoute()->page()->isAncestorOf(this))
        return;
    navigator->pop(result);
}

RouteFuture showDeviceRenameDialog(QWidget *context, const QString &initialName, std::function<void(const QString &)> showToast,
                                   std::function<void(const QString &)> onAccepted)
{
    const RouteFuture done = showAppDialogWith(
        context, [initialName, showToast] { return new DeviceRenameDialog(initialName, showToast); }, true,
        RouteSettings{QStringLiteral("/device_rename"), {}});
    done.then(context, [onAccepted](const QVariant &value) {
        // The type test tells a confirmed name from a dismissal, whose value is not a string.
        if (value.typeId() == QMetaType::QString && onAccepted)
            onAccepted(value.toString());
    });
    return done;
}
