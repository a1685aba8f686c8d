#pragma once

#include "data/services/service_result.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// The membership card of the account page: ultra, another membership, or none, with its footer
// button. A tap starts the purchase flow, signing in from here first when nobody is.
class KugouAccountVipCard : public QWidget {
    Q_OBJECT
public:
    enum class Look { ultra, member, inactive };
    explicit KugouAccountVipCard(QWidget *parent = nullptr);
    void setContent(const QString &userName, bool isLoggedIn, bool isVip, const QString &vipType, const QString &vipExpireText);

    Look look() const;
    QString cardName() const;
    // "有效期至 " and the date, or "-" (untranslated); the footer line of a member.
    QString expireLine() const;
    // vipExpireText without "有效期至", "前有效" and ">", trimmed.
    static QString _formatExpireDate(const QString &vipExpireText);

    QCoro::Task<> _handleOpenVip();
    bool isOpening() const { return _isOpening; }
    QSize sizeHint() const override { return QSize(360, 168); }

    // The sign-in page and the purchase-page address; tests answer them.
    using SignIn = std::function<QCoro::Task<bool>(QWidget *)>;
    using CashierAddress = std::function<QCoro::Task<ServiceResult<QString>>(QString source)>;
    using CashierOpen = std::function<QCoro::Task<>(QWidget *, QString address)>;
    static void setFlowsForTesting(SignIn signIn, CashierAddress address, CashierOpen open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setOpening(bool opening);

    QString m_userName;
    bool m_isLoggedIn = false;
    bool m_isVip = false;
    QString m_vipType;
    QString m_vipExpireText;
    bool _isOpening = false;
    bool _signedInHere = false;
};
