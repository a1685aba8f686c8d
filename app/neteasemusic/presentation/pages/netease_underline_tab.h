#pragma once

#include <QtWidgets/QWidget>

// A label over a red bar that grows to 18 px in 180 ms when chosen: the playlist square's
// category chips and the search result tabs.
class NetEaseUnderlineTab : public QWidget {
    Q_OBJECT
public:
    NetEaseUnderlineTab(const QString &name, const QString &label, bool selected, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_name;
    QString m_label;
    bool m_selected;
    double m_bar;
};
