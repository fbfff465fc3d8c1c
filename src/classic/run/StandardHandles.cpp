/*
 * Tests handles 0, 1 and 2 in rising order and fills the closed ones; with 0 and 1 both closed,
 * filling 0 first lets the next open return 1.
 */
#include "classic/run/StandardHandles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace vardelm {

void openClosedStandardHandles() {
    for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: the closed handle itself.
        const int opened = ::open("/dev/null", handle == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != handle) ::close(opened);
    }
}

}  // namespace vardelm
