// Opens files with File as the program does and tries a second handle on each
// while the first is open: others may read the input but not write it, and
// nobody may open the output at all. Prints one line per check and ends with
// status 0 only when all of them hold.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "stream/file.h"
#include "stream/stream_errors.h"

namespace {

constexpr const char* input = "input.png";
constexpr const char* output = "output.png";

int failures = 0;

void check(bool holds, std::string_view what)
{
    std::printf("%s %.*s\n", holds ? "ok" : "FAIL", static_cast<int>(what.size()), what.data());
    failures += holds ? 0 : 1;
}

bool fileOpens(const char* name, std::uint32_t mode)
{
    try {
        vellir::File second(name, mode);
        return true;
    } catch (const vellir::OpenError&) {
        return false;
    }
}

// A File shares at most reading and asks others to share what it asks for, so
// it could not open a file held for writing even if that file's holder
// allowed it. The C library's fopen shares reading and writing, as most
// programs do: when it is refused, the holder's share mode refused it.
bool othersOpen(const char* name, const char* mode)
{
    std::FILE* second = std::fopen(name, mode);
    if (second == nullptr) {
        return false;
    }
    std::fclose(second);
    return true;
}

void checkInput()
{
    vellir::File().create(input);
    {
        const vellir::File held(input, vellir::readAccess);
        check(fileOpens(input, vellir::readAccess), "a second reader may open the input");
        check(!fileOpens(input, vellir::readAccess | vellir::writeAccess), "no writer may open the input");
    }
    check(fileOpens(input, vellir::readAccess | vellir::writeAccess), "a writer may open the input once it is closed");
}

void checkOutput()
{
    {
        vellir::File held;
        held.create(output);
        check(!othersOpen(output, "rb"), "nobody may read the output");
        check(!othersOpen(output, "r+b"), "nobody may write the output");
    }
    check(othersOpen(output, "rb") && othersOpen(output, "r+b"), "others may read and write the output once it is closed");
}

}  // namespace

int main()
{
    checkInput();
    checkOutput();
    return failures == 0 ? 0 : 1;
}
