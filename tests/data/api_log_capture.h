#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

// Collects every line the code under test writes to Qt's message handler while it lives, so a
// test can check what reached the log (and what never did).
class ApiLogCapture {
public:
    ApiLogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&collect);
    }
    ~ApiLogCapture() { qInstallMessageHandler(m_previous); }
    ApiLogCapture(const ApiLogCapture &) = delete;
    ApiLogCapture &operator=(const ApiLogCapture &) = delete;

    QStringList all() const { return lines(); }
    QString text() const { return lines().join(u'\n'); }
    bool contains(const QString &part) const { return text().contains(part); }
    // The lines that hold the given text, for a readable failure message.
    QStringList matching(const QString &part) const { return lines().filter(part); }

private:
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }

    QtMessageHandler m_previous = nullptr;
};
