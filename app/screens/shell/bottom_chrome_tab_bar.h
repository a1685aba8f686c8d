#pragma once

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class AnimationController;

// Announces the chrome's painted buttons (tab buttons, the handle, the volume toggle) as buttons.
void installBottomChromeAccessibility();

// One button of the shell's tab bar: the tab's icon tinted with the button's colour above its
// label, and a soft pill behind the selected one that cross-fades in 100 ms.
class _BottomChromeTabButton : public QWidget {
    Q_OBJECT
public:
    _BottomChromeTabButton(int pageIndex, int position, QWidget *parent = nullptr);

    int pageIndex() const { return m_pageIndex; }
    int position() const { return m_position; }
    bool isSelected() const { return m_selected; }
    void setLabel(const QString &label);
    void setSelected(bool selected, bool animated = true);
    void setColors(const QColor &selected, const QColor &unselected);

Q_SIGNALS:
    void pressedDown(int position);
    void tapped(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateAccessibility();

    int m_pageIndex;
    int m_position;
    bool m_selected = false;
    bool m_pressed = false;
    QString m_label;
    QColor m_selectedColor = Qt::white;
    QColor m_unselectedColor = Qt::gray;
    AnimationController *m_pill;
};

// The shell's tab bar: 70 px tall, one equal-width button per visible tab in page-index order.
class BottomChromeTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    explicit BottomChromeTabBar(QWidget *parent = nullptr);

    // Rebuilds the buttons when the visible tabs change; otherwise only moves the selection.
    void setTabs(const QList<int> &visiblePageIndices, int currentPageIndex, bool darkSurface);
    const QList<int> &visiblePageIndices() const { return m_pages; }
    _BottomChromeTabButton *buttonForPage(int pageIndex) const;

Q_SIGNALS:
    // Both carry the button's position among the visible tabs.
    void tabPressed(int position);
    void tabTapped(int position);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void applyLabels();

    QList<int> m_pages;
    QList<_BottomChromeTabButton *> m_buttons;
    int m_current = -1;
    bool m_dark = true;
};
