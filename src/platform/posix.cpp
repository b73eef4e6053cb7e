#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/fault_lines.h"
#include "platform/platform.h"

namespace vellir::platform {

namespace {

int openFlags(FileAccess access)
{
    if (access.read && access.write) {
        return O_RDWR;
    }
    return access.write ? O_WRONLY : O_RDONLY;
}

int toDescriptor(FileHandle file)
{
    return static_cast<int>(file);
}

// A pipe, a FIFO or a slow file system may move fewer bytes than asked, and a
// signal may interrupt the call; neither is the end of the file nor a
// failure, so the call goes on from where it stopped. `step` moves up to its
// count from its offset and returns what read(2) or write(2) return.
template <typename Step>
std::uint32_t transferAll(std::uint32_t size, Step step)
{
    std::uint32_t done = 0;
    while (done < size) {
        const ssize_t count = step(done, size - done);
        if (count > 0) {
            done += static_cast<std::uint32_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

// A standard stream closed at the start and held by one end of a pipe (see
// holdWithPipe): that pipe, and whether the end it holds reads or writes.
struct HeldPipe {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
    bool reads = false;
};

std::array<HeldPipe, 3> heldPipes {};

// A link such as /proc/self/fd/0 reopens the pipe that holds a closed
// stream. Opened in the direction that the held end lacks, it would leave the
// run alone at both ends, a read waiting for its own writes or a write for
// its own reads, for ever; such a file is refused as one that cannot be
// opened. In the held end's direction it does what that end does: a read
// finds the end of the input, a write fails.
bool waitsOnItself(const struct stat& status, FileAccess access)
{
    if (!S_ISFIFO(status.st_mode)) {
        return false;
    }
    for (const HeldPipe& pipe : heldPipes) {
        if (pipe.held && pipe.device == status.st_dev && pipe.inode == status.st_ino
            && (pipe.reads ? access.write : access.read)) {
            return true;
        }
    }
    return false;
}

// Standard output or error, closed at the start and held by nothing, is
// never handed to a file of the run: a report on standard output, or the C
// library's last words on standard error, would be written into the file.
// Without a descriptor to move to, the file is not opened.
int awayFromStandardStreams(int fd)
{
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

}  // namespace

FileHandle openExistingFile(const char* name, FileAccess access)
{
    const int fd = awayFromStandardStreams(::open(name, openFlags(access) | O_CLOEXEC));
    if (fd < 0) {
        return noFile;
    }
    // A directory opens on POSIX but is no file to read; refuse it here, as
    // Windows does, rather than fail later as a short read.
    struct stat status { };
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || waitsOnItself(status, access)) {
        ::close(fd);
        return noFile;
    }
    return fd;
}

FileHandle createFile(const char* name, FileAccess access)
{
    const int fd = awayFromStandardStreams(::open(name, openFlags(access) | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd < 0) {
        return noFile;
    }
    // A file that fstat cannot describe is no held pipe; it has been emptied
    // already, and is written to as before.
    struct stat status { };
    if (::fstat(fd, &status) == 0 && waitsOnItself(status, access)) {
        ::close(fd);
        return noFile;
    }
    return fd;
}

std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size)
{
    auto* const bytes = static_cast<std::byte*>(buffer);
    return transferAll(size, [&](std::uint32_t offset, std::uint32_t count) {
        return ::read(toDescriptor(file), bytes + offset, count);
    });
}

std::uint32_t writeFile(FileHandle file, const void* buffer, std::uint32_t size)
{
    const auto* const bytes = static_cast<const std::byte*>(buffer);
    return transferAll(size, [&](std::uint32_t offset, std::uint32_t count) {
        return ::write(toDescriptor(file), bytes + offset, count);
    });
}

// Linux releases the descriptor even when close(2) fails, so a failed close
// is never tried again.
bool closeFile(FileHandle file)
{
    return ::close(toDescriptor(file)) == 0;
}

namespace {

// Where /dev/null cannot be opened (an empty /dev in a bare chroot or
// sandbox), one end of a pipe whose other end is closed holds the descriptor
// instead: a read of it finds the end of the input, a write fails. The pipe
// is recorded, so that no file of the run can reopen it the other way.
void holdWithPipe(int descriptor)
{
    std::array<int, 2> ends {-1, -1};
    if (::pipe(ends.data()) != 0) {
        return;
    }
    const int wanted = descriptor == STDIN_FILENO ? ends[0] : ends[1];
    if (wanted != descriptor) {
        ::dup2(wanted, descriptor);
    }
    for (const int end : ends) {
        if (end != descriptor) {
            ::close(end);
        }
    }
    struct stat status { };
    if (::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
        heldPipes.at(static_cast<std::size_t>(descriptor))
            = {true, status.st_dev, status.st_ino, descriptor == STDIN_FILENO};
    }
}

}  // namespace

void openStandardStreams()
{
    // Descriptors are handed out lowest first, so each one opened here takes
    // the number that was found closed.
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF
            && ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) == -1) {
            holdWithPipe(descriptor);
        }
    }
}

const std::string_view pngLibraryName = "libpng16.so.16";

// dlopen looks for a bare name in the working directory only where the
// user's own LD_LIBRARY_PATH says so.
bool leaveWorkingDirectoryOutOfLibrarySearch()
{
    return true;
}

LibraryHandle loadLibrary(const char* name)
{
    return ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(LibraryHandle library, const char* name)
{
    return ::dlsym(library, name);
}

namespace {

// The thread that makes the run's one report, 0 until one begins. Taken by
// one compare-and-swap, without a lock, so that a signal handler may take it;
// where the processor has no such instruction (armel), the kernel's helper
// for it stands in, which is as safe there.
std::atomic<pid_t> reporter {0};

}  // namespace

void claimReport()
{
    const pid_t self = ::gettid();
    pid_t first = 0;
    if (reporter.compare_exchange_strong(first, self) || first == self) {
        return;
    }
    // The reporting thread ends the whole process; a signal that wakes this
    // one only brings it back here.
    for (;;) {
        ::pause();
    }
}

namespace {

// Each report is one complete line, written by one write(2): inside a
// signal handler nothing may allocate or touch stdio.
constexpr FaultLines lines = faultLines("\n");

// A stack overflow is handled on a stack of its own.
alignas(16) std::array<std::byte, 256 * 1024> alternateStack;

// The main thread's stack, with room below it for the guard area that an
// overflowing frame hits.
std::uintptr_t stackLow = 0;
std::uintptr_t stackHigh = 0;
constexpr std::uintptr_t guardReach = 1024 * 1024;
// The most the stack is taken to grow when its size is not limited.
constexpr std::uintptr_t unlimitedStackReach = std::uintptr_t {1} << 30;

// The stack starts just above the caller's frame and grows down by at most
// the stack size limit. Worked out without allocating anything (unlike
// pthread_getattr_np), so that faults are caught even when memory is short.
// The frame's own address, not a local variable's: AddressSanitizer's checks
// of use after return keep a local whose address is taken in memory of their
// own, away from the thread's stack.
void recordStackBounds()
{
    stackHigh = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::uintptr_t reach = unlimitedStackReach;
    rlimit limit {};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < reach) {
        reach = static_cast<std::uintptr_t>(limit.rlim_cur);
    }
    stackLow = stackHigh > reach ? stackHigh - reach : 0;
}

bool isStackOverflow(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return stackHigh != 0 && at < stackHigh && at + guardReach >= stackLow;
}

// Processors of the Arm EABI may have no division instruction, and its
// run-time helpers report a division by zero by raising SIGFPE in the process
// itself, where a processor's trap would give FPE_INTDIV.
bool raisedByDivisionHelper([[maybe_unused]] const siginfo_t* info)
{
#if defined(__ARM_EABI__)
    return info->si_code == SI_TKILL && info->si_pid == ::getpid();
#else
    return false;
#endif
}

Fault classify(int signal, const siginfo_t* info)
{
    switch (signal) {
    case SIGFPE:
        if (info->si_code == FPE_INTDIV || raisedByDivisionHelper(info)) {
            return Fault::integerDivide;
        }
        return info->si_code == FPE_FLTDIV ? Fault::floatDivide : Fault::other;
    case SIGSEGV: return isStackOverflow(info->si_addr) ? Fault::stackOverflow : Fault::accessViolation;
    case SIGBUS: return Fault::accessViolation;
    default: return Fault::other;
    }
}

extern "C" void onFault(int signal, siginfo_t* info, void*)
{
    claimReport();
    const FaultLine& line = lineOf(lines, classify(signal, info));
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line.text.data(), line.length);
    ::_exit(1);
}

}  // namespace

void interceptFaults()
{
    // A reader of standard output that has gone, or a file-size limit, is no
    // fault of the run's: the write fails instead of killing the process, the
    // stream reports it, and the status stands.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    recordStackBounds();

    stack_t stack {};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_sigaction = onFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one report is written, no other signal's handler adds a second.
    sigfillset(&action.sa_mask);
    // Passing the soft CPU-time limit would otherwise end the run as a
    // killing signal does, with no report, and dump a core; the hard limit's
    // SIGKILL comes later and cannot be caught at all.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGXCPU}) {
        ::sigaction(signal, &action, nullptr);
    }
}

// The limit's signal stays pending, never taken: the process ends once its
// report is out.
void holdCpuTimeLimit()
{
    sigset_t limit;
    sigemptyset(&limit);
    sigaddset(&limit, SIGXCPU);
    ::sigprocmask(SIG_BLOCK, &limit, nullptr);
}

}  // namespace vellir::platform
