// Whole transfers on a POSIX descriptor: a signal or a short count never
// cuts a read or a write short unnoticed.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace fdio {

// One read of up to size bytes, retried when a signal interrupts it; the
// count read (0 at the end), or -1 on failure.
ssize_t ReadSome(int fd, void* buffer, size_t size);

// Reads until size bytes have come or the end is met; the count read, or -1
// on failure.
ssize_t ReadFull(int fd, void* buffer, size_t size);

// Appends everything up to the end to text; false on failure.
bool ReadToEnd(int fd, std::string& text);

// Writes all size bytes, however many calls it takes; false when any write
// fails or writes nothing.
bool WriteAll(int fd, const void* data, size_t size);

// Copies everything from one descriptor's position to its end onto the
// other; false when a read or a write fails.
bool CopyToEnd(int from, int to);

}  // namespace fdio
