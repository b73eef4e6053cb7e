// The search path that puts a folder first for a child's libraries, over the
// values the variable it extends can have in this process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/by_label.h"
#include "support/shared_library.h"

namespace {

using vellir::testing::librarySearchPathFirst;

constexpr const char* variable = "LD_LIBRARY_PATH";

// Gives LD_LIBRARY_PATH a value, or none, for the test's time.
class InheritedSearchPath {
public:
    explicit InheritedSearchPath(const char* value)
    {
        if (const char* const before = std::getenv(variable)) {
            before_ = before;
        }
        set(value);
    }
    ~InheritedSearchPath() { set(before_ ? before_->c_str() : nullptr); }
    InheritedSearchPath(const InheritedSearchPath&) = delete;
    InheritedSearchPath& operator=(const InheritedSearchPath&) = delete;

private:
    static void set(const char* value)
    {
        if (value != nullptr) {
            ::setenv(variable, value, 1);
        } else {
            ::unsetenv(variable);
        }
    }

    std::optional<std::string> before_;
};

struct SearchPathCase {
    const char* label;
    const char* inherited;  // null: not set
    const char* expected;
};

void PrintTo(const SearchPathCase& c, std::ostream* os)
{
    *os << c.label;
}

// An empty element of the path is the working directory, which the child
// must not search unasked.
const SearchPathCase cases[] = {
    {"unset", nullptr, "/stand-ins"},
    {"empty", "", "/stand-ins"},
    {"oneFolder", "/tree/lib", "/stand-ins:/tree/lib"},
    {"twoFolders", "/tree/lib:/tree/usr/lib", "/stand-ins:/tree/lib:/tree/usr/lib"},
};

class LibrarySearchPath : public ::testing::TestWithParam<SearchPathCase> { };

TEST_P(LibrarySearchPath, PutsTheFolderBeforeWhatIsInherited)
{
    const InheritedSearchPath inherited(GetParam().inherited);
    const auto [name, value] = librarySearchPathFirst("/stand-ins");
    EXPECT_EQ(name, variable);
    EXPECT_EQ(value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Inherited, LibrarySearchPath, ::testing::ValuesIn(cases), vellir::testing::ByLabel());

}  // namespace
