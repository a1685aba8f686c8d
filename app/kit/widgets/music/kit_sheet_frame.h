#pragma once

#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QKeyEvent;

// What every kit sheet does: it takes its name and widest width, paints the service's panel (its
// own, or the bottom sheet's when ownPanel is false), takes the focus when shown if asked, closes
// on Escape and moves among its rows with the arrows. A row closes it with its index.
class KitSheetFrame : public QWidget {
    Q_OBJECT
public:
    KitSheetFrame(const QString &name, int maxWidth, bool ownPanel, std::function<void(QWidget *sheet)> paintPanel, bool focusOnShow,
                  QWidget *parent);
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
};
