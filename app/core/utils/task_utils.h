#pragma once

#include "core/services/diagnostic_log_service.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

// Starts a coroutine that nobody awaits. If it fails, the error is written to the diagnostic
// log as an uncaught error instead of vanishing with the task.
template<typename T>
void runDetached(QCoro::Task<T> task, QString what)
{
    [](QCoro::Task<T> running, QString label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            DiagnosticLogService::instance().reportUncaughtError(label, std::current_exception());
        }
    }(std::move(task), std::move(what));
}
