#include "core/utils/network_scan_path_utils.h"

#include <QtCore/QStringList>

QString normalizeNetworkPath(const QString &path)
{
    QString out = path.trimmed();
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (out.size() > 1 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

QString resolveNetworkScanPath(const QString &folderPath, const QString &browseRoot, const QString &scanPath,
                               const QString &serverAddress, const QString &serverType)
{
    const QString own = normalizeNetworkPath(scanPath);
    if (!own.isEmpty())
        return own;
    const QString path = normalizeNetworkPath(folderPath);
    if (path.isEmpty())
        return QString();
    if (path.startsWith(QLatin1String("/mnt/")))
        return path;
    const QString address = serverAddress.trimmed();
    if (serverType.trimmed().toUpper() != QLatin1String("NFS") || address.isEmpty())
        return path;
    const QString root = normalizeNetworkPath(browseRoot);
    const QStringList segments = root.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return path;
    const QString base = QStringLiteral("/mnt/nfs/") + address + QLatin1Char('#') + segments.last();
    if (path == root)
        return base;
    const QString prefix = root + QLatin1Char('/');
    if (path.startsWith(prefix))
        return base + QLatin1Char('/') + path.mid(prefix.size());
    if (path.startsWith(QLatin1Char('/')))
        return path;
    return base + QLatin1Char('/') + path;
}
