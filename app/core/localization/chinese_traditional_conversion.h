#pragma once

#include <QtCore/QString>

// A simplified Chinese text in traditional characters for Taiwan or Hong Kong ("HK" exactly;
// every other region is Taiwan). A fixed text of the code is replaced whole by the region's phrase,
// with Taiwan's own wording; any other text is converted code point by code point, and characters
// the region's table does not hold stay as they are. Never fails.
QString translateGeneratedTraditionalChineseText(const QString &text, const QString &region);

// The region's character conversion alone, without the phrase table.
QString convertTraditionalChineseCharacters(const QString &text, const QString &region);

// The region's character table: how many entries, and the traditional form of one code point
// (0 when the table has no entry).
qsizetype traditionalChineseCharacterCount(const QString &region);
char32_t traditionalChineseCharacter(char32_t codePoint, const QString &region);
