/*
 * Keeps one process-wide pending module error: a module reports it, the shell clears it before a
 * call and takes it afterwards.
 */
#include "module_api.h"

namespace core {
namespace {

std::optional<QString>& pendingError() {
    static std::optional<QString> message;
    return message;
}

} // namespace

void reportModuleError(const QString& message) {
    pendingError() = message;
}

void clearModuleError() {
    pendingError().reset();
}

std::optional<QString> takeModuleError() {
    std::optional<QString> message = std::move(pendingError());
    pendingError().reset();
    return message;
}

} // namespace core
