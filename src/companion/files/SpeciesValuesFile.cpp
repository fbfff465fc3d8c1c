/*
 * Turns the outline of a table into a SpeciesTable, then reads its values in a second pass over
 * the same text. speciesTableOf comes first: it settles where names, labels and values stand,
 * takes the names out of the outline and checks that the lines are equally wide, and the second
 * pass relies on the skip and line range it sets. readValues makes that pass for every caller,
 * writing in the study's order, in the table's own order, or nowhere when the values are only
 * checked. Its threads share the output array without locks, because each value has a slot of its
 * own. Text that no longer agrees with its outline ends the pass with a CommandError.
 */
#include "companion/files/SpeciesValuesFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "companion/files/CommandError.h"
#include "companion/files/ParallelPieces.h"
#include "companion/files/SpeciesNames.h"
#include "host/HostMemory.h"
#include "text/NumberSyntax.h"
#include "text/ShownText.h"

namespace vardelm {

namespace {

std::string lineWhere(const std::string& source, const std::size_t line) {
    return source + ":" + std::to_string(line) + ": ";
}

std::string valueCount(const std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// Where a table holds its species, its labels and its header.
struct Layout {
    bool speciesInRows = false;
    bool labels = false;  // the first field of each line is a label, not a value
    bool header = true;   // the first line names columns
};

// The candidate species of a table, indexed when first asked.
struct Candidates {
    // Both references are borrowed, so the list and the work must outlive this object.
    const std::vector<std::string>& names;
    const ParallelWork& work;
    // Stays empty until areSpecies is asked about two names or more, and then serves the later
    // questions too.
    std::optional<NameIndex> index;
};

// Pieces of a list of `count` names for the threads of `work`.
std::size_t piecesOf(const std::size_t count, const ParallelWork& work) {
    // Never 0, so callers can divide by it, and at most four pieces a thread: 10000 names give
    // 10000 / 4096 + 1 = 3 pieces even with one thread.
    return std::min<std::size_t>(count / 4096 + 1, std::size_t{4} * std::max(work.threads, 1u));
}

// True when `names` are among the candidate species, each once.
bool areSpecies(const std::span<const std::string> names, Candidates& candidates) {
    // An empty list proves nothing: a lone header line has no first fields below it and must not
    // pass for a column of species.
    if (names.empty()) return false;
    const ParallelWork& work = candidates.work;
    const std::vector<std::string>& known = candidates.names;
    if (names.size() == 1) {
        // One name, looked for without an index.
        const std::size_t pieces = piecesOf(known.size(), work);
        std::atomic<bool> found{false};
        runItems(work, pieces, [&](const std::size_t p) {
            // Each piece ends where the next begins, so no name is missed or looked at twice:
            // 10000 names in 3 pieces split at 3333 and 6666.
            for (std::size_t i = known.size() * p / pieces; i < known.size() * (p + 1) / pieces; ++i)
                if (sameSpecies(known[i], names[0])) {
                    found.store(true, std::memory_order_relaxed);
                    return;
                }
        });
        return found.load();
    }
    if (!candidates.index) candidates.index = indexNames(known, work);
    // One byte a candidate, not a vector<bool>, whose packed bits std::atomic_ref could not refer
    // to.
    std::vector<std::uint8_t> taken(known.size(), 0);
    const std::size_t pieces = piecesOf(names.size(), work);
    std::atomic<bool> all{true};
    runItems(work, pieces, [&](const std::size_t p) {
        for (std::size_t k = names.size() * p / pieces; k < names.size() * (p + 1) / pieces; ++k) {
            const std::size_t c = candidates.index->find(known, names[k]);
            // The exchange marks the candidate and tells whether it was marked already in one
            // step, so when two threads meet the same species, one of them is sure to see the mark
            // and refuse the list.
            if (c == NameIndex::none || std::atomic_ref<std::uint8_t>(taken[c]).exchange(1) != 0) {
                all.store(false, std::memory_order_relaxed);
                return;
            }
            // A failure in another piece is looked for once in 1024 names, which keeps the shared
            // flag out of most turns. Stopping early cannot alter the answer, which is false by
            // then.
            if ((k & 1023) == 0 && !all.load(std::memory_order_relaxed)) return;
        }
    });
    return all.load();
}

// The lines of a table from the first that holds fields to the last.
struct TableLines {
    const TableOutline& outline;
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - first; }
    // Here k counts from `first`, so span(0) is the header or the first line of values even when
    // empty lines stand before it.
    const TableLineSpan& span(std::size_t k) const { return outline.lines[first + k]; }
    const std::string& firstField(std::size_t k) const { return outline.firstFields[first + k]; }
};

// A view into the outline, good only until speciesTableOf moves the names out. `from` must not
// exceed size(), as the subtraction is unsigned.
std::span<const std::string> firstFields(const TableLines& lines, const std::size_t from) {
    return std::span<const std::string>(lines.outline.firstFields).subspan(lines.first + from, lines.size() - from);
}

// Needs at least one line. The readings are tried in turn: the layout asked for, a table without a
// header whose first fields are all species, a header over a first column of species, and failing
// these, species in columns. One unknown or repeated name in the first column is enough to reach
// the last of them.
Layout layoutOf(const TableLines& lines, const SpeciesLayout asked, Candidates& candidates) {
    const std::vector<std::string>& first = lines.outline.header;
    const bool emptyCorner = first[0].empty();
    // Such a header has no cell above the labels: "A,B" over "r1,0.5,0.7" is 2 fields over 3.
    const bool shortHeader = lines.size() > 1 && lines.span(1).fields == first.size() + 1;
    bool labelColumn = emptyCorner || shortHeader;
    if (!labelColumn && lines.size() > 1) {
        // A first column that holds no number under a header cell that is
        // no species labels the lines.
        labelColumn = true;
        for (std::size_t k = 1; k < lines.size() && labelColumn; ++k)
            labelColumn = lines.span(k).fields > 0 && !isNumberField(lines.firstField(k));
        // Under a header cell that is a species, the column holds values, however bad. Calling
        // them labels would skip them, while as values the second pass refuses them with their
        // line and column.
        if (labelColumn && areSpecies(std::span<const std::string>(first).first(1), candidates)) labelColumn = false;
    }
    // When columns are asked for, only the header's shape makes a label column. Words under a
    // named header cell are then read as values and refused.
    if (asked == SpeciesLayout::columns) return {false, emptyCorner || shortHeader, true};
    // Species in rows, with or without a header line: without one, the first
    // line is a species and its values.
    bool fromFirstLine = true;
    // The first field is left out, being the species if this line holds values: "A,0.5,0.7" may be
    // such a line, "name,s1,s2" may not.
    for (std::size_t c = 1; c < first.size() && fromFirstLine; ++c) fromFirstLine = isNumberField(first[c]);
    // Numbers alone do not settle it, since a header may number its simulations: "name,1,2" stays
    // a header as long as "name" is not among the candidates.
    const bool headerless = fromFirstLine && first.size() > 1 && !emptyCorner && !shortHeader &&
                            areSpecies(firstFields(lines, 0), candidates);
    // Names in the first column are not required to be candidates here; matchSpecies refuses an
    // unknown one later and can name it.
    if (asked == SpeciesLayout::rows) return {true, true, !headerless};
    if (headerless) return {true, true, false};
    if (labelColumn && areSpecies(firstFields(lines, 1), candidates)) return {true, true, true};
    return {false, labelColumn, true};
}

// Where the values of a line go: values[at[name] + simulation x n] when
// `values` is given; nowhere when the values are only checked.
struct ValueTarget {
    // Read only when `values` is set, so a target that just checks leaves both null.
    const std::vector<std::size_t>* at = nullptr;
    double* values = nullptr;
};

// Reads the value in field `c` (counted from 0) of the table's line `k`;
// refuses one that is no number.
void readField(const SpeciesTable& table, const std::size_t k, const std::size_t c, std::string_view field,
               const ValueTarget& target) {
    if (c < table.skip) return;
    const std::vector<std::string>& names = table.shape.species;
    const std::size_t n = names.size();
    const std::size_t row = k - table.firstData;
    // The layout decides which of line and field is the species. With species in rows and one
    // label, field 4 of the third line of values is species 2 in simulation 4 - 1 = 3.
    const std::size_t name = table.speciesInRows ? row : c - table.skip;
    const std::size_t simulation = table.speciesInRows ? c - table.skip : row;
    // Text that changed after it was outlined can hold more fields than expected. The surplus is
    // dropped before it could be written outside the array, and the count in readLineValues then
    // refuses the line.
    if (name >= n || simulation >= table.shape.simulations) return;
    double value = 0;
    const DecimalReading reading = readDecimal(field, value);
    if (reading != DecimalReading::number)
        throw SpeciesValuesError(lineWhere(table.source, table.outline.lines[k].number) + "column " +
                                 std::to_string(c + 1) + ", the value of species \"" + names[name] + "\", " +
                                 shownText(field) + ", " + decimalProblem(reading, field));
    // `at` gives each name a different position, so no two fields share a slot and threads need no
    // lock.
    if (target.values != nullptr) target.values[simulation * n + (*target.at)[name]] = value;
}

[[noreturn]] void changedWhileRead(const SpeciesTable& table) {
    throw CommandError{table.source + ": changed while it was read"};
}

// Reads the values of line `k`, whose text is `content`.
void readLineValues(const SpeciesTable& table, const std::size_t k, const std::string_view content,
                    const ValueTarget& target) {
    const TableLineSpan& span = table.outline.lines[k];
    // The length is compared before the fields are read and their number afterwards; a change that
    // keeps both is left to the textChanged checks in readValues.
    if (content.size() != span.length) changedWhileRead(table);
    std::size_t fields = 0;
    if (span.plain) {
        forEachPlainField(content, table.outline.separator, 0, [&](std::string_view field, std::size_t c) {
            readField(table, k, c, field, target);
            ++fields;
        });
    } else {
        // Only a plain line can be split at its separators alone. TableReader counts columns from
        // 1 where readField counts from 0, hence column - 1.
        TableReader reader(content, table.source, table.outline.separator, span.number);
        std::size_t contentEnd = 0;
        fields = reader.line(
            [&](std::string_view field, std::size_t column) { readField(table, k, column - 1, field, target); },
            contentEnd);
    }
    if (fields != span.fields) changedWhileRead(table);
}

// A share of the work of a window: whole lines, or a part of one long plain
// line from a field on.
struct ValuePiece {
    std::size_t firstLine = 0;
    std::size_t endLine = 0;  // lines firstLine .. endLine - 1, when no part
    bool part = false;
    std::size_t begin = 0;  // the part: its bytes in the line
    std::size_t end = 0;
    std::size_t firstField = 0;  // found by counting the separators before it
};

// The second pass: every line of values, a window of the text at a time.
// Lines are shared out whole; a plain line longer than a share is cut after
// separators into parts, whose fields are numbered by counting the
// separators in the parts before them.
void readValues(const SpeciesTable& table, const ValueTarget& target) {
    const TableOutline& outline = table.outline;
    const char separator = outline.separator;
    const unsigned threads = table.reading.work.parallel() ? table.reading.work.threads : 1;
    const std::size_t window = std::max<std::size_t>(table.reading.window, 1);
    // Asked before the first window and again after the last, so that a change in between is
    // noticed even when every line kept its length and number of fields.
    if (textChanged(outline.text)) changedWhileRead(table);
    // The same buffer serves every window, so views into one window must not be kept for the next
    // turn.
    TextBuffer& buffer = outline.buffer;
    std::size_t k = table.firstData;
    while (k < table.lastData) {
        // Lines from k on while they fit the window; at least one.
        const std::uint64_t start = outline.lines[k].offset;
        // Taking line k whatever its length makes each turn advance. With a window of 100 bytes
        // and lines of 39 bytes at offsets 0, 40 and 80, two are taken: 40 + 39 = 79 fits, 80 + 39
        // = 119 does not.
        std::size_t last = k + 1;
        while (last < table.lastData && outline.lines[last].offset + outline.lines[last].length - start <= window)
            ++last;
        const std::uint64_t end = outline.lines[last - 1].offset + outline.lines[last - 1].length;
        const std::string_view text =
            textWindow(outline.text, start, static_cast<std::size_t>(end - start), buffer, table.reading.work);
        // contentOf relies on the full window: substr would cut a line short without notice, or
        // throw if the line began past the end.
        if (text.size() != end - start) changedWhileRead(table);
        const auto contentOf = [&](const std::size_t line) {
            return text.substr(static_cast<std::size_t>(outline.lines[line].offset - start),
                               outline.lines[line].length);
        };
        // The larger of the smallest piece allowed and an even split of this window, so a short
        // window is not scattered over many tiny pieces.
        const std::size_t share = std::max<std::size_t>(std::max<std::size_t>(table.reading.piece, 1),
                                                        text.size() / (threads * kPiecesPerThread) + 1);
        std::vector<ValuePiece> pieces;
        // Bytes in the group of whole lines being filled; 0 means that the next line opens a new
        // piece.
        std::size_t groupBytes = 0;
        for (std::size_t line = k; line < last; ++line) {
            const TableLineSpan& span = outline.lines[line];
            if (span.plain && span.length > share) {
                const std::string_view content = contentOf(line);
                std::size_t from = 0;
                while (from < content.size()) {
                    // The cut falls after the first separator at least a share further on, so no
                    // field is divided: with a share of 4, "1.5,2.5,3.5" becomes "1.5,2.5," and
                    // "3.5".
                    std::size_t cut = content.find(separator, std::min(content.size(), from + share));
                    cut = cut == std::string_view::npos ? content.size() : cut + 1;
                    pieces.push_back({line, line + 1, true, from, cut, 0});
                    from = cut;
                }
                // Closes the group before the parts, so that whole lines after them start a new
                // piece and the pieces stay in line order.
                groupBytes = 0;
                continue;
            }
            if (groupBytes == 0 || pieces.empty() || pieces.back().part)
                pieces.push_back({line, line + 1});
            else
                pieces.back().endLine = line + 1;
            // The extra 1 stands for the line's end and keeps the sum above 0 while a group is
            // open.
            groupBytes += span.length + 1;
            if (groupBytes >= share) groupBytes = 0;
        }
        // The fields before each part.
        std::vector<std::size_t> separators(pieces.size(), 0);
        // Counting the separators needs no field numbers, so the parts can be counted in parallel;
        // the loop after it adds the counts up in order.
        forEachPiece(pieces.size(), table.reading.work, [&](const std::size_t p) {
            const ValuePiece& piece = pieces[p];
            if (!piece.part) return;
            const std::string_view part = contentOf(piece.firstLine).substr(piece.begin, piece.end - piece.begin);
            separators[p] = static_cast<std::size_t>(std::count(part.begin(), part.end(), separator));
        });
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            if (!pieces[p].part) continue;
            const bool first = p == 0 || !pieces[p - 1].part || pieces[p - 1].firstLine != pieces[p].firstLine;
            // Parts "1.5,2.5," and "3.5" hold 2 and 0 separators, so the second starts at field 0
            // + 2 = 2. A part whose neighbour belongs to another line starts again at 0.
            pieces[p].firstField = first ? 0 : pieces[p - 1].firstField + separators[p - 1];
            const bool lastPart =
                p + 1 == pieces.size() || !pieces[p + 1].part || pieces[p + 1].firstLine != pieces[p].firstLine;
            // The last field has no separator after it, hence the 1: 2 + 0 + 1 = 3 fields. Parts
            // do not go through readLineValues, so their line's field count is checked here,
            // before any of its values is read.
            if (lastPart && pieces[p].firstField + separators[p] + 1 != outline.lines[pieces[p].firstLine].fields)
                changedWhileRead(table);
        }
        forEachPiece(pieces.size(), table.reading.work, [&](const std::size_t p) {
            const ValuePiece& piece = pieces[p];
            if (!piece.part) {
                for (std::size_t line = piece.firstLine; line < piece.endLine; ++line)
                    readLineValues(table, line, contentOf(line), target);
                return;
            }
            std::string_view part = contentOf(piece.firstLine).substr(piece.begin, piece.end - piece.begin);
            // Left in place, that separator would yield an empty field, numbered like the first
            // field of the next part. A separator that ends the line itself stays, since an empty
            // last field does follow it.
            if (piece.end < contentOf(piece.firstLine).size())
                part.remove_suffix(1);  // the separator after its last field
            forEachPlainField(part, separator, piece.firstField, [&](std::string_view field, std::size_t c) {
                readField(table, piece.firstLine, c, field, target);
            });
        });
        k = last;
    }
    // By now the target is filled; the exception keeps callers from returning those values.
    if (textChanged(outline.text)) changedWhileRead(table);
}

}  // namespace

