#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

class QWidget;

// The Kugou sign-in page. Until Kugou sign-in is offered on the desktop it opens nothing and
// ends at once with no sign-in (false), as a cancelled sign-in does.
class KugouLoginPage {
public:
    static QCoro::Task<bool> open(QWidget *context);
};

// The Kugou membership purchase page for an address; completes when it is closed. Without Kugou
// sign-in there is never an address to open, so it completes at once.
class KugouVipCashierPage {
public:
    static QCoro::Task<> open(QWidget *context, QString url);
};
