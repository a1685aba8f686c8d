#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The promotional text on the Discover tile's Kugou entry: at most 120 wide, elided.
class KugouEntryBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 120;
    explicit KugouEntryBadge(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

