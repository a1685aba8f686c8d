#include "data/services/dac_netremote_xml.h"

#include <QtCore/QHash>

#include <algorithm>

namespace DacNetRemoteXml {

namespace {

struct Tag {
    qsizetype start = 0;      // the '<'
    qsizetype end = 0;        // one past the '>'
    QStringView name;         // as written
    QStringView attributes;   // between the name and the '>' (a trailing '/' removed)
    bool closing = false;
    bool selfClosing = false;
};

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f' || u == u'\v';
}

// Every tag of the text, left to right: "<", blanks, an optional "/", blanks, a name, then
// anything but "<" up to ">". A "<" that starts no tag is text.
QList<Tag> tagsOf(QStringView text)
{
    QList<Tag> tags;
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        const qsizetype open = text.indexOf(u'<', at);
        if (open < 0)
            break;
        qsizetype p = open + 1;
        while (p < size && isBlank(text[p]))
            ++p;
        Tag tag;
        tag.start = open;
        if (p < size && text[p] == u'/') {
            tag.closing = true;
            ++p;
            while (p < size && isBlank(text[p]))
                ++p;
        }
        const qsizetype nameStart = p;
        while (p < size && isNameChar(text[p]))
            ++p;
        if (p == nameStart) {
            at = open + 1;
            continue;
        }
        tag.name = text.mid(nameStart, p - nameStart);
        qsizetype q = p;
        while (q < size && text[q] != u'>' && text[q] != u'<')
            ++q;
        if (q >= size || text[q] == u'<') {
            at = q;
            continue;
        }
        QStringView attributes = text.mid(p, q - p);
        if (!attributes.isEmpty() && !isBlank(attributes.front()) && attributes.front() != u'/') {
            // "<valuex>" is not a value tag: the name ran on into other characters.
            at = q + 1;
            continue;
        }
        if (attributes.trimmed().endsWith(u'/')) {
            tag.selfClosing = true;
            attributes = attributes.trimmed();
            attributes.chop(1);
        }
        tag.attributes = attributes;
        tag.end = q + 1;
        tags.append(tag);
        at = q + 1;
    }
    return tags;
}

bool named(const Tag &tag, QStringView name) { return tag.name.compare(name, Qt::CaseInsensitive) == 0; }

// For each tag, the index of the next closing tag of the same name (case-insensitive), or -1.
QList<qsizetype> nextClosing(const QList<Tag> &tags)
{
    QList<qsizetype> next(tags.size(), -1);
    QHash<QString, qsizetype> seen;
    for (qsizetype i = tags.size() - 1; i >= 0; --i) {
        const QString key = tags[i].name.toString().toLower();
        if (!tags[i].closing)
            next[i] = seen.value(key, -1);
        else
            seen.insert(key, i);
    }
    return next;
}

// The first element of the name from the tag list: opening and first closing after it.
struct Element {
    const Tag *open = nullptr;
    QStringView inner;
    qsizetype closeIndex = -1;
};

