// The program where the system, not the input, makes it fail: a file-size
// limit, closed standard streams, an address-space limit, a CPU-time limit, a
// close that fails. Every failure is still one report line and status 1, and
// no report ever lands in blah.png.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/by_label.h"
#include "support/host_process.h"
#include "support/png_fixture.h"
#include "support/preload.h"
#include "support/report.h"
#include "support/skip.h"
#include "watched_run.h"

namespace vellir::testing {
namespace {

void expectSilentSuccess(const ProcessResult& result)
{
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.signal, 0);
}

// ---- a file-size limit ----

// The offsets in `output` where a write of the writer ends: libpng writes the
// signature, then each chunk as its length and type, its data and its CRC.
std::set<std::size_t> writeEnds(const Bytes& output)
{
    std::set<std::size_t> ends {pngSignature().size()};
    for (const PngChunk& chunk : listChunks(output)) {
        ends.insert({chunk.dataOffset(), chunk.crcOffset(), chunk.end()});
    }
    return ends;
}

// At a limit where a write ends the next write is refused whole, between two
// it is cut short; either way the run reports the write failure, and
// blah.png holds what fitted. At the output's full size the run succeeds.
TEST(FileSizeLimit, EveryLimitBelowTheOutputGivesOneReport)
{
    const Bytes input = noisyPng(120, 90);
    const Bytes plain = plainOutput(input);
    std::set<std::size_t> limits {0};
    for (const std::size_t end : writeEnds(plain)) {
        limits.insert({end, end + 1});
    }
    ASSERT_EQ(*std::prev(limits.end(), 2), plain.size()) << "the last write does not end the output";
    ASSERT_GT(listChunks(plain).size(), 4U) << "the output needs several data chunks";
    for (const std::size_t limit : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", input);
        const ProcessResult result = runWithFileSizeLimit(dir, limit);
        if (limit < plain.size()) {
            expectReport(result, "Error: unable to write to stream\n");
            EXPECT_EQ(outputIn(dir), Bytes(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(limit)));
        } else {
            expectSilentSuccess(result);
            EXPECT_EQ(outputIn(dir), plain);
        }
    }
}

// ---- closed standard streams ----

// Every combination of the three standard streams closed when the program starts.
struct ClosedStreams {
    const char* label;
    std::vector<int> descriptors;  // the closed ones, by number

    bool closes(int descriptor) const
    {
        return std::find(descriptors.begin(), descriptors.end(), descriptor) != descriptors.end();
    }

