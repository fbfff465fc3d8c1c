// Simulated values in a table that names the species, matched to a study's
// species by name, never by position. The table is a CSV file or one of the
// forms R writes: the field separator (comma, tab, semicolon or blanks) is
// found from the first line, fields may be quoted ("" for a quote inside),
// blanks around fields are ignored, lines end with LF, CR LF or CR. The
// species are in columns (a header row of names, one simulation a row) or
// in rows (a first column of names, one simulation a column); a first
// column of labels (R's row names, under an empty header cell or a header
// one field short) is told from the values.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vardelm {

// A table that cannot be used; the message names the file, the line, the
// column and the species.
struct SpeciesValuesError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where the species are: as the file shows (in rows when its first column
// names exactly the study's species, in columns otherwise), or as told.
enum class SpeciesLayout { fromFile, rows, columns };

struct SpeciesValues {
    std::vector<std::string> species;  // as the table names them, in its order
    std::string namesWhat;             // where the table names them, for messages ("v.csv's header")
    std::string hint;                  // added to a message when the names are not the species
    std::size_t simulations = 0;
    std::vector<double> values;  // simulation by simulation, in the table's order of species
};

// Reads the table `text` (`source` names it in messages); `candidates`, the
// species the study may hold, tell a first column of species names from
// other labels. Refuses a value that is no number and a table that holds no
// simulation.
SpeciesValues parseSpeciesValues(const std::string& text, const std::string& source, SpeciesLayout layout,
                                 const std::vector<std::string>& candidates);

// The values simulation by simulation in the order of `species`, each found
// by its name; refuses a species the table lacks and a name that is no
// species (`speciesWhat` says where the species come from, e.g. "the tree").
std::vector<double> valuesInSpeciesOrder(const SpeciesValues& data, const std::vector<std::string>& species,
                                         const std::string& speciesWhat);

// True when the first line of the text holds a field that is no number, so
// that it may name species rather than hold values.
bool startsWithSpeciesHeader(const std::string& text);

}  // namespace vardelm
