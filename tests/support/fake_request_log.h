#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <utility>

namespace vhtest {

// With VELMORA_FAKE_REQUEST_LOG naming a folder, a fake web API writes every request it receives
// there: one line per request, in a file named for the running test class, prefixed with the test
// function and data row. The line holds the method, the path, the query's keys in order with their
// values (a signature's or a clock's value masked), every header (Host without its port, which the
// system picks) and the body, so that two runs can be compared request by request.
void logFakeRequest(const QByteArray &fake, const QByteArray &method, const QByteArray &target,
                    const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body);
// The same from a raw request head (request line and header lines).
void logFakeRequest(const QByteArray &fake, const QByteArray &head, const QByteArray &body);

// Where the running test is ("function[row]"); the test runner sets it.
std::function<QByteArray()> &fakeRequestLogPlace();

} // namespace vhtest