SpeciesTable speciesTableOf(TableOutline outline, const std::string& source, const SpeciesLayout asked,
                            const std::vector<std::string>& candidates, const TableReading& reading) {
    SpeciesTable table;
    table.outline = std::move(outline);
    table.source = source;
    table.reading = reading;
    // Refers to the outline inside `table`, as the parameter has been moved from. `lines` is built
    // on it too, so both see the names leave below.
    const TableOutline& o = table.outline;
    TableLines lines{o, 0, o.lines.size()};
    while (lines.first < lines.end && o.lines[lines.first].fields == 0) ++lines.first;
    while (lines.end > lines.first && o.lines[lines.end - 1].fields == 0) --lines.end;
    // Empty lines at either end have been dropped by now; one between lines with fields is refused
    // below with its number.
    if (lines.size() == 0)
        throw SpeciesValuesError(source + ": is empty; its first line names the species, or its first column does");
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines.span(k).fields == 0)
            throw SpeciesValuesError(lineWhere(source, lines.span(k).number) +
                                     "is empty; every line of the table holds values");
    Candidates known{candidates, reading.work, {}};
    const Layout layout = layoutOf(lines, asked, known);
    const std::size_t firstData = layout.header ? 1 : 0;
    if (firstData >= lines.size())
        throw SpeciesValuesError(source + (layout.speciesInRows
                                               ? ": names no species in its first column, only its header"
                                               : ": holds no simulation, only the names of the species"));
    const std::size_t skip = layout.labels ? 1 : 0;
    const std::size_t headerLine = lines.span(0).number;

    // The names of the species and where each one's values stand, taken
    // from the outline, which needs them no more.
    std::vector<std::string> names;
    std::string namesWhat;
    // Either branch moves names out of the outline, so from here on lines.span may be used but
    // lines.firstField may not.
    if (layout.speciesInRows) {
        namesWhat = source + "'s first column";
        std::vector<std::string>& fields = table.outline.firstFields;
        names.assign(std::make_move_iterator(fields.begin() + static_cast<std::ptrdiff_t>(lines.first + firstData)),
                     std::make_move_iterator(fields.begin() + static_cast<std::ptrdiff_t>(lines.end)));
    } else {
        namesWhat = source + "'s header";
        std::vector<std::string>& header = table.outline.header;
        // Settled before the header is moved, as it needs its size. ",A,B" over "r1,1,2" has a
        // corner cell to drop; "A,B" over the same line has none, and both its cells are species.
        const bool cornerCell = layout.labels && !(lines.size() > 1 && lines.span(1).fields == header.size() + 1);
        for (std::size_t c = cornerCell ? 1 : 0; c < header.size(); ++c)
            if (header[c].empty())
                throw SpeciesValuesError(lineWhere(source, headerLine) + "column " + std::to_string(c + 1) +
                                         " of the header has no species name");
        if (cornerCell)
            names.assign(std::make_move_iterator(header.begin() + 1), std::make_move_iterator(header.end()));
        else
            names = std::move(header);
    }
    if (names.empty())
        throw SpeciesValuesError(lineWhere(source, headerLine) +
                                 "names no species: its only column is a first column of labels");
    // Finds something only with species in rows, where name k stands on line firstData + k; empty
    // header cells were refused above.
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k].empty())
            throw SpeciesValuesError(lineWhere(source, lines.span(firstData + k).number) +
                                     "column 1 has no species name");
    try {
        table.nameIndex = distinctNames(names, namesWhat, reading.work);
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what());
    }
    // Set only when the layout was inferred and a label column was passed over. It is added to the
    // message if the names then fail to match, as a misspelt species in the first column leads
    // here too.
    if (!layout.speciesInRows && layout.labels && asked == SpeciesLayout::fromFile)
        table.shape.hint =
            " (its first column does not name the species: with a first column of names, every one of them is "
            "a species)";

    // Every line of values holds as many fields as the first one.
    const std::size_t width = layout.speciesInRows ? lines.span(firstData).fields : skip + names.size();
    // The width includes the label: 3 species and a label make 4 fields. A shorter line let
    // through would leave slots unwritten, and a longer one would lose values in readField.
    for (std::size_t k = firstData; k < lines.size(); ++k) {
        const TableLineSpan& line = lines.span(k);
        if (line.fields == width) continue;
        const std::size_t held = line.fields - std::min(skip, line.fields);
        throw SpeciesValuesError(
            lineWhere(source, line.number) + "holds " + valueCount(held) + ", where " +
            (layout.speciesInRows
                 ? "line " + std::to_string(lines.span(firstData).number) + " holds " + valueCount(width - skip)
                 : "the header names " + std::to_string(names.size()) + " species"));
    }
    table.shape.simulations = layout.speciesInRows ? width - skip : lines.size() - firstData;
    // Only species in rows can get here, with names and nothing after them; in columns at least
    // one line of values is already certain.
    if (table.shape.simulations == 0)
        throw SpeciesValuesError(source + ": holds no simulation, only the names of the species");
    table.shape.species = std::move(names);
    table.shape.namesWhat = namesWhat;
    table.speciesInRows = layout.speciesInRows;
    table.skip = skip;
    // Counted in the outline's own lines, unlike k above: two empty lines and a header put the
    // first line of values at 2 + 1 = 3.
    table.firstData = lines.first + firstData;
    table.lastData = lines.end;
    return table;
}

