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

template <typename Kind>
bool is(const Failure& failure)
{
    return dynamic_cast<const Kind*>(&failure) != nullptr;
}

struct KindCase {
    const char* label;
    std::function<void(const ScratchDir&)> provoke;
    bool (*isOwnKind)(const Failure&);
    bool isFileError;
    std::string message;
};

TEST(StreamErrorKinds, EachIsAStreamErrorAndAnException)
{
    const std::array<KindCase, 4> cases {{
        {"ReadError",
         [](const ScratchDir&) {
             File file;
             std::array<std::uint8_t, 1> byte {};
             file.readFully(byte.data(), 1);
         },
         is<ReadError>, false, "not enough data in stream"},
        {"WriteError",
         [](const ScratchDir&) {
             File file;
             file.writeFully("x", 1);
         },
         is<WriteError>, false, "unable to write to stream"},
        {"OpenError", [](const ScratchDir& dir) { File file((dir / "absent").string(), readAccess); },
         is<OpenError>, true, "file '%/absent' not found"},
        {"CreateError", [](const ScratchDir& dir) { File().create((dir / "absent" / "x").string()); },
         is<CreateError>, true, "unable to create file '%/absent/x'"},
    }};
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchDir dir;
        std::string message = c.message;
        if (const auto at = message.find('%'); at != std::string::npos) {
            message.replace(at, 1, dir.path().string());
        }
        const std::string raised = failureOf([&] { c.provoke(dir); },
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
        EXPECT_EQ(raised, std::string(c.label) + ": " + message);
    }
}

}  // namespace
}  // namespace vellir::testing
