#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

// The membership card: 立即开通 for a free account, else the level's mark and its end; one
// button that signs in when needed and opens the purchase page.
class KugouPremiumCard : public QWidget {
    Q_OBJECT
public:
    enum class State { free, premium, ultra };
    static State stateFor(bool member, const QString &vipType);
    explicit KugouPremiumCard(QWidget *parent = nullptr);
    void setContent(bool loggedIn, bool member, const QString &vipType, const QString &expireText);
    State state() const { return m_state; }
    QString rightText() const;
    bool isOpening() const { return m_opening; }
    void setOpening(bool opening);
    bool loggedIn() const { return m_loggedIn; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    State m_state = State::free;
    bool m_loggedIn = false;
    bool m_opening = false;
    QString m_expire;
};
