#pragma once

#include "providers/home_sections_provider.h"
#include "providers/home_shortcuts_provider.h"

#include <QtCore/QString>

class S;

// The labels of the home sections and shortcuts in the active language.
QString homeSectionLabel(const S &s, HomeSectionId id);
QString homeShortcutLabel(const S &s, HomeShortcutId id);
