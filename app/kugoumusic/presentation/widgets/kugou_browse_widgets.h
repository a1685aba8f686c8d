#pragma once

#include "kit/widgets/common/state_view.h"

#include <QtCore/QString>

// The look of an empty section: the full-width dark box with its message (in the active
// language) in grey.
StateViewLook kugouStateLook();
// The look of a page body's message: centred grey text, with the gold-ringed retry under an
// error's.
StateViewLook kugouDetailStateLook();

// The subtitle of an album card and row: singer and year, blanks left out, joined by the
// separator, or "专辑" when both are blank.
QString kugouAlbumSubtitle(const QString &singerName, const QString &publishYear, const QString &separator);
