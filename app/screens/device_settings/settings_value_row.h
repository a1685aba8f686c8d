#pragma once

#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

// A value row: the title, the value right-aligned (at most 38 % of the column, elided) and a
// chevron. Disabled rows are drawn at 0.3 opacity and take no tap.
class _SettingsValueRow : public QAbstractButton {
    Q_OBJECT
public:
    _SettingsValueRow(const QString &title, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setValue(const QString &value);
    QString value() const { return m_value; }
    // The column width the 38 % cap is measured against.
    void setColumnWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_value;
    int m_columnWidth = 402;
};
