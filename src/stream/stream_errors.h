#pragma once

#include <string>
#include <string_view>

#include "main/failure.h"

namespace vellir {

class StreamError : public Error {
public:
    using Error::Error;
};

// readFully got fewer bytes than it asked for.
class ReadError final : public StreamError {
public:
    ReadError() : StreamError("not enough data in stream") { }
};

// writeFully wrote fewer bytes than it was given.
class WriteError final : public StreamError {
public:
    WriteError() : StreamError("unable to write to stream") { }
};

class StreamFileError : public StreamError {
public:
    using StreamError::StreamError;
};

// One message for every reason the system may have: missing, denied, locked, a directory.
class OpenError final : public StreamFileError {
public:
    explicit OpenError(std::string_view name) : StreamFileError("file '" + std::string(name) + "' not found") { }
};

class CreateError final : public StreamFileError {
public:
    explicit CreateError(std::string_view name) : StreamFileError("unable to create file '" + std::string(name) + "'")
    {
    }
};

}  // namespace vellir
