#pragma once

#include "kit/widgets/common/app_dialog.h"

#include <QtCore/QDate>

class QCalendarWidget;

// The date picker, in the app's dialog card: a month calendar between 2007 and 2037 with Cancel and Confirm.
class _DatePickerDialog : public AppDialogCard {
    Q_OBJECT
public:
    static const QDate kFirstDate;
    static const QDate kLastDate;
    _DatePickerDialog(const QDate &initial, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    QSize sizeHint() const override { return QSize(360, 400); }

Q_SIGNALS:
    void confirmed(const QDate &date);
    void cancelled();

private:
    QCalendarWidget *m_calendar;
};
