// Simulated values in a CSV file with a header row of species names and one
// row per simulation, matched to a study's species by name, never by position.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vardelm {

// A CSV file that cannot be used; the message names the file, the line and the species.
struct SpeciesValuesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SpeciesValues {
    std::vector<std::string> species;  // as the header names them, in its order
    std::size_t simulations = 0;
    std::vector<double> values;  // simulation by simulation, in header order
};

// Reads the CSV text; `source` names it in messages. Fields may be quoted
// ("" for a quote inside), lines end with LF, CR LF or CR, and every value is
// a decimal number.
SpeciesValues parseSpeciesValues(const std::string& text, const std::string& source);

// True when the first field of the text's first line is no number, so the
// line is a header of names rather than values.
bool startsWithSpeciesHeader(const std::string& text);

// The values simulation by simulation in the order of `species`, each column
// found by its name; refuses a species the header lacks and a name that is no
// species (`speciesWhat` says where the species come from, e.g. "the tree").
std::vector<double> valuesInSpeciesOrder(const SpeciesValues& data, const std::vector<std::string>& species,
                                         const std::string& speciesWhat, const std::string& source);

}  // namespace vardelm
