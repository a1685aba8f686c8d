#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppleMusicPlaybackStateProvider;
class QPushButton;
class QVBoxLayout;
class StateView;
struct StateViewLook;

// A titled block of the catalogue pages over a list with the rows' states: the list once it has
// items, else the spinner while it loads, then the failure with "重试" or "暂无内容". The title
// (bold, a chevron after it) opens the block's full list when it has a tap; the title and the
// retry follow a change of language; the list takes the page's playback reports once it shows.
class AppleMusicTitledSection : public QWidget {
    Q_OBJECT
public:
    enum class Content { spinner, error, empty, cards, songs = cards };

    // Which state a section shows for its inputs.
    static Content contentFor(bool hasItems, bool isLoading, bool hasError);
    // The failure as a row shows it: without the error's class name, request path and raw answer.
    static QString userErrorText(const QString &message);

    QString title() const { return m_title; }
    void setOnRetry(std::function<void()> onRetry);
    Content content() const { return m_content; }
    QWidget *titleRow() const;
    QString errorText() const;
    QPushButton *retryButton() const;

    void _tapTitle();

protected:
    // An always-tappable title is a focus stop from the start; the others once they have a tap.
    AppleMusicTitledSection(const QString &title, int titlePixels, bool alwaysTappable, QWidget *parent);
    // The list under the title, the gap between them, in the look of its states; shown empty.
    void setList(QWidget *list, StateViewLook look, int gap);
    void setOnTitleTap(std::function<void()> onTap);
    // The state for the list's items, shown.
    void showItems(bool hasItems, bool isLoading, const std::optional<QString> &errorMessage);
    // The page's playback provider, once one of its cards or songs asks.
    AppleMusicPlaybackStateProvider *scopeProvider() const;
    virtual void attachProvider() = 0;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class TitleRow;
    void retranslate();
    void showState();

    QString m_title;
    bool m_alwaysTappable;
    Content m_content = Content::empty;
    std::optional<QString> m_error;
    std::function<void()> m_onTitleTap;
    TitleRow *m_titleRow;
    QVBoxLayout *m_column;
    StateView *m_states = nullptr;
};
