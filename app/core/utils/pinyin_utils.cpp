#include "core/utils/pinyin_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

struct Converter {
    QMutex mutex;
    std::unique_ptr<icu::Transliterator> transliterator;
    bool tried = false;
    QHash<QString, QString> cache;
    int conversions = 0;
};

Converter &converter()
{
    static Converter c;
    return c;
}

// Han-Latin then the accents stripped, so "zhōu" reads "zhou".
icu::Transliterator *transliteratorLocked(Converter &c)
{
    if (!c.tried) {
        c.tried = true;
        UErrorCode status = U_ZERO_ERROR;
        c.transliterator.reset(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII; Lower"), UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            qWarning().noquote() << QStringLiteral("拼音转换失败: ") + QString::fromLatin1(u_errorName(status));
            c.transliterator.reset();
        }
    }
    return c.transliterator.get();
}

} // namespace

QString PinyinUtils::toPinyin(const QString &text)
{
    if (text.isEmpty())
        return QString();
    Converter &c = converter();
    QMutexLocker lock(&c.mutex);
    const auto hit = c.cache.constFind(text);
    if (hit != c.cache.constEnd())
        return *hit;
    QString out;
    if (icu::Transliterator *t = transliteratorLocked(c)) {
        icu::UnicodeString value(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
        t->transliterate(value);
        out = QString(reinterpret_cast<const QChar *>(value.getBuffer()), value.length()).trimmed();
    }
    ++c.conversions;
    c.cache.insert(text, out);
    return out;
}

QString PinyinUtils::firstWordOf(QChar character)
{
    const QString pinyin = toPinyin(QString(character));
    const qsizetype space = pinyin.indexOf(QLatin1Char(' '));
    return space < 0 ? pinyin : pinyin.left(space);
}

int PinyinUtils::conversions()
{
    Converter &c = converter();
    QMutexLocker lock(&c.mutex);
    return c.conversions;
}

void PinyinUtils::clearCache()
{
    Converter &c = converter();
    QMutexLocker lock(&c.mutex);
    c.cache.clear();
    c.conversions = 0;
}
