#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QKeyEvent;

// What a service gives every kit sheet of its own: the sheet's name and widest width, its
// margins, its panel, what it does once shown, and its rows' names, lines and light.
struct KitSheetLook {
    QString objectName;
    QString rowName; // "%1" takes the row's index
    int maxWidth = 560;
    QMargins margins;
    // A sheet painting its own panel and handle; otherwise the bottom sheet draws them.
    bool ownPanel = true;
    std::function<void(QWidget *sheet)> paintPanel;
    bool focusOnShow = false;
    // Run each time the sheet has been shown.
    std::function<void(QWidget *sheet)> shown;
    // Between a title and its second line.
    int textSpacing = 2;
    // The dividers' colour; the theme's when none is given.
    QColor divider;
    QColor hover;
};

// What every kit sheet does: it takes its name and widest width, paints the service's panel (its
// own, or the bottom sheet's when ownPanel is false), takes the focus when shown if asked, closes
// on Escape and moves among its rows with the arrows. A row closes it with its index.
class KitSheetFrame : public QWidget {
    Q_OBJECT
public:
    KitSheetFrame(const KitSheetLook &look, QWidget *parent);
    QList<QAbstractButton *> rows() const { return m_rows; }

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    QList<QAbstractButton *> m_rows;

private:
    std::function<void(QWidget *sheet)> m_paintPanel;
    bool m_focusOnShow;
    std::function<void(QWidget *sheet)> m_shown;
};
