#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <optional>
#include <utility>

// The DAC's netRemote replies are small XML documents read with tag patterns, not a document
// parser: names case-insensitive, white space allowed inside tags. Every reader here makes one
// pass over a tag list, so a malformed reply costs time in proportion to its size.
//
// A typed value is what a value element decodes to: an integer (qint64) for u8, u16, u32, s16,
// s32 and e8; text for every other type (s8 included); a QVariantList when it holds two or more
// typed elements; a null QVariant where an integer type holds no integer.
namespace DacNetRemoteXml {

struct Notify {
    QString node;
    // Absent when the notification carries no value element.
    std::optional<QVariant> value;
};

struct ListItem {
    qint64 key = 0;
    // Lower-cased field names and their typed values, in order of appearance.
    QList<std::pair<QString, QVariant>> fields;
};

// "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" in one pass: "&amp;lt;" gives "&lt;".
QString decodeEntities(QStringView text);
// An attribute's value in a tag's attribute text: quoted to the next identical quote,
// unquoted to the next white space; entity-decoded. None when the name has no value.
std::optional<QString> readAttribute(QStringView attributes, QStringView name);

// The first status (or sessionId) element's text, trimmed: only from a tag without attributes
// whose text is not empty and holds no "<".
std::optional<QString> readSimpleElement(QStringView text, QStringView name);
// The per-node bodies of a multiple read: the fsapiResponse elements nested in an outer one
// when there are any, else every fsapiResponse element, else the whole reply.
QList<QStringView> splitResponses(QStringView text);
// The typed value of a body's first value element; none without one.
std::optional<QVariant> firstValue(QStringView body);
// The inner text of a value element decoded as a typed value.
QVariant decodeTypedValue(QStringView inner);
QList<Notify> readNotifies(QStringView text);
QList<ListItem> readListItems(QStringView text);
bool hasListEnd(QStringView text);

} // namespace DacNetRemoteXml