    // As the shell spells the closing, such as "1>&- 2>&-".
    std::string redirections() const
    {
        std::string spelt;
        for (const int descriptor : descriptors) {
            spelt += std::to_string(descriptor) + (descriptor == 0 ? "<&- " : ">&- ");
        }
        return spelt;
    }
};

const ClosedStreams closings[] = {
    {"standard input closed", {0}},      {"standard output closed", {1}},    {"standard error closed", {2}},
    {"input and output closed", {0, 1}}, {"input and error closed", {0, 2}}, {"output and error closed", {1, 2}},
    {"all three closed", {0, 1, 2}},
};

const Bytes previousOutput = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

// What holds a standard descriptor that was closed at the start: /dev/null,
// or where there is none, a pipe (whose other end the program has closed).
bool heldAsWanted(const std::string& held, Devices devices)
{
    return devices == Devices::machine ? held == "/dev/null" : held.starts_with("pipe:");
}

// Waits until the program writes blah.png, checks what holds each standard
// stream that was closed, then sends the program a fault signal: the fault's
// report is written at once, while blah.png is still open.
void faultWhileWriting(const ScratchDir& dir, const ClosedStreams& closing, Devices devices,
                       const RunningProgram& program)
{
    ASSERT_TRUE(pollFor([&] { return program.holdsOpen(dir / "blah.png"); })) << "the program never opened blah.png";
    for (const int descriptor : closing.descriptors) {
        const std::string held = program.openFile(descriptor).string();
        EXPECT_TRUE(heldAsWanted(held, devices))
            << "standard descriptor " << descriptor << " leads to '" << held << "'";
    }
    EXPECT_TRUE(program.send(SIGABRT));
}

struct StreamSituation {
    const char* label;
    Bytes input;
    std::optional<Bytes> previous;  // blah.png before the run, if any
    std::string report;  // the line a visible report shows; empty for success
    bool faultInTheWrite = false;
    std::optional<Bytes> wanted;  // blah.png after the run, when it is known
};

// A descriptor that was closed at the start is not handed to blinded.png or
// blah.png, so the report of a fault in the middle of the write goes where
// standard output went, never into blah.png.
void expectNoReportInTheOutput(Devices devices)
{
    const Bytes small = noisyPng(60, 40);
    // Large enough that the program is still writing when the fault arrives.
    const Bytes large = noisyPng(700, 700);
    const StreamSituation situations[] = {
        {"success", small, std::nullopt, "", false, plainOutput(small)},
        {"the input fails", Bytes(300, 'x'), previousOutput, "Error: File is not a PNG image.\n", false,
         previousOutput},
        {"a fault during the write", large, std::nullopt, "Error: Win32 Exception\n", true, std::nullopt},
    };
    for (const ClosedStreams& closing : closings) {
        for (const StreamSituation& situation : situations) {
            SCOPED_TRACE(std::string(closing.label) + ", " + situation.label);
            const ScratchDir dir;
            writeFileBytes(dir / "blinded.png", situation.input);
            if (situation.previous) {
                writeFileBytes(dir / "blah.png", *situation.previous);
            }
            Watcher watch;
            if (situation.faultInTheWrite) {
                watch = [&](const RunningProgram& program) { faultWhileWriting(dir, closing, devices, program); };
            }
            const ProcessResult result = runWatched(dir, closing.redirections(), watch, devices);
            EXPECT_EQ(result.status, situation.report.empty() ? 0 : 1);
            EXPECT_EQ(result.out, closing.closes(1) ? "" : situation.report);
            EXPECT_EQ(result.err, "");
            const Bytes output = outputIn(dir);
            EXPECT_EQ(std::string(output.begin(), output.end()).find("Error: "), std::string::npos)
                << "a report is inside blah.png";
            if (situation.wanted) {
                EXPECT_EQ(output, *situation.wanted);
            }
        }
    }
}

TEST(ClosedStandardStreams, NoReportLandsInTheOutput)
{
    expectNoReportInTheOutput(Devices::machine);
}

// As in a bare chroot or sandbox, where /dev/null cannot be opened.
TEST(ClosedStandardStreams, NoReportLandsInTheOutputWithoutDevNull)
{
    const std::string unavailable = whyNoRunWithoutDevices();
    if (!unavailable.empty()) {
        VELLIR_SKIP(unavailable);
    }
    expectNoReportInTheOutput(Devices::none);
}

// Where neither /dev/null nor a pipe can be had (no /dev, and a limit of
// three descriptors leaves only the closed one free), no file of the run is
// given standard output's or error's number, so the run opens none; standard
// input's is harmless to give, and the run goes on.
TEST(ClosedStandardStreams, HeldByNothingNoneIsGivenToAFileThatAReportCouldReach)
{
#ifdef __SANITIZE_ADDRESS__
    // Its runtime moves each file it opens at start-up off the standard
    // descriptors too, and tries again without end while no descriptor is free.
    VELLIR_SKIP("AddressSanitizer's runtime never starts with no descriptor to spare");
#endif
    const std::string unavailable = whyNoRunWithoutDevices();
    if (!unavailable.empty()) {
        VELLIR_SKIP(unavailable);
    }
    struct Unheld {
        const char* label;
        const char* redirection;
        int status;
        std::string out;
        bool written;  // whether blah.png is made, or keeps what it held
    };
    const Unheld cases[] = {
        {"standard output closed", "1>&-", 1, "", false},
        {"standard error closed", "2>&-", 1, "Error: file 'blinded.png' not found\n", false},
        {"standard input closed", "0<&-", 0, "", true},
    };
    const Bytes input = noisyPng(60, 40);
    for (const Unheld& c : cases) {
        SCOPED_TRACE(c.label);
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", input);
        writeFileBytes(dir / "blah.png", previousOutput);
        const ProcessResult result
            = runScript(dir, std::string("exec /usr/bin/prlimit --nofile=3 \"$@\" ") + c.redirection, Devices::none);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(outputIn(dir), c.written ? plainOutput(input) : previousOutput);
    }
}

// Holding a closed stream with a pipe costs that descriptor and no other: the
// pipe's other end is closed at once. So without /dev/null, under the lowest
// limit of descriptors at which a run with all three streams open composes,
// a run with any of them closed composes too; an end left open would take the
// descriptor that loading libpng or opening a file needs.
TEST(ClosedStandardStreams, HeldByAPipeCostsThatDescriptorAlone)
{
    const std::string unavailable = whyNoRunWithoutDevices();
    if (!unavailable.empty()) {
        VELLIR_SKIP(unavailable);
    }
    const Bytes input = noisyPng(60, 40);
    const Bytes wanted = plainOutput(input);
    // What keeps a run within `limit` descriptors from composing: its status
    // and line, or a blah.png unlike the plain run's; empty when it composes.
    const auto failureWithin = [&](int limit, const std::string& redirections) -> std::string {
        const ScratchDir dir;
        writeFileBytes(dir / "blinded.png", input);
        const ProcessResult result = runScript(
            dir, "exec /usr/bin/prlimit --nofile=" + std::to_string(limit) + " \"$@\" " + redirections, Devices::none);
        if (result.status != 0 || !result.err.empty()) {
            return "status " + std::to_string(result.status) + ", '" + result.out + result.err + "'";
        }
        return std::filesystem::exists(dir / "blah.png") && readFileBytes(dir / "blah.png") == wanted
            ? ""
            : "blah.png is not the plain run's";
    };
    constexpr int mostDescriptors = 64;
    int lowest = 3;
    while (lowest <= mostDescriptors && !failureWithin(lowest, "").empty()) {
        ++lowest;
    }
    ASSERT_LE(lowest, mostDescriptors) << "no run composes within " << mostDescriptors << " descriptors";
    for (const ClosedStreams& closing : closings) {
        EXPECT_EQ(failureWithin(lowest, closing.redirections()), "")
            << closing.label << ", within " << lowest << " descriptors, the fewest a run with none closed needs";
    }
}

// What a pipe takes in before a write to it waits for its reader.
std::size_t pipeCapacity()
{
    std::array<int, 2> ends {-1, -1};
    if (::pipe(ends.data()) != 0) {
        ADD_FAILURE() << "no pipe to measure";
        return 0;
    }
    const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
    for (const int end : ends) {
        ::close(end);
    }
    return capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
}

// blinded.png or blah.png as a link to the /proc/self/fd entry of a
// descriptor, and the line that a run ends with when that descriptor was
// closed at the start, without /dev/null, so that the link leads to the pipe
// that holds it.
struct StreamLink {
    const char* file;
    int descriptor;
    const char* report;
};

const StreamLink streamLinks[] = {
    // The way of the held end: a read finds the end of the input, a write fails.
    {"blinded.png", 0, "Error: Unable to read PNG header.\n"},
    {"blah.png", 1, "Error: unable to write to stream\n"},
    {"blah.png", 2, "Error: unable to write to stream\n"},
    // The other way the run would be alone at both ends of the pipe: refused.
    {"blah.png", 0, "Error: unable to create file 'blah.png'\n"},
    {"blinded.png", 1, "Error: file 'blinded.png' not found\n"},
    {"blinded.png", 2, "Error: file 'blinded.png' not found\n"},
};

struct LinkCase {
    std::string label;
    ClosedStreams closing;
    StreamLink link;
};

// Every set of closed streams, with each link to one of the closed ones.
std::vector<LinkCase> linkCases()
{
    std::vector<LinkCase> cases;
    for (const ClosedStreams& closing : closings) {
        for (const StreamLink& link : streamLinks) {
            if (!closing.closes(link.descriptor)) {
                continue;
            }
            std::string label = std::string(closing.label) + " " + link.file + " to " + std::to_string(link.descriptor);
            std::replace_if(
                label.begin(), label.end(), [](char c) { return c == ' ' || c == '.'; }, '_');
            cases.push_back({label, closing, link});
        }
    }
    return cases;
}

class ClosedStreamLink : public ::testing::TestWithParam<LinkCase> { };

// A link to a closed stream's /proc/self/fd entry, without /dev/null, leads to
// the pipe that holds the stream, and the run ends with its one line: the
// other way the run would read what only it could write, or write what only
// it could read, and wait for ever. The output is larger than a pipe takes
// in, so that a write into the held pipe would wait too, not only a read.
TEST_P(ClosedStreamLink, EndsWithItsOneLine)
{
    const std::string unavailable = whyNoRunWithoutDevices();
    if (!unavailable.empty()) {
        VELLIR_SKIP(unavailable);
    }
    const LinkCase& c = GetParam();
    // Noise that does not compress, which blah.png holds too.
    const Bytes input = noisyPng(700, 700);
    ASSERT_GT(input.size(), pipeCapacity()) << "blah.png would fit into a pipe unread";
    const ScratchDir dir;
    const std::filesystem::path link = dir / c.link.file;
    const std::filesystem::path target = "/proc/self/fd/" + std::to_string(c.link.descriptor);
    if (c.link.file != std::string("blinded.png")) {
        writeFileBytes(dir / "blinded.png", input);
    }
    std::filesystem::create_symlink(target, link);
    const ProcessResult result = runScript(dir, "exec \"$@\" " + c.closing.redirections(), Devices::none);
    expectReport(result, c.closing.closes(1) ? "" : c.link.report);
    // Nothing was written: blah.png is the link still, or not there at all.
    const std::filesystem::path output = dir / "blah.png";
    if (link == output) {
        EXPECT_EQ(std::filesystem::read_symlink(output), target);
    } else {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(output)));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ClosedStreamLink, ::testing::ValuesIn(linkCases()), ByLabel {});

