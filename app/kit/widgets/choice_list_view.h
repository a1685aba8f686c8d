#pragma once

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>

#include <functional>

// The lines of a chooser sheet: a text per line and at most one current line, marked with an
// accent check at its end. Model/view, so a player's few hundred time zones stay one widget.
class ChoiceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CurrentRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    void setChoices(const QStringList &labels, int currentRow);
    int currentRow() const { return m_current; }
    const QStringList &labels() const { return m_labels; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QStringList m_labels;
    int m_current = -1;
};

// One-line rows of 52 px with thin dividers; the current row in the accent colour, heavier,
// with a check. Up and Down move, Enter or a click chooses; the view does not own the choice.
class ChoiceListView : public QListView {
    Q_OBJECT
public:
    explicit ChoiceListView(QWidget *parent = nullptr);
    ChoiceListModel *choices() const { return m_model; }
    static constexpr int kRowHeight = 52;
    // The height the rows take, for a shrink-wrapped sheet.
    int contentHeight() const { return m_model->rowCount() * kRowHeight; }

Q_SIGNALS:
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ChoiceListModel *m_model;
};
