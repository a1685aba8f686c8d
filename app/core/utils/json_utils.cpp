#include "core/utils/json_utils.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

ordered_json variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantMap: {
        ordered_json out = ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = variantToJson(it.value());
        return out;
    }
    case QMetaType::QVariantHash: {
        ordered_json out = ordered_json::object();
        const QVariantHash map = value.toHash();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[it.key().toStdString()] = variantToJson(it.value());
        return out;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        ordered_json out = ordered_json::array();
        const QVariantList list = value.toList();
        for (const QVariant &element : list)
            out.push_back(variantToJson(element));
        return out;
    }
    default:
        return value.toString().toStdString();
    }
}

QVariant jsonToVariant(const ordered_json &value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
        return QVariant();
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case ordered_json::value_t::number_unsigned: {
        const auto n = value.get<quint64>();
        if (n <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(n));
        return QVariant::fromValue<quint64>(n);
    }
    case ordered_json::value_t::number_float:
        return value.get<double>();
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case ordered_json::value_t::array: {
        QVariantList out;
        for (const auto &element : value)
            out << jsonToVariant(element);
        return out;
    }
    case ordered_json::value_t::object: {
        QVariantMap out;
        for (auto it = value.begin(); it != value.end(); ++it)
            out.insert(QString::fromStdString(it.key()), jsonToVariant(it.value()));
        return out;
    }
    case ordered_json::value_t::binary:
        break;
    }
    return QVariant();
}

bool parseJson(const QString &text, ordered_json &out, QString *error)
{
    try {
        out = parseJsonText(text.toStdString());
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        out = nullptr;
        return false;
    }
}

ordered_json parseJsonText(std::string_view text)
{
    return ordered_json::parse(text);
}

ordered_json parseJsonText(const QByteArray &text)
{
    return parseJsonText(std::string_view(text.constData(), std::size_t(text.size())));
}

ordered_json parseJsonOrDiscarded(std::string_view text)
{
    return ordered_json::parse(text, nullptr, false);
}

ordered_json parseJsonOrDiscarded(const QByteArray &text)
{
    return parseJsonOrDiscarded(std::string_view(text.constData(), std::size_t(text.size())));
}
