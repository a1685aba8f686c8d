#pragma once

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
