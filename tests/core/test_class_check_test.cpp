#include "support/test_registry.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtTest/QtTest>

namespace {

// A class as it is when the meta-object compiler skipped it: its slots are plain functions.
class UnseenClassProbe : public QObject {
public:
    void looksLikeATest() {}
};

// A class whose tests were written in the wrong section.
class PublicSlotsProbe : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void looksLikeATest() {}
};

// Only what the fixtures and data functions are.
class FixturesOnlyProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {}
    void init() {}
    void cleanup() {}
    void cleanupTestCase() {}
    void rows_data() {}
    void withArgument(int) {}
};

class OneTestProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {}
    void oneTest() {}
};

// The probes are only in the executable of the child run below, never in an ordinary run.
const bool kProbesRegistered = [] {
    if (!qEnvironmentVariableIsSet("VH_TEST_CLASS_CHECK_CHILD"))
        return false;
    static const vhtest::TestClassRegistration unseen("UnseenClassProbe", [] { return new UnseenClassProbe; });
    static const vhtest::TestClassRegistration publicSlots("PublicSlotsProbe", [] { return new PublicSlotsProbe; });
    static const vhtest::TestClassRegistration fixtures("FixturesOnlyProbe", [] { return new FixturesOnlyProbe; });
    static const vhtest::TestClassRegistration one("OneTestProbe", [] { return new OneTestProbe; });
    return true;
}();

} // namespace

// A class that runs no test function fails its entry instead of passing unseen.
class TestClassCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classWithoutTestsFails_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("passes");
        QTest::newRow("class the meta-object compiler skipped") << QStringLiteral("UnseenClassProbe") << false;
        QTest::newRow("tests in public slots") << QStringLiteral("PublicSlotsProbe") << false;
        QTest::newRow("fixtures and data functions only") << QStringLiteral("FixturesOnlyProbe") << false;
        QTest::newRow("one test beside a fixture") << QStringLiteral("OneTestProbe") << true;
    }

    void classWithoutTestsFails()
    {
        QFETCH(QString, probe);
        QFETCH(bool, passes);
        QVERIFY(!kProbesRegistered);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VH_TEST_CLASS_CHECK_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {probe});
        QVERIFY(child.waitForFinished(vhtest::waitBudget(30000)));
        const QString output = QString::fromUtf8(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2((child.exitCode() == 0) == passes, qPrintable(output));
        QCOMPARE(output.contains(probe + QStringLiteral(" ran no test function")), !passes);
    }
};

VH_TEST_CLASS(TestClassCheckTest)

#include "test_class_check_test.moc"
