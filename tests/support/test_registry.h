#pragma once

#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QtGlobal>

#include <functional>
#include <vector>

namespace vhtest {

// A budget for waiting on something that will happen: generous, since a loaded machine running a
// sanitized build can be many times slower than a quiet one. A wait that succeeds ends early, so
// only a failing test pays for it. VELMORA_TEST_WAIT_SCALE overrides the factor.
inline int waitBudget(int ms)
{
    static const double scale = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("VELMORA_TEST_WAIT_SCALE").toDouble(&ok);
        return ok && v > 0 ? v : 5.0;
    }();
    return int(ms * scale);
}

// The functions Qt Test runs for a class: its private slots without parameters that return
// nothing, less the four fixtures and the data functions. A class that the meta-object compiler
// never saw (it skips a whole class over some raw string literals) has none.
inline int testFunctionCount(const QMetaObject &meta)
{
    int count = 0;
    for (int i = 0; i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0
            || m.returnMetaType() != QMetaType::fromType<void>())
            continue;
        const QByteArray name = m.name();
        if (name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" || name == "init" || name == "cleanup")
            continue;
        ++count;
    }
    return count;
}

struct TestClassEntry {
    const char *name;
    std::function<QObject *()> create;
};

std::vector<TestClassEntry> &testClasses();

struct TestClassRegistration {
    TestClassRegistration(const char *name, std::function<QObject *()> create)
    {
        testClasses().push_back({name, std::move(create)});
    }
};

} // namespace vhtest

// Registers a Qt Test class with the area's executable; each becomes its own CTest entry.
// Write it at the start of a line, after the class definition.
#define VH_TEST_CLASS(Class) \
    static const ::vhtest::TestClassRegistration vh_test_registration_##Class(#Class, [] { return new Class; });
