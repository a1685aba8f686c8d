/*
 * Reads a JSON object of string arrays from the asset path into a hash held by the shared
 * instance. The optional doubles as the loaded mark: readers see nullopt until initialize has run,
 * and a failed load is not tried again.
 */
#include "data/services/genre_classification_service.h"

#include "core/utils/json_utils.h"

#include <nlohmann/json.hpp>

#include <QFile>

GenreClassificationService &GenreClassificationService::instance()
{
    static GenreClassificationService service;
    return service;
}

GenreClassificationService::GenreClassificationService(QString assetPath)
    : m_assetPath(std::move(assetPath))
{
}

QCoro::Task<> GenreClassificationService::initialize()
{
    if (_genreTable)
        co_return;
    QHash<QString, QStringList> table;
    QFile file(m_assetPath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll();
        const auto json = parseJsonOrDiscarded(text);
        if (json.is_object()) {
            bool valid = true;
            for (auto it = json.begin(); it != json.end() && valid; ++it) {
                // A value that is not an array is skipped, while one non-string element empties
                // the whole table: {"a":1,"b":["x"]} keeps b, {"b":["x",2]} keeps nothing.
                if (!it->is_array())
                    continue;
                QStringList members;
                for (const auto &e : *it) {
                    if (!e.is_string()) {
                        valid = false;
                        break;
                    }
                    members.append(QString::fromStdString(e.get<std::string>()));
                }
                table.insert(QString::fromStdString(it.key()), members);
            }
            if (!valid)
                table.clear();
        }
    }
    _genreTable = table;
}
