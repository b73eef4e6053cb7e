#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "support/fed_pipe.h"

namespace vellir::testing {

namespace {

HANDLE writerOf(std::intptr_t writer)
{
    return reinterpret_cast<HANDLE>(writer);
}

std::string uniquePipeName()
{
    static std::atomic<unsigned> count {0};
    return "\\\\.\\pipe\\vellir-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(count++);
}

}  // namespace

// The server end is made at once, so that the File can open the pipe by name
// as a client; a byte-mode pipe hands a read whatever it holds.
FedPipe::FedPipe() : name_(uniquePipeName())
{
    const HANDLE writer = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                             4096, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("CreateNamedPipe failed for " + name_);
    }
    writer_ = reinterpret_cast<std::intptr_t>(writer);
}

FedPipe::~FedPipe()
{
    ::CloseHandle(writerOf(writer_));
}

void FedPipe::feed(std::string_view bytes)
{
    // A reader that opened the pipe already is connected; waiting for one is no error then.
    if (!::ConnectNamedPipe(writerOf(writer_), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) {
        throw std::runtime_error("nobody reads " + name_);
    }
    DWORD written = 0;
    if (!::WriteFile(writerOf(writer_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        || written != bytes.size()) {
        throw std::runtime_error("cannot feed " + name_);
    }
}

}  // namespace vellir::testing
