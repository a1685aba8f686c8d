#pragma once

#include <QtCore/QObject>

#include <functional>
#include <vector>

namespace vhtest {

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
