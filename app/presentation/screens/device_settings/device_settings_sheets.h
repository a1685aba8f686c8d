#pragma once

#include "presentation/widgets/common/app_dialog.h"
#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWidget>

#include <functional>

class ChoiceListView;
class QCalendarWidget;
class QSlider;
class QSpinBox;
class QTimer;

// The one-line centred title of the settings sheets: 18 px, medium weight.
class _SheetTitle : public QLabel {
    Q_OBJECT
public:
    explicit _SheetTitle(const QString &text, QWidget *parent = nullptr);
};

// The option sheet: a title and the options as one list; emits the chosen row.
class _OptionSheet : public QWidget {
    Q_OBJECT
public:
    _OptionSheet(const QString &title, const QStringList &labels, int currentRow, int maxHeight, QWidget *parent = nullptr);
    ChoiceListView *list() const { return m_list; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int row);

private:
    ChoiceListView *m_list;
    int m_maxHeight;
};

// A slider that reports a finished change once: when a drag is released, or 300 ms after the
// last wheel or key step (a run of steps counts as one drag).
class _SettledSlider : public QWidget {
    Q_OBJECT
public:
    // Positions in hundredths when fine; minimum and maximum in shown units.
    _SettledSlider(double minimum, double maximum, double value, bool fine, QWidget *parent = nullptr);
    double value() const;
    QSlider *slider() const { return m_slider; }
    static constexpr int kSettleMs = 300;

Q_SIGNALS:
    void moved(double value);
    void settled(double value);

private:
    QSlider *m_slider;
    QTimer *m_settle;
    double m_scale;
};

// A 44 x 44 rounded step button; without an action it is drawn at 0.35 opacity and takes no tap.
class _StepButton : public QAbstractButton {
    Q_OBJECT
public:
    _StepButton(bool plus, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_plus;
};

// The brightness sheet: sun, slider 0..100 and the rounded value; sends when a change settles.
class _BrightnessSheet : public QWidget {
    Q_OBJECT
public:
    _BrightnessSheet(const QString &title, double brightness, std::function<void(int)> onSettled, QWidget *parent = nullptr);
    _SettledSlider *slider() const { return m_slider; }
    QString valueText() const { return m_label->text(); }

private:
    _SettledSlider *m_slider;
    QLabel *m_label;
};

// The maximum-volume sheet on the player's own scale (dB -64..0 or raw 0..64).
class _MaxVolumeSheet : public QWidget {
    Q_OBJECT
public:
    _MaxVolumeSheet(const QString &title, double attenuation, bool rawScale, std::function<void(QString)> onSettled,
                    QWidget *parent = nullptr);
    _SettledSlider *slider() const { return m_slider; }
    QString valueText() const { return m_label->text(); }
    double attenuation() const { return m_attenuation; }

private:
    _SettledSlider *m_slider;
    QLabel *m_label;
    double m_attenuation;
    bool m_raw;
};

// The queue-length stepper: minus, the count, plus; every step sends at once.
class _PlaylistCountSheet : public QWidget {
    Q_OBJECT
public:
    _PlaylistCountSheet(const QString &title, int count, std::function<void(int)> onStep, QWidget *parent = nullptr);
    int count() const { return m_count; }
    _StepButton *minus() const { return m_minus; }
    _StepButton *plus() const { return m_plus; }

private:
    void updateCount(int delta);
    int m_count;
    std::function<void(int)> m_onStep;
    QLabel *m_label;
    _StepButton *m_minus;
    _StepButton *m_plus;
};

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

// An hour or minute field that always shows two digits ("07", "05").
class _TwoDigitSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override;
};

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
