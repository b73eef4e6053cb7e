// Each stream error, provoked by a real failure, is caught through every
// kind above it, and only the open and create failures are file errors.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "file_fixture.h"
#include "stream/file.h"
#include "stream/stream_errors.h"
#include "support/failure_of.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

// Tells whether the object behind the reference is of Kind or derives from it, so is<StreamError>
// holds for a ReadError too. The pointer form of dynamic_cast gives null on a mismatch, where the
// reference form would throw. Each instantiation is a plain function, so its address fits the
// isOwnKind field.
template <typename Kind>
bool is(const Failure& failure)
{
    return dynamic_cast<const Kind*>(&failure) != nullptr;
}

struct KindCase {
    const char* label;
    std::function<void(const std::string& name)> provoke;  // given `name` under a scratch directory
    bool (*isOwnKind)(const Failure&);
    bool isFileError;
    // Joined to a fresh scratch directory. "absent" names no file there, so opening fails;
    // "absent/x" lacks its parent directory, so creating fails. The read and write rows ignore the
    // path and leave this empty.
    const char* name;
    std::string message;  // '%' stands for the whole name
};

TEST(StreamErrorKinds, EachIsAStreamErrorAndAnException)
{
    const std::array<KindCase, 4> cases {{
        {"ReadError",
         [](const std::string&) {
             // This File is never opened, so the one byte asked for cannot arrive.
             File file;
             std::array<std::uint8_t, 1> byte {};
             file.readFully(byte.data(), 1);
         },
         is<ReadError>, false, "", "not enough data in stream"},
        {"WriteError",
         [](const std::string&) {
             File file;
             file.writeFully("x", 1);
         },
         is<WriteError>, false, "", "unable to write to stream"},
        {"OpenError", [](const std::string& name) { File file(name, readAccess); }, is<OpenError>, true, "absent",
         "file '%' not found"},
        {"CreateError", [](const std::string& name) { File().create(name); }, is<CreateError>, true, "absent/x",
         "unable to create file '%'"},
    }};
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchDir dir;
        const std::string name = (dir / c.name).string();
        std::string message = c.message;
        // The transfer messages hold no '%' and stay as they are; the file messages get the full
        // path, which differs from one scratch directory to the next.
        if (const auto at = message.find('%'); at != std::string::npos) {
            message.replace(at, 1, name);
        }
        // The checks in the second lambda run only when something is raised. If nothing is,
        // failureOf gives "no error" and the comparison after it fails, so a missing failure
        // cannot pass unnoticed.
        const std::string raised = failureOf([&] { c.provoke(name); },
                                             [&](const Failure& failure) {
                                                 EXPECT_TRUE(c.isOwnKind(failure));
                                                 EXPECT_TRUE(is<Exception>(failure));
                                                 EXPECT_TRUE(is<Error>(failure));
                                                 EXPECT_TRUE(is<StreamError>(failure));
                                                 EXPECT_EQ(is<StreamFileError>(failure), c.isFileError);
                                                 // No kind is mistaken for a sibling.
                                                 EXPECT_EQ(is<ReadError>(failure) + is<WriteError>(failure)
                                                               + is<OpenError>(failure) + is<CreateError>(failure),
                                                           1);
                                             });
        // The label doubles as the expected kind name, so it must match the class name without its
        // namespace.
        EXPECT_EQ(raised, std::string(c.label) + ": " + message);
    }
}

}  // namespace
}  // namespace vellir::testing
