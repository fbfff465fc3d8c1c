/*
 * Builds the input of a study by putting tree, names, distances and values into one species order,
 * which is fixed before the values are matched to it by name. Without a tree that order is the
 * names list's; with one it is the tip order, unless a names list gives another. When the tree is
 * to be pruned, the data's outline is read first, because it decides which tips stay. The second
 * function goes the same way for the distances alone. Problems with the data arrive as
 * SpeciesValuesError and leave as CommandError.
 */
#include "companion/files/NamedStudy.h"

#include <algorithm>
#include <optional>

#include "companion/files/CommandError.h"
#include "companion/files/DistanceFile.h"
#include "companion/files/SpeciesFiles.h"
#include "companion/files/SpeciesValuesFile.h"

namespace vardelm {

StudyInput readNamedStudy(const StudyFiles& files) {
    const std::string speciesWhat = files.tree.empty() ? "the names list" : "the tree";
    NamedDistances matrix;
    // Set only while a tree waits to be pruned; the steps below test it to tell that case from the
    // others, where the species are already known.
    std::optional<Tree> unpruned;
    Tree tree;
    std::vector<std::size_t> tipOfSpecies;
    // The species of a tree in its tip order or the names list's, with the
    // tree's matrix when it is needed.
    const auto takeTree = [&](Tree taken) {
        // Fills tree, tipOfSpecies and matrix together, so that entry s of the names and of the
        // distances belongs to tip tipOfSpecies[s].
        tree = std::move(taken);
        tipOfSpecies.resize(tree.tipNames.size());
        for (std::size_t s = 0; s < tipOfSpecies.size(); ++s) tipOfSpecies[s] = s;
        if (!files.names.empty())
            tipOfSpecies = tipsInNamedOrder(tree, readNamesFile(files.names), "the names list", files.work);
        // A million names are copied in pieces, side by side.
        constexpr std::size_t kNamesAPiece = std::size_t{1} << 16;
        matrix.names.assign(tipOfSpecies.size(), std::string());
        // The division rounds up: 70000 species make 2 pieces, the second taking 65536 to 69999.
        // The names were sized beforehand, so each piece writes only its own elements.
        runItems(files.work, (tipOfSpecies.size() + kNamesAPiece - 1) / kNamesAPiece, [&](const std::size_t piece) {
            const std::size_t end = std::min(tipOfSpecies.size(), (piece + 1) * kNamesAPiece);
            for (std::size_t s = piece * kNamesAPiece; s < end; ++s) matrix.names[s] = tree.tipNames[tipOfSpecies[s]];
        });
        // Without treeMatrix the matrix keeps its size but holds no values.
        matrix.distances = DistanceMatrix{matrix.names.size(), {}};
        if (files.treeMatrix) matrix.distances = reorderedDistances(patristicDistances(tree), tipOfSpecies);
    };
    if (files.tree.empty()) {
        matrix.names = readNamesFile(files.names);
        const std::size_t n = matrix.names.size();
        // A count of 0 means that none was given, so there is nothing to compare.
        if (files.species != 0 && files.species != n)
            throw CommandError{"--species " + std::to_string(files.species) + ", but " + files.names + " names " +
                               std::to_string(n) + " species"};
        matrix.distances = DistanceMatrix{n, readDistances(files.distances, n, files.numberRules)};
    } else if (files.prune) {
        // The tree is pruned to the species of the data, once those are read.
        unpruned = readTree(files.tree, files.work);
    } else {
        takeTree(readTree(files.tree, files.work));
    }
    const auto checkSpeciesCount = [&] {
        if (files.species != 0 && files.species != matrix.names.size())
            throw CommandError{"--species " + std::to_string(files.species) + ", but " + speciesWhat + " has " +
                               std::to_string(matrix.names.size()) + " species"};
    };
    // Before pruning matrix.names is still empty, so the check then waits until the pruned tree
    // has been taken.
    if (!unpruned) checkSpeciesCount();

    const std::string source = files.data == "-" ? "standard input" : files.data;
    const TableReading reading{files.work};
    StudyInput input;
    // Starts as true so that an error thrown by outlineTable itself is reported in its own words,
    // not as a missing header.
    bool namesFirst = true;  // the file's first line may name species
    bool blank = false;
    try {
        TableOutline outline = outlineTable(openInputText(files.data), source, reading);
        // Both flags are copied out here because the outline is moved away below, while the catch
        // at the end still needs them.
        namesFirst = outline.firstLineNames;
        blank = outline.blank;
        const SpeciesTable data = speciesTableOf(std::move(outline), source, files.speciesLayout,
                                                 unpruned ? unpruned->tipNames : matrix.names, reading);
        try {
            if (unpruned) {
                // From here on matrix.names holds the species left after pruning, which the count
                // check and the matching of the values rely on.
                takeTree(
                    prunedToNamed(*unpruned, data.shape.species, data.shape.namesWhat, input.droppedTips, files.work));
                unpruned.reset();
                checkSpeciesCount();
            }
            if (files.simulations != 0 && files.simulations != data.shape.simulations)
                throw CommandError{"--simulations " + std::to_string(files.simulations) + ", but " + source +
                                   " holds " + std::to_string(data.shape.simulations)};
        } catch (...) {
            // A value that is no number is refused first.
            requireTableValues(data);
            // Reached only when requireTableValues found nothing to refuse; the first problem then
            // goes on unchanged.
            throw;
        }
        input.values = speciesTableValues(data, matrix.names, speciesWhat);
        input.simulations = data.shape.simulations;
    } catch (const SpeciesValuesError& error) {
        // Species may be named by numbers, so a first line of numbers is only
        // suspected of being values once its names fail to match.
        if (namesFirst || blank) throw CommandError{error.what()};
        throw CommandError{source + ": has no header row of species names; with " +
                           (files.tree.empty() ? std::string("--names") : std::string("--tree")) +
                           " the values are matched to the species by name: name them in a header row (one "
                           "simulation a line) or in the first column (one simulation a column), or give values "
                           "in the order of a distance matrix with --dist, --species and --simulations"};
    }
    // Taken before the names are moved out of the matrix.
    const std::size_t n = matrix.names.size();
    input.species = n;
    input.names = std::move(matrix.names);
    input.distances = std::move(matrix.distances.values);
    input.tree = std::move(tree);
    input.tipOfSpecies = std::move(tipOfSpecies);
    return input;
}

NamedDistances treeDistancesPrunedToData(const std::string& tree, const std::string& data, std::size_t& dropped) {
    const Tree whole = readTree(tree);
    const std::string source = data == "-" ? "standard input" : data;
    SpeciesTable values;
    try {
        values =
            speciesTableOf(outlineTable(openInputText(data), source), source, SpeciesLayout::fromFile, whole.tipNames);
        // Only the species names are used below, but a data file with a bad value is still refused
        // here, before the distances are worked out.
        requireTableValues(values);
    } catch (const SpeciesValuesError& error) {
        throw CommandError{error.what()};
    }
    return prunedTreeDistances(whole, values.shape.species, values.shape.namesWhat, dropped);
}

}  // namespace vardelm
