/*
 * Matches the running test's suite and name against the patterns in allowedSkips; the first match
 * supplies the cause. An empty cause stands for no match, so an entry needs a non-empty one to
 * permit a skip.
 */
#include "support/skip.h"

#include <string_view>

#include "support/allowed_skips.h"

namespace vellir::testing {

namespace {

// Whether `name` is `pattern`, in which * stands for any text.
bool matches(std::string_view pattern, std::string_view name)
{
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) {
        return pattern == name;
    }
    if (name.substr(0, star) != pattern.substr(0, star)) {
        return false;
    }
    const std::string_view rest = pattern.substr(star + 1);
    // Tries every length for the star's text: "A.*x" takes "A.bx" when from reaches 3. The end of
    // the name counts too, since the empty rest of "A.*" equals only the empty tail.
    for (std::size_t from = star; from <= name.size(); ++from) {
        if (matches(rest, name.substr(from))) {
            return true;
        }
    }
    return false;
}

// The running test as CTest names it.
std::string currentTestName()
{
    // GoogleTest gives null here outside a running test, so callers must be inside one.
    const ::testing::TestInfo* const test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

}  // namespace

std::string listedSkipCause()
{
    const std::string name = currentTestName();
    for (const AllowedSkip& skip : allowedSkips) {
        if (matches(skip.test, name)) {
            return std::string(skip.why);
        }
    }
    return "";
}

std::string skipReason(std::string why)
{
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) {
        why.pop_back();
    }
    return why;
}

std::string unlistedSkip(const std::string& why)
{
    const std::string build
        = buildName.empty() ? "a build without a name" : "the build '" + std::string(buildName) + "'";
    return currentTestName() + " would skip (" + why + "), but tests/skips.txt allows " + build
        + " no skip of it: list the skip there with its cause, or mend what made the test skip";
}

}  // namespace vellir::testing
