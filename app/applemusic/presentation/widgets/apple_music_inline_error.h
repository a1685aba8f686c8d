#pragma once

#include "presentation/widgets/common/service_failure_route.h"

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The error row over a tab's content: a tinted box with an error mark, the message and "重试".
class AppleMusicInlineError : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    explicit AppleMusicInlineError(std::function<void()> onRetry, QWidget *parent = nullptr);
    // The text passes through the hard-coded translation, shown without the client's details.
    void setMessage(const QString &message);
    QString message() const;
    // A failed load, in the tab's words for it (the failure's own text until a tab gives them).
    void showLoadFailure(const ServiceFailure &failure) override;
    void setFailureText(std::function<QString(const ServiceFailure &)> text) { m_failureText = std::move(text); }
    QPushButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_message;
    QLabel *m_text;
    QPushButton *m_retry;
    std::function<void()> m_onRetry;
    std::function<QString(const ServiceFailure &)> m_failureText;
};
