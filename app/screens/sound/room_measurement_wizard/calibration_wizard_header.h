#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class CalibrationStepProgress;

// The header of a stage screen: a 56 px bar with the centred title and the back button, and the
// step progress below.
class CalibrationWizardHeader : public QWidget {
    Q_OBJECT
public:
    CalibrationWizardHeader(const QString &title, int step, double progress, std::function<void()> onBack, bool showBack,
                            const QString &backKey = QString(), QWidget *parent = nullptr);
    QAbstractButton *backButton() const { return m_back; }
    CalibrationStepProgress *stepProgress() const { return m_progress; }

private:
    QAbstractButton *m_back = nullptr;
    CalibrationStepProgress *m_progress;
};
