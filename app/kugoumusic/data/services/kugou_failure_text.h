#pragma once

#include <QtCore/QString>

#include <exception>

// The text of a failed load or action as the Kugou pages show it: an expired login and an HTTP
// failure give their message, anything else its error text.
QString kugouFailureText(std::exception_ptr error);