std::optional<Element> firstElement(QStringView text, const QList<Tag> &tags, QStringView name, qsizetype from = 0,
                                    qsizetype to = -1)
{
    if (to < 0)
        to = tags.size();
    for (qsizetype i = from; i < to; ++i) {
        if (tags[i].closing || !named(tags[i], name))
            continue;
        if (tags[i].selfClosing)
            return Element{&tags[i], QStringView(), i};
        for (qsizetype j = i + 1; j < to; ++j) {
            if (tags[j].closing && named(tags[j], name))
                return Element{&tags[i], text.mid(tags[i].end, tags[j].start - tags[i].end), j};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool isIntegerType(QStringView type)
{
    static const char16_t *const types[] = {u"u8", u"u16", u"u32", u"s16", u"s32", u"e8"};
    for (const char16_t *t : types) {
        if (type.compare(QStringView(t), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QVariant convert(QStringView type, QStringView content)
{
    const QString text = decodeEntities(content.trimmed());
    if (!isIntegerType(type))
        return text;
    bool ok = false;
    QStringView digits = QStringView(text);
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    qlonglong value = 0;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && digits.size() > 2)
        value = digits.mid(2).toLongLong(&ok, 16);
    else if (!digits.isEmpty() && digits.front().isDigit())
        value = digits.toLongLong(&ok, 10);
    if (!ok)
        return QVariant();
    return qint64(negative ? -value : value);
}

} // namespace

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static const std::pair<QStringView, QChar> entities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] == u'&') {
            bool replaced = false;
            for (const auto &[entity, character] : entities) {
                if (text.mid(at).startsWith(entity)) {
                    out.append(character);
                    at += entity.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        out.append(text[at]);
        ++at;
    }
    return out;
}

std::optional<QString> readAttribute(QStringView attributes, QStringView name)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype found = attributes.indexOf(name, from, Qt::CaseInsensitive);
        if (found < 0 || name.isEmpty())
            return std::nullopt;
        qsizetype p = found + name.size();
        while (p < attributes.size() && isBlank(attributes[p]))
            ++p;
        if (p >= attributes.size() || attributes[p] != u'=') {
            from = found + 1;
            continue;
        }
        ++p;
        while (p < attributes.size() && isBlank(attributes[p]))
            ++p;
        if (p >= attributes.size())
            return QString();
        const QChar quote = attributes[p];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype close = attributes.indexOf(quote, p + 1);
            if (close < 0)
                return std::nullopt;
            return decodeEntities(attributes.mid(p + 1, close - p - 1));
        }
        qsizetype end = p;
        while (end < attributes.size() && !isBlank(attributes[end]))
            ++end;
        return decodeEntities(attributes.mid(p, end - p));
    }
}

std::optional<QString> readSimpleElement(QStringView text, QStringView name)
{
    const QList<Tag> tags = tagsOf(text);
    for (qsizetype i = 0; i + 1 < tags.size(); ++i) {
        const Tag &open = tags[i];
        if (open.closing || open.selfClosing || !named(open, name) || !open.attributes.trimmed().isEmpty())
            continue;
        const Tag &close = tags[i + 1];
        if (!close.closing || !named(close, name))
            continue;
        const QStringView inner = text.mid(open.end, close.start - open.end);
        if (inner.isEmpty() || inner.contains(u'<'))
            continue;
        return inner.trimmed().toString();
    }
    return std::nullopt;
}

QList<QStringView> splitResponses(QStringView text)
{
    const QList<Tag> tags = tagsOf(text);
    struct Open {
        qsizetype end;
        int depth;
    };
    QList<Open> stack;
    QList<std::pair<int, QStringView>> recorded;
    bool any = false;
    for (const Tag &tag : tags) {
        if (!named(tag, u"fsapiResponse"))
            continue;
        any = true;
        if (tag.selfClosing)
            continue;
        if (!tag.closing) {
            stack.append({tag.end, int(stack.size()) + 1});
            continue;
        }
        if (stack.isEmpty())
            continue;
        const Open open = stack.takeLast();
        recorded.append({open.depth, text.mid(open.end, qMax<qsizetype>(0, tag.start - open.end))});
    }
    QList<QStringView> bodies;
    const bool nested = std::any_of(recorded.begin(), recorded.end(), [](const auto &r) { return r.first >= 2; });
    for (const auto &[depth, body] : recorded) {
        if (!nested || depth >= 2)
            bodies.append(body);
    }
    if (!any || recorded.isEmpty())
        bodies = {text};
    return bodies;
}

QVariant decodeTypedValue(QStringView inner)
{
    const QList<Tag> tags = tagsOf(inner);
    const QList<qsizetype> next = nextClosing(tags);
    QVariantList values;
    qsizetype i = 0;
    while (i < tags.size()) {
        const Tag &open = tags[i];
        if (open.closing || open.selfClosing || next[i] < 0) {
            ++i;
            continue;
        }
        const Tag &close = tags[next[i]];
        values.append(convert(open.name, inner.mid(open.end, close.start - open.end)));
        i = next[i] + 1;
    }
    if (values.isEmpty())
        return decodeEntities(inner.trimmed());
    if (values.size() == 1)
        return values.front();
    return values;
}

std::optional<QVariant> firstValue(QStringView body)
{
    const QList<Tag> tags = tagsOf(body);
    const std::optional<Element> value = firstElement(body, tags, u"value");
    if (!value)
        return std::nullopt;
    return decodeTypedValue(value->inner.trimmed());
}

QList<Notify> readNotifies(QStringView text)
{
    const QList<Tag> tags = tagsOf(text);
    QList<Notify> out;
    qsizetype i = 0;
    while (i < tags.size()) {
        if (tags[i].closing || !named(tags[i], u"notify")) {
            ++i;
            continue;
        }
        const std::optional<Element> element = firstElement(text, tags, u"notify", i);
        if (!element)
            break;
        i = element->closeIndex + 1;
        const QString node = readAttribute(element->open->attributes, u"node").value_or(QString()).trimmed();
        if (node.isEmpty())
            continue;
        out.append(Notify{node.toLower(), firstValue(element->inner)});
    }
    return out;
}

QList<ListItem> readListItems(QStringView text)
{
    const QList<Tag> tags = tagsOf(text);
    QList<ListItem> out;
    qsizetype i = 0;
    while (i < tags.size()) {
        if (tags[i].closing || !named(tags[i], u"item")) {
            ++i;
            continue;
        }
        const std::optional<Element> item = firstElement(text, tags, u"item", i);
        if (!item)
            break;
        const qsizetype itemOpen = i;
        i = item->closeIndex + 1;
        bool keyOk = false;
        const qlonglong key = readAttribute(item->open->attributes, u"key").value_or(QString()).trimmed().toLongLong(&keyOk);
        if (!keyOk)
            continue;
        ListItem entry{.key = key};
        qsizetype f = itemOpen + 1;
        while (f < item->closeIndex) {
            if (tags[f].closing || !named(tags[f], u"field")) {
                ++f;
                continue;
            }
            const std::optional<Element> field = firstElement(text, tags, u"field", f, item->closeIndex);
            if (!field)
                break;
            f = field->closeIndex + 1;
            const QString name = readAttribute(field->open->attributes, u"name").value_or(QString()).trimmed().toLower();
            if (name.isEmpty())
                continue;
            const QVariant value = decodeTypedValue(field->inner.trimmed());
            auto existing = std::find_if(entry.fields.begin(), entry.fields.end(), [&](const auto &p) { return p.first == name; });
            if (existing != entry.fields.end())
                existing->second = value;
            else
                entry.fields.append({name, value});
        }
        out.append(entry);
    }
    return out;
}

bool hasListEnd(QStringView text)
{
    const QList<Tag> tags = tagsOf(text);
    return std::any_of(tags.begin(), tags.end(), [](const Tag &tag) { return !tag.closing && named(tag, u"listend"); });
}

} // namespace DacNetRemoteXml
