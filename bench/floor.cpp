// The file work a run cannot avoid, with nothing parsed or computed: the data
// file read once; for every simulation the distance file opened, read whole,
// closed and compared with the bytes of the reading before; then that
// simulation's bytes appended to the statistics file and to the correlogram
// file, each opened and closed again. The bytes appended are those a run of
// the program wrote (the reference files, cut into simulations: NDC lines of
// the statistics file, one line of the correlogram file). Run in the case's
// folder; prints how many readings differed from the one before, so that
// nothing is optimised away.
//
// usage: floor NSIM NDC DATA DISTANCE STATREF CORRREF STATOUT CORROUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The whole file, read in blocks until the end; exits when it cannot be read.
std::vector<char> readWhole(const char* name, std::vector<char> bytes = {}) {
    const int descriptor = open(name, O_RDONLY);
    if (descriptor < 0) {
        std::perror(name);
        std::exit(2);
    }
    bytes.clear();
    struct stat info {};
    if (fstat(descriptor, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char block[65536];
    for (;;) {
        const ssize_t count = read(descriptor, block, sizeof block);
        if (count < 0) {
            std::perror(name);
            std::exit(2);
        }
        if (count == 0) break;
        bytes.insert(bytes.end(), block, block + count);
    }
    close(descriptor);
    return bytes;
}

// The offsets at which `bytes` is cut into pieces of `lines` lines each.
std::vector<std::size_t> cuts(const std::vector<char>& bytes, const long lines) {
    std::vector<std::size_t> offsets{0};
    long seen = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        if (bytes[k] == '\n' && ++seen == lines) {
            offsets.push_back(k + 1);
            seen = 0;
        }
    return offsets;
}

void append(const char* name, const char* bytes, const std::size_t count) {
    const int descriptor = open(name, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (descriptor < 0 || (count > 0 && write(descriptor, bytes, count) != static_cast<ssize_t>(count))) {
        std::perror(name);
        std::exit(2);
    }
    close(descriptor);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: floor NSIM NDC DATA DISTANCE STATREF CORRREF STATOUT CORROUT\n");
        return 2;
    }
    const long simulations = std::atol(argv[1]);
    const long classes = std::atol(argv[2]);
    // The bytes to append; reading them is set-up, not part of a run's work,
    // but it is small beside it.
    const std::vector<char> statistics = readWhole(argv[5]);
    const std::vector<char> correlograms = readWhole(argv[6]);
    const std::vector<std::size_t> statCuts = cuts(statistics, classes);
    const std::vector<std::size_t> corrCuts = cuts(correlograms, 1);
    if (classes > 0 && static_cast<long>(statCuts.size()) <= simulations) {
        std::fprintf(stderr, "%s holds fewer than %ld simulations\n", argv[5], simulations);
        return 2;
    }
    if (static_cast<long>(corrCuts.size()) <= simulations) {
        std::fprintf(stderr, "%s holds fewer than %ld simulations\n", argv[6], simulations);
        return 2;
    }

    const std::vector<char> data = readWhole(argv[3]);
    std::vector<char> last;
    std::vector<char> distances;
    long changes = 0;
    for (long i = 0; i < simulations; ++i) {
        distances = readWhole(argv[4], std::move(distances));
        if (distances != last) {
            ++changes;
            last = distances;
        }
        const auto k = static_cast<std::size_t>(i);
        if (classes > 0)
            append(argv[7], statistics.data() + statCuts[k], statCuts[k + 1] - statCuts[k]);
        else
            append(argv[7], nullptr, 0);
        append(argv[8], correlograms.data() + corrCuts[k], corrCuts[k + 1] - corrCuts[k]);
    }
    std::printf("%zu data bytes, %ld distinct readings\n", data.size(), changes);
    return 0;
}
