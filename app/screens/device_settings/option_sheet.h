#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class ChoiceListView;

// The option sheet: a title and the options as one list; emits the chosen row.
class _OptionSheet : public QWidget {
    Q_OBJECT
public:
    _OptionSheet(const QString &title, const QStringList &labels, int currentRow, int maxHeight, QWidget *parent = nullptr);
    ChoiceListView *list() const { return m_list; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int row);

private:
    ChoiceListView *m_list;
    int m_maxHeight;
};
