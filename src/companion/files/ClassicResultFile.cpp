#include "companion/files/ClassicResultFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/RunError.h"
#include "host/HostFiles.h"

namespace vardelm {

void openResultFile(AppendFile& file, const std::string& path) {
    if (path.empty()) fail(52);
    struct stat status {};
    const bool pipe = ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    // Appending writes at the end the host finds at each write, as the
    // classic run's do.
    const int flags = pipe ? O_WRONLY | O_NOCTTY | O_CLOEXEC : O_RDWR | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC;
    int descriptor;
    do descriptor = ::open(path.c_str(), flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) fail(appendingRefusal(errno));
    openClaimedForAppend(file, claimForAppending(descriptor));
}

}  // namespace vardelm
