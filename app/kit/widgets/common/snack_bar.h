/*
 * Declares a message bar that is made through show() alone, as the constructor is private, and
 * that then runs its course by itself.
 */
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class AnimationController;

// A message bar at the bottom of the window, with an optional action; slides up and fades.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;
    // Returns null when context has no overlay layer; otherwise the bar, which dismisses itself
    // after durationMs milliseconds.
    static SnackBar *show(QWidget *context, const QString &message, const QString &actionLabel = QString(),
                          std::function<void()> action = {}, int durationMs = kDefaultDurationMs);

    QString message() const { return m_message; }
    void dismiss();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    SnackBar(const QString &message, const QString &actionLabel, std::function<void()> action);
    QRect actionRect() const;

    QString m_message;
    QString m_actionLabel;
    std::function<void()> m_action;
    AnimationController *m_animation;
    // Never goes back to false: a bar on its way out cannot be revived.
    bool m_dismissing = false;
};
