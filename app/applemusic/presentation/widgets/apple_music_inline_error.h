#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;

// The error row over a tab's content: a tinted box with an error mark, the message and "重试".
class AppleMusicInlineError : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicInlineError(std::function<void()> onRetry, QWidget *parent = nullptr);
    // The text passes through the hard-coded translation, shown without the client's details.
    void setMessage(const QString &message);
    QString message() const;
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
};
