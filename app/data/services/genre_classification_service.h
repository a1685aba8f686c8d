#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The genre table of the app's asset data: genre names with their member genres and keywords.
class GenreClassificationService
{
public:
    static GenreClassificationService &instance();
    explicit GenreClassificationService(QString assetPath = QStringLiteral(":/assets/data/genreData.json"));

    // Loads the table once; a missing or malformed asset leaves an empty table. Never fails.
    QCoro::Task<> initialize();
    const std::optional<QHash<QString, QStringList>> &genreTable() const { return _genreTable; }

private:
    QString m_assetPath;
    std::optional<QHash<QString, QStringList>> _genreTable;
};
