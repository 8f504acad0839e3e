#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran::abc::detail {

// An append-only output file with a write buffer; large pieces go to the file directly. Errors
// throw AlembicError "cannot write '<name>': <system reason>", and after one every further
// call fails the same way.
class FileSink {
public:
    // Creates or truncates the file; throws AlembicError "cannot create '<name>': <reason>".
    // `name` is the path used in messages.
    FileSink(const std::string& file, const std::string& name);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // The file offset of the next appended byte.
    uint64_t position() const { return position_; }
    void append(const void* data, std::size_t size);
    // Writes the buffered bytes to the file.
    void flush();
    // Writes bytes at an earlier offset, after everything appended so far.
    void patch(uint64_t offset, const void* data, std::size_t size);
    // Flushes and closes the file; throws when anything failed.
    void close();
    // Closes without reporting errors.
    void abandon();

private:
    void checkUsable() const;
    void writeAll(const void* data, std::size_t size);
    [[noreturn]] void fail(int error);

    std::string name_;
    int fd_ = -1;
    bool failed_ = false;
    uint64_t position_ = 0;
    std::vector<unsigned char> buffer_;
};

} // namespace velloran::abc::detail