// ---- an address-space limit ----

// The machine that the ELF file at `path` is built for (its e_machine, read in
// the byte order that the file itself declares), or nothing for a file that
// is no ELF file.
std::optional<std::uint16_t> elfMachine(const std::filesystem::path& path)
{
    std::array<char, 20> header {};
    std::ifstream in(path, std::ios::binary);
    constexpr std::array<char, 4> elfMagic {'\x7f', 'E', 'L', 'F'};
    if (!in.read(header.data(), header.size()) || !std::equal(elfMagic.begin(), elfMagic.end(), header.begin())) {
        return std::nullopt;
    }
    // e_ident[EI_DATA] says the byte order (2 for big-endian), and
    // e_machine is the two bytes from offset 18.
    constexpr std::size_t byteOrder = 5;
    constexpr char bigEndian = 2;
    constexpr std::size_t machine = 18;
    const auto first = static_cast<unsigned char>(header[machine]);
    const auto second = static_cast<unsigned char>(header[machine + 1]);
    return static_cast<std::uint16_t>(header[byteOrder] == bigEndian ? first << 8 | second : second << 8 | first);
}

// Why an address-space limit set on the process that runs the program binds
// another program's mappings first, or empty where it binds the program's
// own. That process executes the first of the words that start the program:
// an emulator, when it is built for another machine than the program
// (qemu-user; the i386 loader is the program's own machine's, and maps it
// into its own process as the kernel would). The emulator's own mappings (its
// translator's buffer, its heap) then count against the limit beside the
// program's, in an amount that changes from run to run, so that no limit is
// the program's tightest; and an emulator whose own allocation fails may
// never end (qemu-arm and qemu-mipsel were seen to spin, or to wait for good
// on their translator's lock, with no other thread of theirs at work).
std::string whyTheLimitBindsAnotherProgram()
{
    const std::vector<std::string> words = targetCommand(VELLIR_COMPOSE);
    const std::filesystem::path process = words.front();
    if (process == VELLIR_COMPOSE) {
        return "";
    }
    const std::optional<std::uint16_t> processMachine = elfMachine(process);
    const std::optional<std::uint16_t> programMachine = elfMachine(VELLIR_COMPOSE);
    EXPECT_TRUE(processMachine && programMachine) << process << " or " << VELLIR_COMPOSE << " is no ELF file";
    if (!processMachine || !programMachine || processMachine == programMachine) {
        return "";
    }
    return "the limit binds the process of " + process.string() + ", a program for ELF machine "
        + std::to_string(*processMachine) + " that emulates the program's machine " + std::to_string(*programMachine)
        + ", and the emulator's own mappings count against it beside the program's";
}

