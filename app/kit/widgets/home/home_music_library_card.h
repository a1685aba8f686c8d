#pragma once

#include <QtWidgets/QAbstractButton>

#include <functional>

// The music library card of the home screen: heading, a stack of covers (or an empty disc) and
// the round button that plays everything (or adds music when there is nothing to show).
class HomeMusicLibraryCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 159;

    // The cover views are reparented into the card; only the first is shown.
    HomeMusicLibraryCard(const QList<QWidget *> &covers, std::function<void()> onCard, std::function<void()> onButton, bool busy,
                         QWidget *parent = nullptr);

    static bool isCompact(int width) { return width < 360; }
    static int coverSizeFor(int width) { return isCompact(width) ? 116 : 126; }
    static int buttonMaxWidthFor(int width) { return width - 15 - 7 - 15 - coverSizeFor(width) - 8; }

    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_cover = nullptr;
    QList<QWidget *> m_backdrops;
    QWidget *m_disc = nullptr;
    QAbstractButton *m_button;
    bool m_busy;
};
