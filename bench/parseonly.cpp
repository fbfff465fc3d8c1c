// The floor under a run: the program's own number reader reading exactly the
// bytes a run reads (the data file once, the distance file once for every
// simulation), with nothing computed from the values. Run in the case's
// folder; prints the bytes read, the time taken and the rate on standard
// error, and a checksum of the values so that nothing is optimised away.
//
// usage: parseonly NSIM N   (reads data.txt and dist.txt)
#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "classic/input/NumberReader.h"

using namespace vardelm;

namespace {

long fileSize(const char* name) {
    struct stat info {};
    return stat(name, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

double readValues(const char* name, const long count) {
    NumberReader reader;
    openReader(reader, name);
    double sum = 0;
    for (long k = 0; k < count; ++k) sum += readNextValue(reader);
    closeReader(reader);
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: parseonly NSIM N\n");
        return 2;
    }
    const long simulations = std::atol(argv[1]);
    const long species = std::atol(argv[2]);
    const auto start = std::chrono::steady_clock::now();
    double checksum = readValues("data.txt", simulations * species);
    for (long i = 0; i < simulations; ++i) checksum += readValues("dist.txt", species * species);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const double bytes = static_cast<double>(fileSize("data.txt")) +
                         static_cast<double>(simulations) * static_cast<double>(fileSize("dist.txt"));
    std::fprintf(stderr, "%.0f bytes in %.3f s: %.1f MB/s\n", bytes, seconds.count(), bytes / 1e6 / seconds.count());
    std::printf("%.9g\n", checksum);
    return 0;
}
