#pragma once

#include "kugoumusic/presentation/widgets/kugou_name_dialog.h"

#include <QtCore/QString>

// The dialog that edits the nickname: one field of at most 30 characters, focused at once;
// Enter or 确定 submits the trimmed text, a blank one is refused with a toast.
class KugouUserNameEditorDialog : public KugouNameDialog {
    Q_OBJECT
public:
    explicit KugouUserNameEditorDialog(const QString &initialName, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};
