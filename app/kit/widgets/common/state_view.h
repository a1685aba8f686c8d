#pragma once

#include "kit/widgets/common/service_failure_route.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPainter;
class QStackedLayout;

// How a state view draws. The view keeps the states apart and the texts in their words; the
// look gives each state's box its sizes and makes its parts, so every list keeps its own fonts,
// colours, pictures and buttons.
struct StateViewLook {
    // One state's box: an optional picture, title, text and retry button in a column (or a row).
    struct Box {
        // Where the column sits: in the middle of the box between two stretches, at its top with
        // the rest empty, packed in its centre at its own size, or filling it.
        enum class Place { middle, top, packed, fill };
        Place place = Place::fill;
        std::optional<QMargins> margins; // the style's when unset
        int spacing = -1;                // the style's when negative
        int height = 0;                  // a fixed height when set
        bool row = false;
        std::function<QWidget *(QWidget *parent)> picture;
        Qt::Alignment pictureAlignment;
        int pictureGap = 0;
        std::function<QLabel *(QWidget *parent)> title;
        std::function<QLabel *(QWidget *parent)> text;
        Qt::Alignment textAlignment;
        int textStretch = 0;
        std::function<QAbstractButton *(QWidget *parent)> retry;
        // The retry's text again after a change of language.
        std::function<QString(const QWidget *view)> retryText;
        int retryGap = 0;
        Qt::Alignment retryAlignment = Qt::AlignHCenter;
        // A text as the box shows it (the active language by default).
        std::function<QString(const QWidget *view, const QString &text)> words;
        bool used() const { return picture || title || text || retry; }
    };
    Box loading, error, empty;
    QString objectName;
    // Each state a page of one stack (the largest sizes the view), or only the shown one taking room.
    bool stacked = false;
    int height = 0;
    // Drawn under the shown box.
    std::function<void(QPainter &painter, const QWidget *view)> backdrop;
    // The shown texts and the retry follow a change of language.
    bool retranslates = false;
    // The view's accessible name is its shown text.
    bool namedByText = false;
};

// A list's loading, error and empty states, or its content: one shows at a time. A failed load
// shows as the error, in the text the page makes of the failure. Without content, a view can
// stand alone as one state's box.
class StateView : public QWidget, public FailureStateView {
    Q_OBJECT
public:
    enum class Shown { spinner, error, empty, content };

    StateView(StateViewLook look, QWidget *content, Shown initial, QWidget *parent = nullptr);

    // The spinner's text shows only where its box has a label.
    void showSpinner(const QString &text = QString()) { show(Shown::spinner, text); }
    void showError(const QString &text) { show(Shown::error, text); }
    void showEmpty(const QString &text) { show(Shown::empty, text); }
    void showContent() { show(Shown::content, QString()); }
    void showLoadFailure(const ServiceFailure &failure) override;
    // A list's state from its load: its content once it has rows; else the spinner while it
    // loads, then its failure (a cancelled load shows nothing new) or the empty text.
    void showLoad(bool hasRows, bool loading, const std::optional<ServiceFailure> &failure, const QString &emptyText);
    void setFailureText(std::function<QString(const ServiceFailure &)> text) { m_failureText = std::move(text); }
    QString failureText(const ServiceFailure &failure) const { return m_failureText ? m_failureText(failure) : failure.message; }
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }

    Shown shown() const { return m_shown; }
    // The text of the shown error or empty state: as given, and as shown.
    QString message() const { return m_text; }
    QString shownText() const;
    QLabel *errorLabel() const { return m_parts[int(Shown::error)].text; }
    QLabel *emptyLabel() const { return m_parts[int(Shown::empty)].text; }
    QAbstractButton *retryButton() const { return m_parts[int(Shown::error)].retry; }

Q_SIGNALS:
    void retryTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Parts {
        QWidget *box = nullptr;
        QLabel *text = nullptr;
        QAbstractButton *retry = nullptr;
        QLayout *layout = nullptr;
    };
    const StateViewLook::Box &boxLook(Shown state) const;
    void build(Shown state, QWidget *host);
    void show(Shown state, const QString &text);
    void switchTo(Shown state);
    void applyText();
    void mirrorMargins();

    StateViewLook m_look;
    Parts m_parts[3];
    QWidget *m_content;
    QStackedLayout *m_stack = nullptr;
    Shown m_shown;
    QString m_text;
    std::function<void()> m_onRetry;
    std::function<QString(const ServiceFailure &)> m_failureText;
};
