#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>

class KugouCoverLoader;

// The painted rows of the followed singers: a round avatar (the picture, else the singer's
// colour with up to two characters of the name) and the name. A click or Enter opens the row.
class KugouSingerRowsView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString avatarUrl;
        QString seed;
    };
    static constexpr int kRowHeight = 64;
    explicit KugouSingerRowsView(QWidget *parent = nullptr);
    ~KugouSingerRowsView() override;
    void setRows(const QList<Row> &rows);
    int rowCount() const { return int(m_rows.size()); }
    QSize sizeHint() const override;
    int focusedRow() const { return m_focus; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int rowAt(const QPoint &pos) const;
    QList<Row> m_rows;
    int m_hover = -1;
    int m_focus = -1;
    std::unique_ptr<KugouCoverLoader> m_loader;
};
