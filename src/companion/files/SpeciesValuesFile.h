// Simulated values in a table that names the species, matched to a study's
// species by name, never by position. The table is a CSV file or one of the
// forms R writes: the field separator (comma, tab, semicolon or blanks) is
// found from the first line, fields may be quoted ("" for a quote inside),
// blanks around fields are ignored, lines end with LF, CR LF or CR. The
// species are in columns (a header row of names, one simulation a row) or
// in rows (a first column of names, one simulation a column); a first
// column of labels (R's row names, under an empty header cell or a header
// one field short) is told from the values.
//
// A large table is read in two passes over its text, each by several
// threads a window of the text at a time: the first finds its lines and
// names, the second reads its values straight into the study's order, so
// that neither the text nor a copy of the values is held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "companion/files/NameIndex.h"
#include "companion/files/TableLines.h"
#include "companion/study/StudyInput.h"

namespace vardelm {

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

// A table whose species and simulations are known and whose values are yet
// to be read, in one more pass over the text.
struct SpeciesTable {
    SpeciesValues shape;   // all but the values
    TableOutline outline;  // its header or first fields taken as shape.species
    std::string source;
    bool speciesInRows = false;
    std::size_t skip = 0;       // fields before the values on each line
    std::size_t firstData = 0;  // the outline's first line of values
    std::size_t lastData = 0;   // and the line after its last
    TableReading reading;
    NameIndex nameIndex;  // of shape.species
};

// Where the table holds its species and how many simulations; `candidates`,
// the species the study may hold, tell a first column of species names from
// other labels. Refuses a table that holds no simulation, names no species
// or names one twice, or whose lines hold unequal numbers of values.
SpeciesTable speciesTableOf(TableOutline outline, const std::string& source, SpeciesLayout layout,
                            const std::vector<std::string>& candidates, const TableReading& reading = {});

// The values simulation by simulation in the order of `species`, each found
// by its name; refuses a species the table lacks and a name that is no
// species (`speciesWhat` says where the species come from, e.g. "the tree"),
// and a value that is no number.
SimulatedValues speciesTableValues(const SpeciesTable& table, const std::vector<std::string>& species,
                                   const std::string& speciesWhat);

// Refuses the first value of the table that is no number, if any.
void requireTableValues(const SpeciesTable& table);

// Reads the table `text` whole (`source` names it in messages), its values
// in the table's order.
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