// Under the tightest address-space limit that the program starts under, its
// memory has run out before it could raise even the failure to load libpng:
// the C++ runtime, which found no memory for the exception nor for its reserve
// of them, ends in std::terminate, whose own handler would explain on standard
// error. The run still ends with one line on standard output alone. Where that
// limit lies depends on the libraries of each system and architecture, so it
// is sought: the lowest limit, to a kibibyte, at which the program itself
// reports or composes (rather than the dynamic loader failing before it),
// found by halving.
TEST(AddressSpaceLimit, TightestGivesOneLineAlone)
{
    const std::string emulated = whyTheLimitBindsAnotherProgram();
    if (!emulated.empty()) {
        VELLIR_SKIP(emulated);
    }
    const Bytes input = noisyPng(60, 40);
    const auto runUnder = [&](const ScratchDir& dir, std::uint64_t limit) {
        writeFileBytes(dir / "blinded.png", input);
        return runScript(dir, "exec /usr/bin/prlimit --as=" + std::to_string(limit) + " \"$@\"");
    };
    const auto programRunsUnder = [&](std::uint64_t limit) {
        const ProcessResult result = runUnder(ScratchDir(), limit);
        return result.status == 0 || !result.out.empty();
    };
    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    std::uint64_t low = 0;
    std::uint64_t high = std::uint64_t {64} << 30;
    const ProcessResult roomy = runUnder(ScratchDir(), high);
    if (roomy.status != 0 && roomy.err.find("AddressSanitizer") != std::string::npos) {
        VELLIR_SKIP("AddressSanitizer cannot start under an address-space limit of " + std::to_string(high)
                    + " bytes: " + firstLine(roomy.err));
    }
    ASSERT_EQ(roomy.status, 0) << "under a limit of " << high << " bytes: " << roomy.out << roomy.err;
    ASSERT_FALSE(programRunsUnder(low));
    while (high - low > 1024) {
        const std::uint64_t middle = low + (high - low) / 2;
        (programRunsUnder(middle) ? high : low) = middle;
    }
    const std::string limit = std::to_string(high) + " bytes";
    SCOPED_TRACE("the tightest limit the program starts under: " + limit);
    const ScratchDir dir;
    const ProcessResult tightest = runUnder(dir, high);
    std::cout << "The tightest address-space limit the program starts under: " << limit << ", where its run says '"
              << firstLine(tightest.out) << "' on standard output and '" << firstLine(tightest.err)
              << "' on standard error\n";
    // The program speaks on standard output before anything else, and its
    // own mappings alone meet the limit: the run that got past its start
    // reports.
    EXPECT_FALSE(std::filesystem::exists(dir / "blah.png"));
    EXPECT_TRUE(tightest.out.starts_with("Error: ")) << tightest.out;
    EXPECT_EQ(std::count(tightest.out.begin(), tightest.out.end(), '\n'), 1) << tightest.out;
    EXPECT_TRUE(tightest.out.ends_with("\n")) << tightest.out;
    EXPECT_EQ(tightest.err, "");
    EXPECT_EQ(tightest.signal, 0);
    EXPECT_EQ(tightest.status, 1);
}

