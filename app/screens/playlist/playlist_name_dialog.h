#pragma once

#include "kit/widgets/common/app_dialog.h"

class QLineEdit;

// A dialog asking for one name: the title, a field (pre-filled), Cancel and Done. Done with a
// blank name does nothing; otherwise the dialog closes with the trimmed name.
class PlaylistNameDialog : public AppDialogCard {
    Q_OBJECT
public:
    PlaylistNameDialog(const QString &title, const QString &name, QWidget *parent = nullptr);
    void submit();

private:
    void close(const QVariant &value);
    QLineEdit *m_field;
};
