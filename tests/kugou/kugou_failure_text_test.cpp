#include "data/services/api_errors.h"
#include "kugoumusic/data/models/kugou_playlist_mutation_error.h"
#include "kugoumusic/data/services/kugou_failure_text.h"
#include "kit/widgets/common/service_failure_route.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <stdexcept>

Q_DECLARE_METATYPE(std::exception_ptr)

// What a page shows for a failed load or action: the message of an expired login or an HTTP
// failure without any type name, and the error text of anything else.
class KugouFailureTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfEachFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("login expired") << std::make_exception_ptr(ServiceError(kugouSignedOutFailure(QStringLiteral("登录已过期")))) << QStringLiteral("登录已过期");
        QTest::newRow("http") << std::make_exception_ptr(HttpException(QStringLiteral("专辑加载失败"))) << QStringLiteral("专辑加载失败");
        QTest::newRow("playlist change")
            << std::make_exception_ptr(ServiceError(kugouPlaylistMutationFailure(KugouPlaylistMutationErrorCode::renameFailed)))
            << QStringLiteral("KugouPlaylistMutationException: renameFailed");
        QTest::newRow("other") << std::make_exception_ptr(std::runtime_error("socket closed")) << QStringLiteral("socket closed");
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << QStringLiteral("unknown error");
    }
    void textOfEachFailure()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, text);
        QCOMPARE(kugouFailureText(error), text);
    }

    // A failed action reaches the page's own hint once, with the page's text; a cancelled call
    // and an empty text show nothing.
    void actionFailureRoute()
    {
        QStringList shown;
        const auto show = [&shown](const QString &text) { shown << text; };
        const ServiceFailure refused{ServiceFailureKind::api, std::nullopt, QStringLiteral("busy")};
        QVERIFY(ServiceFailureRoute::showActionFailure(refused, QStringLiteral("收藏失败：busy"), show));
        QVERIFY(!ServiceFailureRoute::showActionFailure(refused, QString(), show));
        QVERIFY(!ServiceFailureRoute::showActionFailure({ServiceFailureKind::cancelled, std::nullopt, QStringLiteral("gone")},
                                                        QStringLiteral("收藏失败"), show));
        QCOMPARE(shown, QStringList{QStringLiteral("收藏失败：busy")});
    }
};

VH_TEST_CLASS(KugouFailureTextTest)
#include "kugou_failure_text_test.moc"
