#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class NetEaseMoreIcon;
class QLabel;

// Play all on the left; the collect group at the far end when the page can collect.
class NetEaseDetailActionsRow : public QWidget {
    Q_OBJECT
public:
    explicit NetEaseDetailActionsRow(QWidget *parent = nullptr);
    void setCollectShown(bool shown);
    // The collect group as collected ("added", its icon) or not; by default in the playlist icons.
    void setCollected(bool collected, const QString &collectedIcon = QStringLiteral("assets/images/svg/icon_neatese_collection_save.svg"),
                      const QString &plainIcon = QStringLiteral("assets/images/svg/icon_neatese_collection.svg"));
    void setPlayAllText(const QString &text);
    QString collectText() const;
    bool collectShown() const;

Q_SIGNALS:
    void playAllTapped();
    void collectTapped();

private:
    QWidget *m_playAll;
    QLabel *m_playAllText;
    QWidget *m_collect;
    QLabel *m_collectText;
    NetEaseMoreIcon *m_collectIcon = nullptr;
    QString m_icon;
};
