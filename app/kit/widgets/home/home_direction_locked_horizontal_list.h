#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QScrollArea>

#include <functional>

class QHBoxLayout;
class QToolButton;

// A sideways list of item views with a gap between each two. It never takes the page's
// vertical scroll: the wheel scrolls the page, Shift+wheel (or a sideways wheel) moves the list a
// whole item, and arrow buttons show while the pointer is over a list that can scroll. Its offset is kept
// under its storage key, so a list rebuilt under the same key returns to where it was.
class HomeDirectionLockedHorizontalList : public QScrollArea {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget *(int index)>;

    HomeDirectionLockedHorizontalList(const QString &storageKey, QWidget *parent = nullptr);

    void setItems(int count, const ItemBuilder &builder, int separatorWidth, const QMargins &insets = {});
    int count() const { return m_count; }
    QWidget *itemAt(int index) const;
    int offset() const;
    void setOffset(int offset);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateArrows();
    void step(int direction);

    QString m_storageKey;
    QWidget *m_content;
    QHBoxLayout *m_row;
    QList<QWidget *> m_items;
    int m_count = 0;
    bool m_hovered = false;
    QToolButton *m_back;
    QToolButton *m_forward;
};
