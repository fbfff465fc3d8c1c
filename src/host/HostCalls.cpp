/*
 * Builds the table of host calls once, on first use; an entry replaced through the reference
 * serves later callers too.
 */
#include "host/HostCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vardelm {

namespace {

// ::open is variadic and does not fit the table's pointer with three fixed parameters.
int hostOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

HostCalls realHostCalls() {
    return HostCalls{hostOpen, ::read, ::pread, ::write, ::lseek, ::close, ::flock, ::ftruncate};
}

HostCalls& hostCalls() {
    static HostCalls calls = realHostCalls();
    return calls;
}

}  // namespace vardelm
