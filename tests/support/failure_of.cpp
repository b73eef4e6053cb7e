/*
 * Turns a raised Failure into one line that a test can compare, such as "ReadError: not enough
 * data in stream". failureOf runs the action, shows the caught object to the inspector, then joins
 * its kind and its report. An Exception supplies its message directly; other failures are printed
 * while stdout is captured.
 */
#include "support/failure_of.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace vellir::testing {

namespace {

// __cxa_demangle allocates its result with malloc, so it must be released with free, not delete.
struct FreeName {
    void operator()(char* name) const { std::free(name); }
};

std::string kindOf(const Failure& failure)
{
    const char* const mangled = typeid(failure).name();
    int status = 0;
    const std::unique_ptr<char, FreeName> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
    std::string_view kind = status == 0 ? demangled.get() : mangled;
    if (const auto scope = kind.rfind("::"); scope != std::string_view::npos) {
        kind.remove_prefix(scope + 2);
    }
    // Copies the text, because the view may point into the buffer that `demangled` frees on
    // return.
    return std::string(kind);
}

std::string reportOf(const Failure& failure)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&failure)) {
        return std::string(exception->message());
    }
    std::string printed = printedReport(failure);
    if (!printed.empty() && printed.back() == '\n') {
        printed.pop_back();
    }
    return printed;
}

}  // namespace

std::string printedReport(const Failure& failure)
{
    ::testing::internal::CaptureStdout();
    failure.print();
    return ::testing::internal::GetCapturedStdout();
}

std::string failureOf(const std::function<void()>& action, const std::function<void(const Failure&)>& inspect)
{
    try {
        action();
    } catch (const Failure& failure) {
        if (inspect) {
            inspect(failure);
        }
        return kindOf(failure) + ": " + reportOf(failure);
    }
    return "no error";
}

}  // namespace vellir::testing
