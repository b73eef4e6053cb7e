#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellir::testing {

// A pipe that a File opens by name while the test holds its writing end: a
// read gets what the test has fed it so far, and more would only come while
// the writer lives. A Windows named pipe, under a name of its own.
class FedPipe {
public:
    FedPipe();
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    ~FedPipe();

    const std::string& name() const { return name_; }
    // Writes all of `bytes` into the pipe; std::runtime_error when it cannot.
    void feed(std::string_view bytes);

private:
    std::string name_;
    std::intptr_t writer_ = 0;
};

}  // namespace vellir::testing
