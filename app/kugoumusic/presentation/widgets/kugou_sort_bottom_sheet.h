#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;

// One order of a Kugou list: the page's value for it and its label (a Chinese literal, shown
// in the active language).
struct KugouSortOption {
    int value = 0;
    QString label;
};

// The sort sheet: "排序方式" over one row per option; the selected one in the accent colour with
// a check mark (none when the selected value is not offered). Arrows move, Enter chooses.
class KugouSortBottomSheet : public QWidget {
    Q_OBJECT
public:
    KugouSortBottomSheet(const QString &title, const QList<KugouSortOption> &options, int selected, QWidget *parent = nullptr);
    // The row that carries the check mark, or -1.
    int checkedRow() const { return m_checked; }
    QList<QAbstractButton *> rows() const { return m_rows; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QAbstractButton *> m_rows;
    int m_checked = -1;
};

// The chosen option's value (also the selected one again), or none when dismissed. Tests
// answer it themselves.
QCoro::Task<std::optional<int>> showKugouSortBottomSheet(QWidget *context, QList<KugouSortOption> options, int selected);
using KugouSortSheetPresenter = std::function<QCoro::Task<std::optional<int>>(QWidget *, QList<KugouSortOption>, int)>;
void setKugouSortSheetForTesting(KugouSortSheetPresenter presenter);
