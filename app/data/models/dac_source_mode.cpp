/*
 * Chooses the text for a source, passing over a label or id of blanks.
 */
#include "data/models/dac_source_mode.h"

QString DacSourceMode::displayLabel() const
{
    if (const QString l = label.trimmed(); !l.isEmpty())
        return l;
    if (const QString i = id.trimmed(); !i.isEmpty())
        return i;
    return QString::number(key);
}
