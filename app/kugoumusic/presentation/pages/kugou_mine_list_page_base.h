#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class KugouListPageFrame;
class KugouMusicHomeService;

// What every account list page shares: the list frame in the content column, Esc and the mouse's
// back button to leave, F5 to refresh like a pull, and a next-page trigger at its own distance.
class KugouMineListPageBase : public QWidget {
    Q_OBJECT
public:
    KugouListPageFrame *frame() const { return m_frame; }
    std::optional<QString> lastToast() const { return m_lastToast; }

protected:
    KugouMineListPageBase(const QString &objectName, int nearEndDistance, QWidget *parent, bool nearEndStrict = false);
    virtual QCoro::Task<> refresh() = 0;
    virtual void loadMore() = 0;
    void closePage();
    void toast(const QString &text);
    bool alive() const { return isVisible(); }
    // Opens a singer's page; a singer known only by name is looked up first (a toast when none is
    // found).
    QCoro::Task<> openSinger(std::shared_ptr<KugouMusicHomeService> service, QString id, QString name, QString avatar);
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void runRefreshFromPull();

    KugouListPageFrame *m_frame = nullptr;
    std::optional<QString> m_lastToast;
    int m_nearEnd;
    bool m_nearEndStrict;
};
