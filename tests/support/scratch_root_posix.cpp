#include "support/scratch_root.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vellir::testing {

namespace fs = std::filesystem;

namespace {

// A shell, started apart from the test process in a session of its own, so
// that a harness that kills the test and its children leaves it be. It reads
// a pipe whose writing end only the test process holds: the read ends when
// that process has ended, whatever ended it, and the shell removes the folder.
void removeOnceEnded(const fs::path& folder)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the scratch folder's remover");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            ::dup2(ends[0], STDIN_FILENO);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execl("/bin/sh", "sh", "-c", "cat >/dev/null; rm -rf -- \"$1\"", "sh", folder.c_str(),
                    static_cast<char*>(nullptr));
        }
        ::_exit(0);
    }
    // The writing end, ends[1], stays open and unwritten until the process ends.
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        throw std::runtime_error("no process to remove the scratch folder");
    }
}

fs::path makeRoot()
{
    std::string name = (fs::temp_directory_path() / "vellir-test-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("no scratch folder could be made in " + fs::temp_directory_path().string());
    }
    removeOnceEnded(name);
    return name;
}

}  // namespace

const fs::path& scratchRoot()
{
    static const fs::path root = makeRoot();
    return root;
}

}  // namespace vellir::testing