// ---- a CPU-time limit ----

// Appends ancillary chunks of 8 MB that libpng reads and throws away to
// `file`, until one more would take it past `size` bytes: all but their
// headers and CRCs a hole in the file, so that a file of many gigabytes takes
// a few megabytes of disk.
void growWithFiller(const std::filesystem::path& file, std::uintmax_t size)
{
    const Bytes filler = makeChunk("fiLl", Bytes(8'000'000, 0));
    const auto crcOffset = static_cast<std::streamoff>(filler.size() - 4);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out | std::ios::ate);
    while (out && static_cast<std::uintmax_t>(out.tellp()) + filler.size() <= size) {
        out.write(reinterpret_cast<const char*>(filler.data()), 8);
        out.seekp(crcOffset - 8, std::ios::cur);
        out.write(reinterpret_cast<const char*>(filler.data()) + crcOffset, 4);
    }
    out.close();
    ASSERT_TRUE(out) << "the filler could not be written to " << file;
}

// blinded.png is a header, then 16 GB of ancillary chunks: the run spends CPU
// time for many seconds, never waiting for input, and only its soft CPU-time
// limit of one second can end it. Input from a pipe would not do: the kernel
// charges processor time to whichever process runs at its clock tick, and
// checks the limit against that charge, so a reader woken for each piece of
// a starved feeder's output, and asleep again before the next tick, runs for
// many seconds beyond its limit unnoticed. A 32-bit program opens no file
// past 2 GiB, but reads on past it in one it holds open: the file grows to
// its full size once the program has opened it. The hard limit lies far
// beyond, and no core is dumped should the signal kill the program.
TEST(CpuTimeLimit, TheSoftLimitGivesOneReport)
{
    const ScratchDir dir;
    const std::filesystem::path input = dir / "blinded.png";
    Bytes header = pngSignature();
    const Bytes ihdr = makeChunk("IHDR", ihdrData(8, 8, 8, pngRgb, false));
    header.insert(header.end(), ihdr.begin(), ihdr.end());
    writeFileBytes(input, header);
    growWithFiller(input, (std::uintmax_t {1} << 31) - 1);
    const ProcessResult result = runWatched(
        dir, "",
        [&](const RunningProgram& program) {
            ASSERT_TRUE(pollFor([&] { return program.holdsOpen(input); })) << "the program did not open blinded.png";
            growWithFiller(input, 16'000'000'000);
        },
        Devices::machine, "/usr/bin/prlimit --cpu=1:60 --core=0");
    expectReport(result, "Error: Win32 Exception\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "blah.png"));
}

// ---- a failing close ----

// The program run on `input` with `shim`, the failing close, preloaded and told
// to fail for `failing`. AddressSanitizer wants its runtime first among the
// libraries; the shim comes before it, and intercepts nothing of the
// sanitizer's.
ProcessResult runWithFailingClose(const ScratchDir& dir, const std::filesystem::path& shim, const char* failing,
                                  const Bytes& input)
{
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions
        = std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":verify_asan_link_order=0";
    writeFileBytes(dir / "blinded.png", input);
    ProcessOptions options {dir.path(), preloading(shim)};
    options.environment.insert(options.environment.end(),
                               {{"VELLIR_FAIL_CLOSE", failing}, {"ASAN_OPTIONS", asanOptions}});
    return runProcess(VELLIR_COMPOSE, {}, options);
}

// The preloaded close fails for the file it is told of. Only the output's
// close can lose data, so only its failure is reported.
TEST(FailingClose, OfTheOutputIsAWriteFailure)
{
    struct CloseCase {
        const char* failing;
        std::string report;
    };
    const CloseCase cases[] = {
        {"blah.png", "Error: unable to write to stream\n"},
        {"blinded.png", ""},
    };
    const Bytes input = noisyPng(40, 30);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.failing);
        const ScratchDir dir;
        const ProcessResult result = runWithFailingClose(dir, VELLIR_FAILING_CLOSE, c.failing, input);
        if (c.report.empty()) {
            expectSilentSuccess(result);
            EXPECT_EQ(outputIn(dir), plainOutput(input));
        } else {
            expectReport(result, c.report);
        }
    }
}

// A checkout under "My Projects" has a space in every path of its build,
// where the loader's list of preloaded libraries splits.
TEST(FailingClose, IsPreloadedFromAFolderWithASpace)
{
    const ScratchDir dir;
    const std::filesystem::path folder = dir / "My Projects";
    std::filesystem::create_directory(folder);
    const std::filesystem::path shim = folder / std::filesystem::path(VELLIR_FAILING_CLOSE).filename();
    std::filesystem::copy_file(VELLIR_FAILING_CLOSE, shim);
    expectReport(runWithFailingClose(dir, shim, "blah.png", noisyPng(40, 30)), "Error: unable to write to stream\n");
}

}  // namespace
}  // namespace vellir::testing
