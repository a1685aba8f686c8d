#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The filter bar of the curated tab (65 high): the filter label, warm while filters are active,
// and "筛选 >". A click, Enter or Space opens the filter sheet.
class KugouAlbumFilterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 65;
    explicit KugouAlbumFilterBar(QWidget *parent = nullptr);
    void setLabel(const QString &label, bool active);
    QString label() const { return m_label; }
    bool active() const { return m_active; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    bool m_active = false;
};
