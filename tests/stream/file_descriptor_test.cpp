// What the system sees of a File's descriptor: the permission bits of a
// created file, and that no descriptor leaks into programs the process runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "file_fixture.h"
#include "stream/file.h"
#include "support/scratch_dir.h"

namespace vellir::testing {
namespace {

namespace fs = std::filesystem;

// Sets the process's umask for one scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) { }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

struct UmaskCase {
    mode_t mask;
    mode_t bits;  // read and write for everyone, less the mask
};

std::ostream& operator<<(std::ostream& out, const UmaskCase& c)
{
    return out << "umask " << std::oct << c.mask << std::dec;
}

class CreatedPermissions : public ::testing::TestWithParam<UmaskCase> { };

TEST_P(CreatedPermissions, AreReadWriteForAllLessTheUmask)
{
    const ScratchDir dir;
    const UmaskScope scope(GetParam().mask);
    for (const std::uint32_t mode : {std::uint32_t {writeAccess}, std::uint32_t {readAccess | writeAccess}}) {
        SCOPED_TRACE(mode);
        const fs::path path = dir / ("created-" + std::to_string(mode));
        File file;
        file.create(path.string(), mode);
        struct stat status { };
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, GetParam().bits);
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, CreatedPermissions,
                         ::testing::Values(UmaskCase {0, 0666}, UmaskCase {022, 0644}, UmaskCase {027, 0640},
                                           UmaskCase {077, 0600}, UmaskCase {0111, 0666}));

// Every way of attaching a file gives a descriptor that closes on exec.
TEST(FileDescriptor, ClosesOnExec)
{
    const ScratchDir dir;
    const std::string path = (dir / "data.bin").string();
    writeFileBytes(path, Bytes {'x'});
    struct Way {
        const char* label;
        void (*attach)(File&, const std::string&);
    };
    const Way ways[] = {
        {"open for reading", [](File& f, const std::string& n) { f.open(n, readAccess); }},
        {"open for writing", [](File& f, const std::string& n) { f.open(n, writeAccess); }},
        {"open for both", [](File& f, const std::string& n) { f.open(n, readAccess | writeAccess); }},
        {"create", [](File& f, const std::string& n) { f.create(n); }},
        {"create for both", [](File& f, const std::string& n) { f.create(n, readAccess | writeAccess); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        File file;
        way.attach(file, path);
        const std::optional<int> descriptor = descriptorFor(path);
        ASSERT_TRUE(descriptor.has_value());
        const int flags = ::fcntl(*descriptor, F_GETFD);
        ASSERT_NE(flags, -1);
        EXPECT_NE(flags & FD_CLOEXEC, 0);
    }
}

}  // namespace
}  // namespace vellir::testing
