#pragma once

#include "presentation/widgets/music/streaming_detail_page.h"
#include "presentation/widgets/common/content_column.h"
#include "presentation/widgets/common/service_failure_route.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The frame of the Apple Music full lists: a black page whatever the theme, a top bar with the
// back button, the title centred and a blank as wide as the back button, the list below that
// always scrolls and ends with an inset, and the app's mini player floating over the bottom.
class AppleMusicCollectionFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = ContentColumn::kMaxWidth;

    AppleMusicCollectionFrame(const QString &title, int bottomInset, QWidget *parent = nullptr);

    // The title as the bar shows it (already translated).
    QString shownTitle() const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *miniPlayer() const { return m_miniPlayer.bar(); }
    // The width the list's content is laid out in (the column less its side margins).
    int contentWidth() const;

protected:
    // The list's content, top to bottom, above the bottom inset.
    QVBoxLayout *body() const { return m_body; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    FloatingMiniPlayerPlace m_miniPlayer{this};
};

// The loading, error and empty boxes of a list, or its content; only the one shown takes room.
class AppleMusicListStates : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    enum class Shown { spinner, error, empty, content };

    AppleMusicListStates(int spinnerHeight, int messageHeight, QWidget *content, QWidget *parent = nullptr);

    void showSpinner();
    // The text passes through the hard-coded translation, shown without the client's details.
    void showError(const QString &text);
    void showEmpty(const QString &text);
    void showContent();
    // A failed load, in the page's words for it (the failure's own text until a page gives them).
    void showLoadFailure(const ServiceFailure &failure) override;
    void setFailureText(std::function<QString(const ServiceFailure &)> text) { m_failureText = std::move(text); }
    QString failureText(const ServiceFailure &failure) const { return m_failureText ? m_failureText(failure) : failure.message; }
    Shown shown() const { return m_shown; }
    QString shownText() const;
    QPushButton *retryButton() const { return m_retry; }
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }

private:
    void show(Shown shown);
    Shown m_shown = Shown::content;
    QWidget *m_spinnerBox;
    QWidget *m_errorBox;
    QLabel *m_errorLabel;
    QPushButton *m_retry;
    QLabel *m_emptyLabel;
    QWidget *m_content;
    std::function<void()> m_onRetry;
    std::function<QString(const ServiceFailure &)> m_failureText;
};
