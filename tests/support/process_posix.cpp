/*
 * Starts a command by fork and exec, drains its two output pipes and then reaps it for status and
 * peak memory. A host program runs as it is; one of the build's own goes behind the words of the
 * target runner, with its environment turned into runner options where the runner takes them. Both
 * ways end in one function that sees the child through, so a call returns only after the child has
 * ended.
 */
#include "support/host_process.h"

#include "support/target_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace vellir::testing {

namespace {

// Reads both pipes as poll reports them, since draining one to its end first could leave the child
// blocked on the other once that is full. Closes both descriptors at their end.
void readAll(int outFd, int errFd, std::string& out, std::string& err)
{
    std::array<pollfd, 2> fds {{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks {&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Tests for any event, as a pipe whose writers are gone may report a hangup without
            // POLLIN.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer;
            const ssize_t count = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (count <= 0) {
                ::close(fds[i].fd);
                // poll ignores a negative descriptor, so a finished pipe drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(count));
            }
        }
    }
}

// Starts the command `words` as `options` say.
ProcessResult run(std::vector<std::string> words, const ProcessOptions& options,
                  const std::function<void()>& started = {})
{
    std::array<int, 2> outPipe {};
    std::array<int, 2> errPipe {};
    // The pipe ends close themselves at exec; the copies made by dup2 lack the flag, so the new
    // program keeps only its standard streams.
    if (::pipe2(outPipe.data(), O_CLOEXEC) != 0 || ::pipe2(errPipe.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (options.outputReaderGone) {
        // The reading end is closed before the child exists, so its first write
        // meets a pipe without readers; what is left to collect is nothing.
        ::close(outPipe[0]);
        outPipe[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }

    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        // A failed chdir gives status 127, as a failed exec does. _exit leaves the parent's
        // buffered output and exit handlers, copied by fork, alone.
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        for (const auto& [name, value] : options.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (started) {
        started();
    }
    ProcessResult result;
    // Must precede wait4, because a child blocked on a full pipe would never exit. It finds the
    // end only because the parent has closed its own writing ends.
    readAll(outPipe[0], errPipe[0], result.out, result.err);
    int waitStatus = 0;
    rusage usage {};
    ::wait4(pid, &waitStatus, 0, &usage);
    result.peakMemoryKiB = usage.ru_maxrss;
    if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signal = WTERMSIG(waitStatus);
    }
    return result;
}

}  // namespace

ProcessResult runHostProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const ProcessOptions& options, const std::function<void()>& started)
{
    std::vector<std::string> words {program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return run(words, options, started);
}

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options)
{
    std::vector<std::string> words(targetRunner.begin(), targetRunner.end());
    // A runner that sets the program's environment itself takes the variables
    // as its options; the runner's own environment is then the inherited one.
    ProcessOptions childOptions = options;
    // With the variable A set to 1, the option and then "A=1" are added, ahead of the program's
    // path.
    if (!targetEnvironmentOption.empty()) {
        for (const auto& [name, value] : options.environment) {
            words.insert(words.end(), {std::string(targetEnvironmentOption), name + "=" + value});
        }
        childOptions.environment.clear();
    }
    words.push_back(program.string());
    words.insert(words.end(), arguments.begin(), arguments.end());
    return run(words, childOptions);
}

std::vector<std::string> targetCommand(const std::filesystem::path& program)
{
    std::vector<std::string> words(targetRunner.begin(), targetRunner.end());
    words.push_back(program.string());
    return words;
}

}  // namespace vellir::testing
