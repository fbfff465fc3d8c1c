// Simulated traits as text: every value the shortest decimal that reads
// back as the same double, in the CSV forms that `vardelm analyse` reads and
// in the free layout of the classic data file. Lines end with LF.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vardelm {

// A name as a CSV field: in double quotes, a quote inside doubled.
std::string quotedField(const std::string& name);

// The header of species names, one simulation a row below it.
std::string speciesHeader(const std::vector<std::string>& names);

// One simulation's values separated by commas.
void appendCsvRow(std::string& text, std::span<const double> values);

// One simulation's values separated by blanks, the exponent marked "E".
void appendClassicRow(std::string& text, std::span<const double> values);

// The header of the transposed form, species in rows: an empty cell above
// the names, then "V" and the number of each simulation in the file.
std::string simulationsHeader(std::size_t firstSimulation, std::size_t count);

// One species' row of the transposed form: its name, then its value in each
// of `count` simulations, found in `values` (simulation by simulation, each
// `stride` values long) at `species`.
void appendSpeciesRow(std::string& text, const std::string& name, std::span<const double> values,
                      std::size_t stride, std::size_t species, std::size_t count);

}  // namespace vardelm