SimulatedValues speciesTableValues(const SpeciesTable& table, const std::vector<std::string>& species,
                                   const std::string& speciesWhat) {
    std::vector<std::size_t> column;
    try {
        column = matchSpecies(species, table.shape.species, table.nameIndex, speciesWhat, table.shape.namesWhat,
                              table.reading.work);
    } catch (const SpeciesNameError& error) {
        // A value that is no number is refused before the names are matched.
        requireTableValues(table);
        // Reached only if the pass above found every value to be a number; otherwise its exception
        // has replaced this one.
        throw SpeciesValuesError(error.what() + table.shape.hint);
    }
    std::vector<std::size_t> at(table.shape.species.size());
    // Turns the match round, from study order to table order: column {2, 0, 1} gives at[2] = 0,
    // at[0] = 1, at[1] = 2. The names pair off one to one, so every entry is set.
    for (std::size_t s = 0; s < column.size(); ++s) at[column[s]] = s;
    // Every value is written once, by the threads that read it.
    SimulatedValues values;
    values.reserve(table.shape.simulations * species.size());
    // Has to follow reserve, which fixes the block's address; resize then stays within the
    // capacity and does not move it.
    adviseLargePages(values.data(), values.data() + values.capacity());
    values.resize(values.capacity());
    readValues(table, {&at, values.data()});
    return values;
}

