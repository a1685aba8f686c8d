#pragma once

#include <QtWidgets/QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The row under a paged list, centred: a spinner with "Loading..." while the next page loads,
// else a caption (how much is loaded, or that the page failed) and, where the list has one, a
// retry after it.
class ListMoreFooter : public QWidget {
public:
    // The caption is named textName.
    explicit ListMoreFooter(const QString &textName, QWidget *parent = nullptr);

    // A text button after the caption, shown only beside a failure.
    QAbstractButton *addRetry(const QString &objectName);
    void showLoading();
    void showText(const QString &text, bool withRetry = false);
    QString text() const;

private:
    QHBoxLayout *m_row;
    QWidget *m_spinner;
    QLabel *m_text;
    QAbstractButton *m_retry = nullptr;
};
