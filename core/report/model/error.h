#pragma once
#include "core/error.h"

namespace report {

// A report that cannot be built, a file that cannot be read or written.
class ReportError : public core::Error {
    using core::Error::Error;
};

} // namespace report
