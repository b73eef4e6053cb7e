#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "support/fed_pipe.h"

namespace vellir::testing {

// Opened for reading and writing, the FIFO has a writer from the start, so
// that opening it to read does not wait for one.
FedPipe::FedPipe(const ScratchDir& dir) : name_((dir / "pipe").string())
{
    if (::mkfifo(name_.c_str(), 0600) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
    writer_ = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
    if (writer_ < 0) {
        throw std::runtime_error("cannot open " + name_);
    }
}

FedPipe::~FedPipe()
{
    ::close(static_cast<int>(writer_));
}

void FedPipe::feed(std::string_view bytes)
{
    if (::write(static_cast<int>(writer_), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot feed " + name_);
    }
}

}  // namespace vellir::testing
