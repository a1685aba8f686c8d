#pragma once

#include "presentation/screens/shell/main_tab_view.h"

#include <QtWidgets/QWidget>

class QAbstractButton;

// The Home tab's root until the home screen comes: its title and cards that open the music library
// and the recently played list.
class LibraryHomeEntry : public QWidget, public ShellTabPage {
    Q_OBJECT
public:
    explicit LibraryHomeEntry(QWidget *parent = nullptr);
    static void registerInShell();
    QAbstractButton *libraryCard() const { return m_card; }
    QAbstractButton *recentPlayedCard() const { return m_recentCard; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_column;
    QAbstractButton *m_card;
    QAbstractButton *m_recentCard;
};
