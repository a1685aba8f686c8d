#include "support/fake_request_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace vhtest {

std::function<QByteArray()> &fakeRequestLogPlace()
{
    static std::function<QByteArray()> place;
    return place;
}

void logFakeRequest(const QByteArray &fake, const QByteArray &method, const QByteArray &target,
                    const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    const QString folder = qEnvironmentVariable("VELMORA_FAKE_REQUEST_LOG");
    if (folder.isEmpty())
        return;
    const qsizetype mark = target.indexOf('?');
    QByteArray line = fake + ' ' + method + ' ' + (mark < 0 ? target : target.left(mark));
    if (mark >= 0) {
        QList<QByteArray> pairs;
        for (const QByteArray &pair : target.mid(mark + 1).split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = eq < 0 ? pair : pair.left(eq);
            const bool changesEachRun = key == "sign" || key == "timestamp" || key == "nonce";
            pairs.append(changesEachRun ? key + "=*" : pair);
        }
        line += " ?" + pairs.join('&');
    }
    for (const auto &[name, value] : headers) {
        QByteArray shown = value;
        if (name.compare("Host", Qt::CaseInsensitive) == 0 && shown.lastIndexOf(':') > 0)
            shown = shown.left(shown.lastIndexOf(':'));
        line += " | " + name + ": " + shown;
    }
    QByteArray flatBody = body;
    flatBody.replace('\n', "\\n").replace('\r', "\\r");
    line += " || " + flatBody;
    const QStringList arguments = QCoreApplication::arguments();
    const QString run = arguments.size() > 1 && !arguments.at(1).startsWith(u'-') ? arguments.at(1) : QStringLiteral("run");
    const QByteArray place = fakeRequestLogPlace() ? fakeRequestLogPlace()() : QByteArray("-");
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(run + QStringLiteral(".log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(place + ' ' + line + '\n');
}

void logFakeRequest(const QByteArray &fake, const QByteArray &head, const QByteArray &body)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_FAKE_REQUEST_LOG"))
        return;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QList<std::pair<QByteArray, QByteArray>> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray header = lines.at(i).trimmed();
        const qsizetype colon = header.indexOf(':');
        if (colon > 0)
            headers.append({header.left(colon).trimmed(), header.mid(colon + 1).trimmed()});
    }
    logFakeRequest(fake, requestLine.value(0), requestLine.value(1), headers, body);
}

} // namespace vhtest
