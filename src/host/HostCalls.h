// The file-system calls of the host, gathered in one place so that tests can
// make the host refuse or fail (a missing folder, a lock, a refused read, a
// write that stores fewer bytes than asked). Every file operation of the
// program goes through `hostCalls()`.
#pragma once

#include <sys/types.h>

namespace vardelm {

struct HostCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int descriptor, void* buffer, size_t count);
    ssize_t (*write)(int descriptor, const void* buffer, size_t count);
    off_t (*seek)(int descriptor, off_t offset, int whence);
    int (*close)(int descriptor);
    int (*lock)(int descriptor, int operation);     // as flock(2)
    int (*truncate)(int descriptor, off_t length);  // as ftruncate(2)
};

// The calls in use; the default is the host's own.
HostCalls& hostCalls();

// The host's own calls, for a test to restore what it replaced.
HostCalls realHostCalls();

}  // namespace vardelm
