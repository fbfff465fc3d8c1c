// Numbered failures of a run. Code that meets a failure condition calls
// `fail`, which throws a `RunError`; only the program's top level catches it,
// writes the report and ends the process (see Termination.h). Nothing in
// between may swallow it.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

namespace vardelm {

struct RunError {
    std::uint16_t number;
    std::uint16_t segment;  // the source file that raised it (see RunError.cpp)
    std::uint16_t offset;   // the line in that file
};

// Thrown when the interrupt key is pressed during a reply.
struct RunInterrupt {};

[[noreturn]] void fail(int number, std::source_location where = std::source_location::current());

// A fixed place for a report to name: a source file of the list in
// RunError.cpp and a line. A failure raised at one is reported at that
// address wherever the code that raises it lies, so that reports keep their
// addresses when code moves (host/HostFailureSites.h).
struct FailureSite {
    std::string_view file;
    std::uint16_t line;
};

[[noreturn]] void fail(int number, FailureSite site);

// The message of a failure number; a number with no entry gives the
// message of 255, "Unprintable error".
std::string_view failureMessage(int number);

}  // namespace vardelm
