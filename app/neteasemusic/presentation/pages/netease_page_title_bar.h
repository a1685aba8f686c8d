#pragma once

#include <QtWidgets/QWidget>

class NetEaseElidedLabel;

// The bar of a full cloud-music page: the back chevron at the start and the title centred.
class NetEasePageTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit NetEasePageTitleBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

Q_SIGNALS:
    void backTapped();

private:
    NetEaseElidedLabel *m_title;
};
