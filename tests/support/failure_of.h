#pragma once

#include <functional>
#include <string>

#include "main/failure.h"

namespace vellir::testing {

// What `failure` prints as its report, the line feed included.
std::string printedReport(const Failure& failure);

// Runs `action` and tells what it raised as "Kind: report": the failure's own
// kind, without its namespace, and its report text without the line feed
// (an Exception's message, byte for byte); "no error" when nothing was raised.
// `inspect`, when given, is handed the raised failure before it is told.
std::string failureOf(const std::function<void()>& action,
                      const std::function<void(const Failure&)>& inspect = nullptr);

}  // namespace vellir::testing
