/*
 * Recognises the internal shared storage by its path, ignoring backslashes, trailing slashes and
 * case, or failing that by its Chinese or English name.
 */
#include "core/utils/storage_display_name_utils.h"

bool StorageDisplayNameUtils::isInternalSharedStorage(const QString &name, const QString &path)
{
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p.toLower() == QLatin1String("/storage/emulated/0"))
        return true;
    const QString n = name.trimmed().toLower();
    return n == QStringLiteral("内部共享存储空间") || n == QLatin1String("internal shared storage");
}
