#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

class QVBoxLayout;

// What the cloud-music tabs share: the vertical list inside the content column, section
// headers and plain labels.
namespace NetEaseTabSupport {

// A transparent vertical scroll area whose content column has the given side margins.
QScrollArea *makeScroll(QWidget *parent, QWidget **content, QVBoxLayout **column, int sideMargin, int top, int bottom);
// The look of a tab's list: transparent, with a thin dark scroll bar.
QString scrollStyle();
QLabel *label(const QString &text, int pixels, QFont::Weight weight, const QColor &colour, QWidget *parent);
// A section header: the text through the hard-coded translation, white 20 medium, one line.
QWidget *sectionHeader(const QString &text, QWidget *parent, bool moreArrow = false);

} // namespace NetEaseTabSupport
