#pragma once

#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QTime>

class QSpinBox;

// The time picker, in the app's dialog card: hour and minute fields with Cancel and Confirm.
class _TimePickerDialog : public AppDialogCard {
    Q_OBJECT
public:
    _TimePickerDialog(const QTime &initial, QWidget *parent = nullptr);
    QSpinBox *hour() const { return m_hour; }
    QSpinBox *minute() const { return m_minute; }
    QSize sizeHint() const override { return QSize(320, 200); }

Q_SIGNALS:
    void confirmed(const QTime &time);
    void cancelled();

private:
    QSpinBox *m_hour;
    QSpinBox *m_minute;
};
