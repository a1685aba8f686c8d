#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// Asks for the name of a new room profile in a themed dialog: one field pre-filled with initial,
// at most 40 characters with a counter. Save and Enter give the trimmed name when it is not
// blank (a blank name keeps the dialog open); Cancel and Esc give none.
QCoro::Task<std::optional<QString>> promptRoomProfileName(QWidget *context, QString initial);
