#pragma once
// The contract between the shell and every module library.
//
// A module library exports exactly one function, EksekusiModul, with C linkage so that
// the shell finds it by that name. The shell calls it once per load with the eight
// session arguments and unloads the library when it returns:
//
//   1 owner             QWidget*     the shell's main window (owner of a data module)
//   2 database name     const char*  server prefix joined to the branch database path
//   3 database user     const char*
//   4 database password const char*
//   5 user id           const char*
//   6 office code       const char*
//   7 extra             const char*  always empty from the shell
//   8 system date       double       days since 30 December 1899, time as the fraction
//
// Texts are UTF-8, never null, owned by the caller and unchanged for the whole call; a
// module copies what it keeps. The result is always 0 and the shell ignores it.
//
// No exception may cross the C entry point. A module catches whatever escapes its run
// and hands the message to the shell through reportModuleError(); the shell clears the
// channel before the call and takes the message after it. The channel lives in the
// shared core library, which the shell and every module load once per process.
#include <cstdint>
#include <optional>

#include <QString>

class QWidget;

extern "C" {
using EksekusiModulFunc = std::int32_t (*)(QWidget* owner, const char* databaseName,
                                           const char* databaseUser, const char* databasePassword,
                                           const char* userId, const char* officeCode,
                                           const char* extra, double systemDate);
}

// Exports a symbol from a module library that is built with hidden visibility.
#define WIVSAR_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace core {

inline constexpr const char* kModuleEntryName = "EksekusiModul";

// Module side: the message of an error that escaped the module's run.
void reportModuleError(const QString& message);

// Shell side: forget any earlier message before a call.
void clearModuleError();

// Shell side: the message reported during the call, if any; clears the channel.
std::optional<QString> takeModuleError();

} // namespace core
