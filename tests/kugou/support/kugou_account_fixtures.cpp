/*
 * Teaches the fake server a whole demo sign-in: a code request, a login that checks the form of
 * the code, and a purchase page with the query that leads to it. The handlers run later, when
 * requests arrive, and so they own copies of what they need.
 */
#include "kugou/support/kugou_account_fixtures.h"

#include <QtCore/QRegularExpression>

namespace kugoufake {

void installKugouAccountDemoRoutes(KugouOpenApiFake &fake, const KugouAccountFixture &fixture)
{
    using Json = KugouOpenApiFake::Json;
    fake.answer(QStringLiteral("/user/mobile/code"), KugouOpenApiFake::success(Json::object()));
    // Captured by value because the default fixture is a temporary that is gone once this function
    // returns.
    fake.handle(QStringLiteral("/user/login"), [fixture](const Json &payload) {
        static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
        // A missing code or one that is not text becomes empty, fails the pattern and gets the
        // same error as a wrong one.
        const QString code = payload.contains("access_token") && payload["access_token"].is_string()
                                 ? QString::fromStdString(payload["access_token"].get<std::string>())
                                 : QString();
        if (!sixDigits.match(code).hasMatch())
            return KugouOpenApiFake::failure(20010, QStringLiteral("验证码错误"));
        return KugouOpenApiFake::success(
            Json{{"userid", fixture.userId.toStdString()}, {"token", fixture.token.toStdString()}, {"expire", fixture.expire}});
    });
    fake.page(QStringLiteral("/cashier/index.html"),
              QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Kugou membership (demo)</title></head>"
                                "<body><h1>Kugou membership</h1><p>A demo purchase page served on this computer.</p></body></html>"));
    // Read once at installation, so the fake's address must be settled by then.
    const QString base = fake.baseUrl();
    fake.handle(QStringLiteral("/vip/buypage/query"), [base](const Json &payload) {
        const std::string joinno = payload.contains("joinno") && payload["joinno"].is_string() ? payload["joinno"].get<std::string>() : "";
        return KugouOpenApiFake::success(Json{{"page", QString(base + QStringLiteral("/cashier/index.html?joinno=")).toStdString() + joinno}});
    });
}

} // namespace kugoufake
