#pragma once

#include "kit/widgets/common/content_column.h"

#include <QtWidgets/QWidget>

class MiniPlayer;
class QLabel;
class QVBoxLayout;
class SmoothListView;

// The frame of the storage hub, the volume and server browsers and the server list: the themed background, the content
// column (at most 720 px, centred), a bar with the back arrow and the centred title, the page's
// body below it, and the floating mini player at the bottom (empty inside the shell).
class StoragePageFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumn = ContentColumn::kMaxWidth;
    static constexpr int kBarHeight = 48;

    explicit StoragePageFrame(const QString &title, QWidget *parent = nullptr);

    QWidget *column() const { return m_column; }
    QVBoxLayout *bodyLayout() const { return m_body; }
    QLabel *titleLabel() const { return m_title; }
    QWidget *backButton() const { return m_back; }
    MiniPlayer *miniPlayer() const { return m_mini; }
    // The free space a list leaves at its end so its last row clears the mini player.
    int listBottomInset() const;
    // The list whose bottom inset follows listBottomInset(), unless insetsChanged() is overridden.
    void setInsetList(SmoothListView *list) { m_insetList = list; }

protected:
    // The back arrow; closes the page unless a page overrides it.
    virtual void backTapped();
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Called when the list inset may have changed (shown, resized).
    virtual void insetsChanged();

private:
    void placeMiniPlayer();

    QWidget *m_column;
    QWidget *m_back;
    QLabel *m_title;
    QVBoxLayout *m_body;
    MiniPlayer *m_mini;
    SmoothListView *m_insetList = nullptr;
};
