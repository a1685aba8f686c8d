#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// The card shown in place of an empty shelf: a message and an icon.
class HomeEmptyMusicShelf : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 114;

    HomeEmptyMusicShelf(const QString &message, const QString &iconAsset, QWidget *parent = nullptr);
    QString message() const;
    QString iconAsset() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_message;
    QWidget *m_iconView;
    QString m_icon;
};
