#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class AnimationController;

// A short message over the window; it fades in and is removed when its time is up.
class ToastUtils {
public:
    static constexpr int kDefaultDurationMs = 2000;
    // Returns at once; the message may be a Chinese literal and is shown in the active language.
    static void show(QWidget *context, const QString &message, int durationMs = kDefaultDurationMs);
};

// The toast's box: white text on a dark translucent rounded box, centred in the window.
class _ToastWidget : public QWidget {
    Q_OBJECT
public:
    explicit _ToastWidget(const QString &message, QWidget *parent = nullptr);
    QString message() const { return m_message; }
    double opacity() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_message;
    AnimationController *_controller;
};
