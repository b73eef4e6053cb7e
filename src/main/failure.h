#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellir {

// The common root of every error kind, so that the one handler at the program's
// entry reaches them all. `print` writes the report text and a line feed to
// standard output; the handler writes the "Error: " before it.
class Failure {
public:
    virtual ~Failure() = default;
    virtual void print() const = 0;

protected:
    Failure() = default;
    Failure(const Failure&) = default;
    Failure& operator=(const Failure&) = default;
};

// An error that carries a message, reported exactly as it stands.
class Exception : public Failure {
public:
    explicit Exception(std::string message) : message_(std::move(message)) { }
    void print() const override;
    std::string_view message() const { return message_; }

private:
    std::string message_;
};

class Error : public Exception {
public:
    using Exception::Exception;
};

// A failed index-range check; the message names the file and line of the check.
class ArrayBoundsError final : public Error {
public:
    ArrayBoundsError(std::string_view file, std::uint32_t line);
};

// A failed contract check: a programming error, deliberately not an Exception.
class AssertError final : public Failure {
public:
    AssertError(const char* file, std::uint32_t line) : file_(file), line_(line) { }
    void print() const override;

private:
    const char* file_;
    std::uint32_t line_;
};

// An allocation failed. It carries nothing, so reporting it allocates nothing.
class OutOfMemory final : public Failure {
public:
    void print() const override;
};

}  // namespace vellir
