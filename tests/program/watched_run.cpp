#include "watched_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
// The pidfd calls are made as system calls: glibc 2.36's <sys/pidfd.h>
// declares its wrappers without C linkage, so a C++ program that uses them
// links against names that no libc defines.
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "support/host_process.h"
#include "support/png_fixture.h"

namespace vellir::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The process id that the shell wrote into `file`, or 0 when none came in time.
int awaitProcessId(const fs::path& file)
{
    int pid = 0;
    pollFor([&] {
        std::ifstream in(file);
        std::string line;
        // The line is complete only with its line feed.
        if (std::getline(in, line) && !in.eof()) {
            pid = std::stoi(line);
        }
        return pid != 0;
    });
    return pid;
}

// `arguments` of a tool that starts the program, followed by the words that start it.
std::vector<std::string> thenTheProgram(std::vector<std::string> arguments)
{
    const std::vector<std::string> program = targetCommand(VELLIR_COMPOSE);
    arguments.insert(arguments.end(), program.begin(), program.end());
    return arguments;
}

// Runs `script` in the shell with `parameters` as $0, $1 and on; where
// `devices` asks for none, in a mount namespace of its own whose /dev is
// emptied first. unshare execs the shell, so the shell's process is its own.
ProcessResult runShell(Devices devices, const std::string& script, const std::vector<std::string>& parameters,
                       const ProcessOptions& options, const std::function<void()>& started = {})
{
    std::vector<std::string> words {"-c", script};
    if (devices == Devices::none) {
        words = {"--mount", "--propagation", "private", "/bin/sh", "-c", "mount -t tmpfs tmpfs /dev && " + script};
    }
    words.insert(words.end(), parameters.begin(), parameters.end());
    return runHostProcess(devices == Devices::none ? "/usr/bin/unshare" : "/bin/sh", words, options, started);
}

}  // namespace

std::string whyNoRunWithoutDevices()
{
    const ProcessResult probe = runShell(Devices::none, "test ! -e /dev/null", {}, {});
    if (probe.status == 0) {
        return "";
    }
    return "no private mount namespace with an empty /dev can be made here (status " + std::to_string(probe.status)
        + "): " + probe.err;
}

bool pollFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Bytes noisyPng(std::uint32_t width, std::uint32_t height)
{
    PngImage picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = pngRgb;
    std::mt19937 generator(width * 7919 + height);
    picture.samples.resize(std::size_t {width} * height * 3);
    for (std::uint16_t& sample : picture.samples) {
        sample = static_cast<std::uint16_t>(generator() % 256);
    }
    return encodePng(picture);
}

ProcessResult runOn(const ScratchDir& dir, const Bytes& input)
{
    writeFileBytes(dir / "blinded.png", input);
    return runProcess(VELLIR_COMPOSE, {}, {dir.path(), {}});
}

Bytes outputIn(const ScratchDir& dir)
{
    if (!fs::exists(dir / "blah.png")) {
        ADD_FAILURE() << "blah.png was not written";
        return {};
    }
    return readFileBytes(dir / "blah.png");
}

Bytes plainOutput(const Bytes& input)
{
    const ScratchDir dir;
    const ProcessResult result = runOn(dir, input);
    EXPECT_EQ(result.status, 0) << result.out;
    return outputIn(dir);
}

ProcessResult runWithFileSizeLimit(const ScratchDir& dir, std::size_t limit)
{
    return runHostProcess("/usr/bin/prlimit", thenTheProgram({"--fsize=" + std::to_string(limit)}), {dir.path(), {}});
}

ProcessResult runScript(const ScratchDir& dir, const std::string& script, Devices devices)
{
    return runShell(devices, script, thenTheProgram({"sh"}), {dir.path(), {}});
}

bool RunningProgram::send(int signal) const
{
    return ::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0) == 0;
}

bool RunningProgram::holdsOpen(const fs::path& path) const
{
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(path, error);
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

fs::path RunningProgram::openFile(int descriptor) const
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(descriptor), error);
}

std::string RunningProgram::procFile(const char* name) const
{
    // Read with read(2), not a file stream: a process that ends between the
    // open and the read makes the read fail (ESRCH), which libstdc++'s stream
    // throws as an exception whatever its mask. Here it is an empty answer.
    const std::string path = "/proc/" + std::to_string(pid_) + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    std::array<char, 1024> buffer {};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return got < 0 ? std::string() : text;
}

std::optional<std::chrono::nanoseconds> RunningProgram::runTime() const
{
    std::istringstream in(procFile("schedstat"));
    long long nanoseconds = 0;
    if (!(in >> nanoseconds)) {
        return std::nullopt;
    }
    return std::chrono::nanoseconds(nanoseconds);
}

bool RunningProgram::asleep() const
{
    const std::string stat = procFile("stat");
    // The state follows the command's name, which stands in parentheses and may hold any character.
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'S';
}

ProcessResult runWatched(const ScratchDir& dir, const std::string& redirections, const Watcher& watch, Devices devices,
                         const std::string& launcher)
{
    const ScratchDir own;
    const fs::path processIdFile = own / "pid";
    const auto watchProgram = [&] {
        if (!watch) {
            return;
        }
        const int pid = awaitProcessId(processIdFile);
        ASSERT_GT(pid, 0) << "the shell did not start the program";
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        ASSERT_GE(pidfd, 0) << "the program has gone already";
        watch(RunningProgram(pid, pidfd));
        ::close(pidfd);
    };
    // The shell's process becomes the program's (or its emulator's, which
    // takes the program's signals), so its number is the program's.
    const std::string script = "echo $$ > \"$0\" && exec " + launcher + " \"$@\" " + redirections;
    // The watcher starts once the shell's process exists: under qemu-user, a
    // process forked while another of its threads runs may hang before it execs.
    // A jthread is joined also when reading the output throws after it started.
    std::jthread watcher;
    const ProcessResult result = runShell(devices, script, thenTheProgram({processIdFile.string()}), {dir.path(), {}},
                                          [&] { watcher = std::jthread(watchProgram); });
    watcher.join();
    return result;
}

}  // namespace vellir::testing
