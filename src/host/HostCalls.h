// The file-system calls of the host, gathered in one place so that tests can
// make the host refuse or fail (a missing folder, a lock, a refused read, a
// write that stores fewer bytes than asked). Every open, read, write, seek,
// close, lock and truncation of a data or result file goes through
// `hostCalls()`. Outside this seam, and not replaceable by a test:
// - looking at the file system: stat, opendir, readdir and getcwd in
//   host/HostPaths.cpp (folders, matching names, the current folder), stat
//   and fstat in host/HostFiles.cpp (kinds of file), and opendir, readdir and open in run/Restart.cpp (the program
//   file found and checked for a restart);
// - the terminal: the open of /dev/tty, isatty, fstat, ioctl and the
//   termios calls in console/Terminal.cpp;
// - the companion's own files (companion/NumberFile.cpp, OutputFile.cpp,
//   tree/TreeFile.cpp), which it opens and reports on by itself.
#pragma once

#include <sys/types.h>

namespace vardelm {

struct HostCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int descriptor, void* buffer, size_t count);
    ssize_t (*readAt)(int descriptor, void* buffer, size_t count, off_t offset);  // as pread(2)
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
