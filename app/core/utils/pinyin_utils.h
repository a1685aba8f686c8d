#pragma once

#include <QtCore/QString>

// Latin spellings of Chinese text through ICU's Han-Latin transliterator.
// Answers are cached per text, so an index built twice over the same names converts each once.
class PinyinUtils {
public:
    // The pinyin of the text without tone marks, lower case ("周杰" gives "zhou jie"); empty when
    // the converter is unavailable or gives nothing.
    static QString toPinyin(const QString &text);
    // The first word of the pinyin of one character ("周" gives "zhou").
    static QString firstWordOf(QChar character);
    // How many conversions ran (cache misses), for the checks that the cache holds.
    static int conversions();
    static void clearCache();
};
