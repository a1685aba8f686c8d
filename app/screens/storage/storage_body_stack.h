#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QStackedLayout;

// The body of a device-backed page: the loading animation, an error view with Retry, an empty
// view or the content, one at a time.
class StorageBodyStack : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, content };

    explicit StorageBodyStack(QWidget *content, QWidget *parent = nullptr);

    void showLoading();
    // The error text is shown as given (Chinese texts in the active language); Retry calls retry.
    void showError(const QString &text, std::function<void()> retry);
    // Replaces the empty view with a new one and shows it.
    void showEmpty(QWidget *emptyView);
    void showContent();

    View view() const { return m_view; }
    QString errorText() const { return m_errorText; }

private:
    void replace(QWidget *&slot, QWidget *widget);
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_error = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_content;
    View m_view = View::loading;
    QString m_errorText;
};
