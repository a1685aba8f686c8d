#pragma once

#include "applemusic/presentation/pages/apple_music_search_tab_button.h"

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

// A row of tab buttons; Left and Right move the choice while one of them has the focus.
class AppleMusicSearchTabRow : public QWidget {
    Q_OBJECT
public:
    explicit AppleMusicSearchTabRow(bool centred, QWidget *parent = nullptr);
    void setTabs(const QStringList &labels, int selected);
    QList<AppleMusicSearchTabButton *> buttons() const { return m_buttons; }

Q_SIGNALS:
    void tabChosen(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_centred;
    QStringList m_labels;
    int m_selected = -1;
    QList<AppleMusicSearchTabButton *> m_buttons;
    class QHBoxLayout *m_row;
};
