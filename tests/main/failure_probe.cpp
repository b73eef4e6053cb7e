// A program that raises one chosen failure or fault under the entry's handler, so
// that a test can check the whole process: its output, status and error stream.
//
// The first argument names what the main sequence does ("write-below-stack"
// takes a second, the distance in KiB; "at-once" two more, what this thread
// and what a thread started for it do at the same moment); the environment variable
// VELLIR_PROBE_STARTUP names what the start-up routine does ("fail" or
// "divide"; anything else, or nothing, lets it pass).

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "main/checks.h"
#include "main/entry.h"
#include "main/failure.h"
#include "probe_faults.h"

namespace {

// Faults are raised for real, so the sanitizers must not catch them first and
// the compiler must not fold them away.
#define VELLIR_PROBE_FAULT __attribute__((noinline, no_sanitize("undefined", "address")))

// Says why this machine cannot raise the fault asked for, and ends the probe
// with the status that tells the test so.
[[noreturn]] void cannotRaise(const std::string& why)
{
    std::fputs(("probe: " + why + "\n").c_str(), stdout);
    std::fflush(stdout);
    std::_Exit(vellir::testing::faultNotRaisable);
}

VELLIR_PROBE_FAULT void divideIntegerByZero()
{
    const std::string otherwise = vellir::testing::integerDivisionEndsOtherwise();
    if (!otherwise.empty()) {
        cannotRaise(otherwise);
    }
    // Both operands unknown: 1 / x alone compiles to a comparison, not a division.
    volatile int dividend = 1;
    volatile int zero = 0;
    volatile int quotient = dividend / zero;
    // Reached only where the processor gives a quotient instead of a fault, as AArch64 does.
    cannotRaise("an integer division by zero gives " + std::to_string(quotient) + " here, and no fault");
}

void trapOrSayWhyNot(vellir::testing::FloatFault fault, const char* name)
{
    if (!vellir::testing::trapFloatFault(fault)) {
        cannotRaise(std::string("this machine offers no trap for a floating-point ") + name);
    }
}

VELLIR_PROBE_FAULT void divideFloatByZero()
{
    trapOrSayWhyNot(vellir::testing::FloatFault::divideByZero, "division by zero");
    volatile double dividend = 1.0;
    volatile double zero = 0.0;
    volatile double quotient = dividend / zero;
    // Reached only where the trap, though enabled, did not fire, as under qemu-user for mips64el.
    cannotRaise("a floating-point division by zero gives " + std::to_string(quotient)
                + " here with its trap enabled, and no fault");
}

// Another floating-point fault, which is no division by zero: infinity less
// itself, not zero by zero, which a machine may signal as a division by zero
// (qemu-user for POWER does).
VELLIR_PROBE_FAULT void invalidFloatOperation()
{
    trapOrSayWhyNot(vellir::testing::FloatFault::invalidOperation, "invalid operation");
    volatile double infinity = std::numeric_limits<double>::infinity();
    volatile double difference = infinity - infinity;
    cannotRaise("an invalid floating-point operation gives " + std::to_string(difference)
                + " here with its trap enabled, and no fault");
}

VELLIR_PROBE_FAULT void writeThroughNull()
{
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

VELLIR_PROBE_FAULT void readThroughNull()
{
    const volatile int* volatile pointer = nullptr;
    volatile int value = *pointer;
    (void)value;
}

VELLIR_PROBE_FAULT void writeToProtectedPage()
{
    *vellir::testing::inaccessiblePage() = 1;
}

volatile int neverReached = -1;

// Not a tail call: the addition after the call keeps every frame alive.
VELLIR_PROBE_FAULT int recurseWithoutEnd(int depth)
{
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (depth == neverReached) {
        return 0;
    }
    return recurseWithoutEnd(depth + 1) + frame[0];
}

VELLIR_PROBE_FAULT void overflowTheStack()
{
    volatile int result = recurseWithoutEnd(0);
    (void)result;
}

// A wild pointer `distance` bytes below this frame. The frame's own address,
// not a local's, which a sanitizer may keep elsewhere.
VELLIR_PROBE_FAULT void writeBelowTheStack(std::uintptr_t distance)
{
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    *reinterpret_cast<volatile char*>(frame - distance) = 1;
}

// Where this run's stack starts and where a fresh mapping of the system's
// lands, for a test to tell how much room the stack has below it.
void printStackLayout()
{
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const auto page = reinterpret_cast<std::uintptr_t>(vellir::testing::inaccessiblePage());
    std::printf("stack %llx page %llx\n", static_cast<unsigned long long>(frame),
                static_cast<unsigned long long>(page));
}

VELLIR_PROBE_FAULT void trap()
{
    __builtin_trap();
}

// Enough output to pass several stdio buffers, so that an unflushed tail shows.
void printManyLines()
{
    for (int i = 0; i < 5000; ++i) {
        std::printf("line %d\n", i);
    }
}

// Spends processor time until the process has used `milliseconds` of it in all.
void spendCpuTimeUntil(std::clock_t milliseconds)
{
    while (std::clock() < milliseconds * (CLOCKS_PER_SEC / 1000)) { }
}

// An error whose report is printed only once the process has used one and a
// half seconds of processor time, so that a CPU-time limit of one second
// passes while the report is being written; the system checks the limit at
// each clock tick, a hundredth of a second or less. No more than that: on a
// busy core every second spent here costs several of the test's time.
class SlowReport final : public vellir::Exception {
public:
    SlowReport() : Exception("reported once the limit had passed") { }
    void print() const override
    {
        spendCpuTimeUntil(1500);
        Exception::print();
    }
};

void perform(std::string_view what);

// Where the probe's two threads meet: each counts itself in and waits for the
// other, so that what they do next comes as close together as two threads can.
std::atomic<int> arrived {0};

void meetTheOtherThread()
{
    arrived.fetch_add(1);
    while (arrived.load() < 2) { }
}

// `here` on this thread and `there` on a thread started for it, at once.
void performAtOnce(std::string_view here, std::string_view there)
{
    std::thread([there] {
        meetTheOtherThread();
        perform(there);
    }).detach();
    meetTheOtherThread();
    perform(here);
}

// An error whose report lets a thread fault once it has begun, and then
// gives that fault time to end the process, as it would if it could make a
// report of its own.
class ReportDuringAFault final : public vellir::Exception {
public:
    ReportDuringAFault() : Exception("reported while another thread faulted") { }
    void print() const override
    {
        std::atomic<bool> faulting {false};
        std::thread([&faulting] {
            faulting = true;
            writeThroughNull();
        }).detach();
        while (!faulting) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Exception::print();
    }
};

// An error whose report itself faults, on the thread that makes it.
class FaultingReport final : public vellir::Exception {
public:
    FaultingReport() : Exception("never reported") { }
    void print() const override { writeThroughNull(); }
};

void perform(std::string_view what)
{
    if (what == "exception") {
        throw vellir::Exception("something went wrong");
    } else if (what == "empty-exception") {
        throw vellir::Exception("");
    } else if (what == "error") {
        throw vellir::Error("an error, reported as it stands");
    } else if (what == "format-bytes") {
        throw vellir::Exception("100% literal: %s %d %n %% \\ \t\xC3\xA9\xFF end");
    } else if (what == "zero-byte") {
        throw vellir::Exception(std::string("before\0after", 12));
    } else if (what == "array-bounds") {
        vellir::checkIndex(3, 3);
    } else if (what == "assert") {
        vellir::check(false);
    } else if (what == "out-of-memory") {
        throw vellir::OutOfMemory();
    } else if (what == "bad-alloc") {
        throw std::bad_alloc();
    } else if (what == "output-then-exception") {
        printManyLines();
        throw vellir::Exception("after the output");
    } else if (what == "output-then-succeed") {
        printManyLines();
    } else if (what == "announce") {
        std::fputs("main sequence ran\n", stdout);
    } else if (what == "output-then-fault") {
        // Standard output to a pipe is buffered: the line is still in the C library's buffer.
        std::fputs("never shown\n", stdout);
        writeThroughNull();
    } else if (what == "integer-divide") {
        divideIntegerByZero();
    } else if (what == "float-divide") {
        divideFloatByZero();
    } else if (what == "float-invalid") {
        invalidFloatOperation();
    } else if (what == "null-write") {
        writeThroughNull();
    } else if (what == "null-read") {
        readThroughNull();
    } else if (what == "protected-write") {
        writeToProtectedPage();
    } else if (what == "stack-overflow") {
        overflowTheStack();
    } else if (what == "stack-layout") {
        printStackLayout();
    } else if (what == "trap") {
        trap();
    } else if (what == "spend-cpu") {
        spendCpuTimeUntil(3000);
    } else if (what == "slow-report") {
        throw SlowReport();
    } else if (what == "report-during-fault") {
        throw ReportDuringAFault();
    } else if (what == "fault-in-report") {
        throw FaultingReport();
    } else if (what != "succeed") {
        throw vellir::Exception("probe: unknown case " + std::string(what));
    }
}

void startup()
{
    const char* what = std::getenv("VELLIR_PROBE_STARTUP");
    if (what == nullptr) {
        return;
    }
    if (std::string_view(what) == "fail") {
        throw vellir::Exception("start-up refused");
    }
    if (std::string_view(what) == "divide") {
        divideIntegerByZero();
    }
}

// The arguments arrive as the whole command line, the program's name first.
void mainSequence(const vellir::Arguments& arguments)
{
    if (arguments.size() == 3 && arguments[1] == "echo-arguments") {
        throw vellir::Exception(arguments[1] + "|" + arguments[2]);
    }
    if (arguments.size() == 3 && arguments[1] == "write-below-stack") {
        writeBelowTheStack(std::uintptr_t {std::stoul(arguments[2])} * 1024);
        return;
    }
    if (arguments.size() == 4 && arguments[1] == "at-once") {
        performAtOnce(arguments[2], arguments[3]);
        return;
    }
    perform(arguments.size() > 1 ? arguments[1] : "succeed");
}

}  // namespace

int main(int argc, char** argv)
{
    const int status = vellir::runProgram(argc, argv, {startup}, mainSequence);
    // Leaving through _Exit skips the C library's flush at exit: whatever reaches
    // standard output got there because runProgram wrote it out itself.
    std::_Exit(status);
}
