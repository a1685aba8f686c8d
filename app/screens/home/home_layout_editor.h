#pragma once

#include "kit/navigation/app_scope.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// The switch of the layout editors: a 44 x 26 capsule, blue with the knob at the right when on.
class HomeEditorSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeEditorSwitch(QWidget *parent = nullptr);
    void setValue(bool on, bool animated);
    QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_animation;
    double m_position = 0;
};

// The row lifted while it is dragged: the row's picture, scaled by 1 + 0.008·t, on a dark surface
// with a shadow and corners of 12·t, under a faint white fill and outline (t: the lift, eased).
QWidget *buildHomeEditorReorderProxy(QWidget *row, int index, double lift, QWidget *parent);

// One row of an editor, as the page shows it.
struct HomeEditorRow {
    QString keyName;   // "home-section-row-recent", "home-shortcut-editor-row-2"
    QString toggleKey;
    QString dragKey;
    QString label;
    bool visible = true;
    bool locked = false;
};

// The common page of the two layout editors: a 56 px bar with the title and back, the hint and a
// card of rows. A row moves by a drag on its handle or by Alt+Up/Down; each drop and each switch
// goes straight to the layout's state object.
class HomeLayoutEditorPage : public QWidget {
    Q_OBJECT
public:
    HomeLayoutEditorPage(const QString &keyPrefix, const QString &title, const QString &hint, bool backTooltip,
                         QWidget *parent = nullptr);

    QAbstractButton *backButton() const { return m_back; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *list() const { return m_list; }
    QWidget *row(int index) const;
    HomeEditorSwitch *toggle(int index) const;
    QWidget *dragHandle(int index) const;
    int rowCount() const { return int(m_rows.size()); }
    bool hasDivider(int index) const;
    QWidget *reorderProxy() const { return m_proxy; }

    // Drag steps, as the mouse drives them: lift the row, move it to a y in the list, drop it.
    void beginDrag(int index);
    void dragTo(int listY);
    void endDrag();
    // Moves the row by one place (Alt+Up / Alt+Down).
    void moveRow(int index, int delta);

protected:
    virtual QList<HomeEditorRow> currentRows() const = 0;
    virtual void toggleRow(int index) = 0;
    virtual void reorderRows(int from, int to) = 0;
    void rebuild();

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutRows();
    int dropIndexFor(int listY) const;

    QAbstractButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QWidget *m_list;
    QList<QWidget *> m_rows;
    int m_dragIndex = -1;
    int m_dragTarget = -1;
    QPoint m_pressPos;
    int m_pressIndex = -1;
    QPointer<QWidget> m_proxy;
    QVariantAnimation *m_lift;
};

// An editor over one layout state object (the sections or the shortcuts): it follows the object
// published for its window, rebuilds whenever that object changes, and hands it every switch and
// every drop. The object answers a switch with whether it took the change.
template <typename Layout>
class HomeLayoutStateEditorPage : public HomeLayoutEditorPage {
public:
    using HomeLayoutEditorPage::HomeLayoutEditorPage;

protected:
    Layout *layoutState() const { return m_layout.data(); }
    // A refused switch (the object kept its list as it was).
    virtual void switchRefused(int index) { Q_UNUSED(index) }

    void showEvent(QShowEvent *event) override
    {
        HomeLayoutEditorPage::showEvent(event);
        Layout *layout = AppScope::find<Layout>(this);
        if (layout == m_layout)
            return;
        if (m_layout)
            disconnect(m_layout, nullptr, this, nullptr);
        m_layout = layout;
        if (layout)
            connect(layout, &Layout::changed, this, &HomeLayoutStateEditorPage::rebuild);
        rebuild();
    }
    void toggleRow(int index) override
    {
        if (!m_layout)
            return;
        const auto items = m_layout->items();
        if (index < 0 || index >= items.size())
            return;
        QCoro::connect(m_layout->setVisible(items.at(index).id, !items.at(index).visible), this, [this, index](bool accepted) {
            if (!accepted)
                switchRefused(index);
        });
    }
    void reorderRows(int from, int to) override
    {
        if (m_layout)
            QCoro::connect(m_layout->reorder(from, to), this, [] {});
    }

private:
    QPointer<Layout> m_layout;
};