// With an empty target readField still parses each value but stores none, so the exception is the
// only result.
void requireTableValues(const SpeciesTable& table) { readValues(table, {}); }

SpeciesValues parseSpeciesValues(const std::string& text, const std::string& source, const SpeciesLayout asked,
                                 const std::vector<std::string>& candidates) {
    const TableReading reading{{}, text.size() + 1};
    const SpeciesTable table =
        speciesTableOf(outlineTable(inputTextOf(text), source, reading), source, asked, candidates, reading);
    // A copy, because readValues still needs the names and the simulation count in the table.
    SpeciesValues data = table.shape;
    std::vector<std::size_t> at(data.species.size());
    // Each name keeps its own position, which leaves the values in the table's order.
    for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
    data.values.resize(data.simulations * data.species.size());
    readValues(table, {&at, data.values.data()});
    return data;
}

std::vector<double> valuesInSpeciesOrder(const SpeciesValues& data, const std::vector<std::string>& species,
                                         const std::string& speciesWhat) {
    std::vector<std::size_t> column;
    try {
        column = matchSpecies(species, data.species, speciesWhat, data.namesWhat);
    } catch (const SpeciesNameError& error) {
        throw SpeciesValuesError(error.what() + data.hint);
    }
    const std::size_t n = data.species.size();
    std::vector<double> values;
    values.reserve(data.simulations * n);
    // Simulation s starts at s * n: with n = 3 and column {2, 0, 1}, simulation 1 takes values 5,
    // 3 and 4.
    for (std::size_t s = 0; s < data.simulations; ++s)
        for (const std::size_t c : column) values.push_back(data.values[s * n + c]);
    return values;
}

bool startsWithSpeciesHeader(const std::string& text) {
    try {
        return outlineTable(inputTextOf(text), "", TableReading{{}, text.size() + 1}).firstLineNames;
    } catch (const SpeciesValuesError&) {
        // A text whose outline is refused counts as having a header, so true does not promise a
        // readable table.
        return true;
    }
}

}  // namespace vardelm
