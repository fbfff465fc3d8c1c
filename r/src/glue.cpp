// The R functions of the package over vardelm's study library: trees given
// as ape's phylo objects, matrices of distances and traits, results as the
// columns of the command line's results table. Every C++ exception stops at
// this boundary and reaches R as an error condition with its message.
#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "companion/simulation/BranchTransitions.h"
#include "companion/simulation/TraitModel.h"
#include "companion/simulation/TraitWalk.h"
#include "companion/study/Alternative.h"
#include "companion/study/ClassProposals.h"
#include "companion/study/ClassRules.h"
#include "companion/study/DistanceClasses.h"
#include "companion/study/LimitList.h"
#include "companion/study/PartnerLists.h"
#include "companion/study/StudyCsv.h"
#include "companion/study/StudyError.h"
#include "companion/study/StudyInput.h"
#include "companion/study/StudyPermutations.h"
#include "companion/study/StudyRow.h"
#include "companion/study/StudySummary.h"
#include "companion/study/SummaryReport.h"
#include "companion/study/StudyAnalysis.h"
#include "companion/study/StudyComparison.h"
#include "companion/study/TestChoice.h"
#include "companion/study/CorrelogramPicture.h"
#include "companion/tree/PatristicDistances.h"
#include "companion/tree/Tree.h"

namespace {

using vardelm::Tree;

// The tree of a phylo object: `edge` its edge matrix (parent, child; tips
// 1..n, the root n + 1), `lengths` its edge.length. The nodes are put in
// preorder, the tips keep the order of tip.label.
Tree treeOfPhylo(const Rcpp::IntegerMatrix& edge, const Rcpp::NumericVector& lengths,
                 const Rcpp::CharacterVector& tipLabels, const int innerNodes) {
    // In a phylo object the tips come first, so zero-based numbers below `tips` are tips and the
    // rest up to `nodes` are inner nodes. With 3 tips and 2 inner nodes, numbers 0 to 2 are tips
    // and 3 and 4 are inner.
    const std::size_t tips = static_cast<std::size_t>(tipLabels.size());
    const std::size_t nodes = tips + static_cast<std::size_t>(innerNodes);
    const std::size_t edges = static_cast<std::size_t>(edge.nrow());
    if (edge.ncol() != 2) throw std::invalid_argument("the tree's edge matrix must have two columns");
    if (static_cast<std::size_t>(lengths.size()) != edges)
        throw std::invalid_argument("the tree needs a length for each of its " + std::to_string(edges) + " branches");
    // These three vectors are indexed by the phylo number less one, not by the preorder index of
    // the finished tree. The walk further down translates from one numbering to the other.
    std::vector<std::vector<std::size_t>> children(nodes);
    std::vector<double> lengthAbove(nodes, 0);
    std::vector<bool> hasParent(nodes, false);
    for (std::size_t e = 0; e < edges; ++e) {
        const int from = edge(static_cast<R_xlen_t>(e), 0);
        const int to = edge(static_cast<R_xlen_t>(e), 1);
        // The order of the conditions matters: `hasParent` is read only once `to` is known to be
        // in range. An NA in the matrix arrives as the smallest int and so fails the test against
        // 1. A node named twice as child is refused here, which leaves each node with at most one
        // parent.
        if (from < 1 || to < 1 || static_cast<std::size_t>(from) > nodes || static_cast<std::size_t>(to) > nodes ||
            hasParent[static_cast<std::size_t>(to - 1)])
            throw std::invalid_argument("the tree's edge matrix is not that of a tree (edge " + std::to_string(e + 1) +
                                        ")");
        const std::size_t child = static_cast<std::size_t>(to - 1);
        const double length = lengths[static_cast<R_xlen_t>(e)];
        // The name serves the error message alone and uses R's numbering: with 4 tips, child 5 is
        // reported as "inner node 6".
        const std::string name = child < tips ? "tip '" + std::string(tipLabels[static_cast<R_xlen_t>(child)]) + "'"
                                              : "inner node " + std::to_string(child + 1);
        // NA and NaN are not finite, so they are caught here with the infinities. A length of
        // exactly 0 is allowed.
        if (!std::isfinite(length) || length < 0)
            throw std::invalid_argument("the branch to " + name + " has length " +
                                        (Rcpp::NumericVector::is_na(length) ? std::string("NA")
                                                                            : std::to_string(length)) +
                                        "; branch lengths must be finite and not negative");
        hasParent[child] = true;
        lengthAbove[child] = length;
        children[static_cast<std::size_t>(from - 1)].push_back(child);
    }
    std::size_t root = nodes;
    // The search starts after the tips, so a tip without a parent is not taken as root; `root`
    // then keeps the value `nodes`, which means none was found.
    for (std::size_t n = tips; n < nodes; ++n)
        if (!hasParent[n]) root = n;
    // Each accepted edge gave a different child its parent, so nodes - 1 edges leave exactly one
    // node without one. For 3 tips and 2 inner nodes that is 4 edges. A cycle apart from the root
    // can still pass this count and is caught after the walk.
    if (root == nodes || edges + 1 != nodes) throw std::invalid_argument("the tree's edge matrix has no single root");

    Tree tree;
    // The zeros are overwritten when the walk meets each tip; the size check after the walk
    // ensures that no tip was left out.
    tree.tipNode.assign(tips, 0);
    tree.tipNames.reserve(tips);
    for (std::size_t t = 0; t < tips; ++t) tree.tipNames.emplace_back(tipLabels[static_cast<R_xlen_t>(t)]);
    // Preorder by an explicit stack, children in the order of the edge matrix.
    std::vector<std::pair<std::size_t, std::size_t>> stack = {{root, vardelm::kNoParent}};
    while (!stack.empty()) {
        // The pair is copied, not referenced, because the next line removes it from the stack.
        // `node` is a phylo number less one, while `parent` is already an index into the new tree.
        const auto [node, parent] = stack.back();
        stack.pop_back();
        // A node's index is its place in the order of visits. Its parent was appended earlier, so
        // every parent index is smaller than those of its children, and loops over the tree can
        // rely on that.
        const std::size_t index = tree.parent.size();
        tree.parent.push_back(parent);
        // The root has no branch above it and gets length 0, which keeps `branchLength` parallel
        // to `parent`.
        tree.branchLength.push_back(parent == vardelm::kNoParent ? 0 : lengthAbove[node]);
        if (node < tips) tree.tipNode[node] = index;
        // The stack gives back the last entry first, so the children are pushed in reverse:
        // children 4, 7, 9 go in as 9, 7, 4 and are visited as 4, 7, 9.
        for (auto child = children[node].rbegin(); child != children[node].rend(); ++child)
            stack.push_back({*child, index});
    }
    // Nodes in a cycle all have a parent but cannot be reached from the root, so the walk ends
    // with fewer nodes than announced. It cannot run forever, since no node has two parents and
    // the root has none.
    if (tree.parent.size() != nodes) throw std::invalid_argument("the tree's edge matrix does not connect its nodes");
    return tree;
}

// Threads for `requested` (0: every core).
unsigned threadsFor(const int requested) {
    // Negative requests fall through with 0 and also mean every core.
    if (requested > 0) return static_cast<unsigned>(requested);
    // The standard library may answer 0 when it cannot tell the number of cores; the maximum keeps
    // at least one thread, which the stride in inParallel needs.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(k, thread) for k in [0, count) on `threads` threads, each taking
// every threads-th item; the first exception is thrown again after all have
// ended.
template <class Work>
void inParallel(const std::size_t count, const unsigned threads, Work&& work) {
    // No more threads are used than there are items, but at least one even for a count of 0, which
    // then runs an empty loop. `used` is also the stride, so it must not be 0.
    const unsigned used = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
    // One slot per thread: each thread writes only its own, so no lock is needed, and the slots
    // are read after all threads have been joined.
    std::vector<std::exception_ptr> failures(used);
    const auto run = [&](const unsigned t) {
        // An exception that leaves the function of a std::thread ends the whole process, so it is
        // caught inside the thread and carried over to the caller.
        try {
            // Thread t takes items t, t + used, t + 2 used and so on. With 10 items on 4 threads,
            // thread 1 does 1, 5 and 9. An exception ends the rest of that thread's items, while
            // the other threads carry on with theirs.
            for (std::size_t k = t; k < count; k += used) work(k, t);
        } catch (...) {
            failures[t] = std::current_exception();
        }
    };
    // The calling thread does the share of thread 0 itself, so only used - 1 threads are started.
    // All are joined before anything is thrown, because `work` and `failures` belong to frames
    // that would otherwise be gone while threads still use them.
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < used; ++t) pool.emplace_back(run, t);
    run(0);
    for (std::thread& thread : pool) thread.join();
    // If several threads failed, the exception of the lowest thread number is thrown, not the
    // earliest in time, and the others are dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// The three ways to ask for classes, as they come from R. A null `limits` or a count of 0 means
// that this way was not used; chooseClasses insists on exactly one.
struct Choice {
    Rcpp::Nullable<Rcpp::NumericVector> limits;
    int equalPairs = 0;
    int equalWidth = 0;
    bool classic = false;
};

// The outcome of chooseClasses. The limits belong together with `compared`: callers sort those
// distances, not the ones they passed in. `note` is empty unless fewer classes were made than
// asked for.
struct Chosen {
    vardelm::ClassLimits limits;
    std::vector<double> compared;  // the distances as the rules compare them
    std::string note;
};

// The classes of a study from `limits`, or proposed by equal pairs or equal
// width, under vardelm's rules or the classic ones.
Chosen chooseClasses(const std::vector<double>& distances, const std::size_t species, const Choice& choice) {
    const vardelm::RuleSet rules = choice.classic ? vardelm::RuleSet::classic : vardelm::RuleSet::vardelm;
    Chosen chosen;
    // The classic rules work on distances converted by realDistances. The same converted values
    // serve the proposals here and the sorting by the callers, so limits and distances are
    // compared in one precision.
    chosen.compared = choice.classic ? vardelm::realDistances(distances) : distances;
    const int given = (choice.limits.isNotNull() ? 1 : 0) + (choice.equalPairs > 0 ? 1 : 0) + (choice.equalWidth > 0 ? 1 : 0);
    if (given != 1) throw std::invalid_argument("give exactly one of limits, equal_pairs and equal_width");
    std::vector<double> listed;
    if (choice.limits.isNotNull()) {
        const Rcpp::NumericVector limits(choice.limits.get());
        listed.assign(limits.begin(), limits.end());
        for (const double limit : listed)
            if (!std::isfinite(limit)) throw std::invalid_argument("limits: every limit must be a finite number");
        // Neighbouring limits bound a class, so n limits give n - 1 classes and a single one gives
        // none.
        if (listed.size() < 2) throw std::invalid_argument("limits: at least two limits are needed for one class");
    } else {
        const std::size_t asked = static_cast<std::size_t>(choice.equalPairs + choice.equalWidth);
        const vardelm::ClassProposal proposal =
            choice.equalPairs > 0 ? vardelm::proposeEqualPairs(chosen.compared, species, asked, rules)
                                  : vardelm::proposeEqualWidth(chosen.compared, species, asked, rules);
        // A proposal without two limits holds no class, and the subtraction below needs at least
        // one limit, since the sizes are unsigned.
        if (proposal.limits.size() < 2) throw std::invalid_argument("no pair of species to sort into classes");
        listed = proposal.limits;
        const std::size_t made = listed.size() - 1;
        // Getting fewer classes than asked for is no error: the note explains it and the caller
        // decides how to show it. The number of pairs counts each pair once, so 4 species give 4 *
        // 3 / 2 = 6.
        if (made < asked)
            chosen.note = std::string(choice.equalPairs > 0 ? "equal_pairs" : "equal_width") + " " +
                          std::to_string(asked) + ": " + std::to_string(made) + (made == 1 ? " class" : " classes") +
                          ", since the " + std::to_string(species * (species - 1) / 2) + " pairs lie at only " +
                          std::to_string(proposal.distinctDistances) +
                          " distinct distances and pairs at one distance share a class";
    }
    if (choice.classic) {
        // The classic limits are cast to vardelm::Real one by one, the counterpart of the
        // conversion of the distances above.
        std::vector<vardelm::Real> typed;
        for (const double limit : listed) typed.push_back(static_cast<vardelm::Real>(limit));
        chosen.limits = vardelm::classicClassLimits(typed);
    } else {
        // A StudyError about the limits is rethrown with a prefix that tells whether the user
        // typed them or they were proposed here, since the user can correct only the first kind
        // directly.
        try {
            chosen.limits = vardelm::ownClassLimits(listed);
        } catch (const vardelm::StudyError& error) {
            throw std::invalid_argument(std::string(choice.limits.isNotNull() ? "limits: " : "the proposed limits: ") +
                                        error.what());
        }
    }
    return chosen;
}

// Checks a distance matrix from R and copies it row by row into a plain vector, the layout the
// study functions take. The copy also means that later work needs no access to R's memory.
std::vector<double> squareMatrix(const Rcpp::NumericMatrix& matrix) {
    if (matrix.nrow() != matrix.ncol()) throw std::invalid_argument("the distance matrix must be square");
    const std::size_t n = static_cast<std::size_t>(matrix.nrow());
    std::vector<double> values(n * n);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b) {
            const double d = matrix(static_cast<R_xlen_t>(a), static_cast<R_xlen_t>(b));
            // NA and NaN are refused along with negative and infinite values. The message counts
            // species from 1, as R does.
            if (!std::isfinite(d) || d < 0)
                throw std::invalid_argument("the distance between species " + std::to_string(a + 1) + " and " +
                                            std::to_string(b + 1) +
                                            " is not a finite number of at least 0");
            // Row a, column b goes to a * n + b: with 4 species, the zero-based pair (1, 2) lands
            // at 6. R itself stores matrices by column, so the cells are copied one at a time.
            values[a * n + b] = d;
        }
    return values;
}

// The results of `rows` as the columns of the results table: its text
// written as the command line writes it, numbers read back exactly.
Rcpp::List resultColumns(const std::vector<vardelm::StudyRow>& rows, const bool permutations) {
    // The names come from the header that the command line writes, so the columns follow its
    // choice and order without a second list here.
    const std::string header = vardelm::csvHeader(permutations);
    std::vector<std::string> names;
    std::size_t start = 0;
    // Each name is taken when the separator after it is found, so the last one depends on the line
    // break that ends the header.
    for (std::size_t end = header.find_first_of(",\n"); end != std::string::npos;
         start = end + 1, end = header.find_first_of(",\n", start))
        names.push_back(header.substr(start, end - start));
    std::vector<std::vector<std::string>> cells(names.size());
    for (const vardelm::StudyRow& row : rows) {
        const std::string line = vardelm::csvLine(row, permutations);
        std::size_t from = 0;
        // The cells are cut at bare commas, without the quoting that tableColumns understands, so
        // this holds only while no cell from csvLine contains a comma. Every row adds one cell to
        // each column, which keeps the columns equally long.
        for (std::size_t c = 0; c < names.size(); ++c) {
            const std::size_t to = line.find_first_of(",\n", from);
            cells[c].push_back(line.substr(from, to - from));
            from = to + 1;
        }
    }
    Rcpp::List columns(names.size());
    for (std::size_t c = 0; c < names.size(); ++c) {
        // Text columns are recognised by name. A new one must be added here, or strtod would read
        // its words as 0.
        const bool text = names[c] == "reason" || names[c] == "alternative" || names[c] == "rules";
        if (text) {
            columns[static_cast<R_xlen_t>(c)] = Rcpp::wrap(cells[c]);
            continue;
        }
        // An empty cell stands for a missing value and becomes NA; passed to strtod it would turn
        // into 0.
        Rcpp::NumericVector numbers(static_cast<R_xlen_t>(cells[c].size()));
        for (std::size_t r = 0; r < cells[c].size(); ++r)
            numbers[static_cast<R_xlen_t>(r)] =
                cells[c][r].empty() ? NA_REAL : std::strtod(cells[c][r].c_str(), nullptr);
        columns[static_cast<R_xlen_t>(c)] = numbers;
    }
    columns.names() = Rcpp::wrap(names);
    return columns;
}

// A table as text (a header line, then rows of comma-separated cells, a
// cell in double quotes where it holds a comma or a quote) as columns:
// numbers where every cell of a column is one (empty cells as NA), text
// otherwise.
Rcpp::List tableColumns(const std::string& text) {
    // The text is read one character at a time, with `quoted` telling whether commas and line
    // breaks are content or separators.
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and the second is
            // skipped. This test must come before the one for a closing quote: "a ""b"", c" is
            // read as the single cell a "b", c.
            if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
                cell += '"';
                ++k;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // A moved-from string or vector is valid but its content is unspecified, so it is
            // cleared before it is filled again.
            cells.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            cells.push_back(std::move(cell));
            cell.clear();
            lines.push_back(std::move(cells));
            cells.clear();
        } else {
            cell += c;
        }
    }
    // A last line without a line break is still pending here and is added; after a final line
    // break both are empty, and no extra row appears.
    if (!cell.empty() || !cells.empty()) {
        cells.push_back(std::move(cell));
        lines.push_back(std::move(cells));
    }
    if (lines.empty()) return Rcpp::List();
    const std::vector<std::string>& names = lines.front();
    Rcpp::List columns(static_cast<R_xlen_t>(names.size()));
    for (std::size_t c = 0; c < names.size(); ++c) {
        std::vector<std::string> cells;
        // A row shorter than the header is filled up with empty cells, so that all columns get the
        // same length. Cells beyond the header are ignored.
        for (std::size_t r = 1; r < lines.size(); ++r) cells.push_back(c < lines[r].size() ? lines[r][c] : "");
        bool numeric = true;
        std::vector<double> numbers;
        for (const std::string& cell : cells) {
            // Empty cells do not decide the type: a column of numbers with gaps stays numeric, and
            // so does one that is entirely empty.
            if (cell.empty()) {
                numbers.push_back(NA_REAL);
                continue;
            }
            char* stop = nullptr;
            const double value = std::strtod(cell.c_str(), &stop);
            // strtod leaves `stop` at the first character it could not use. For "12" that is the
            // end of the string, for "12a" the letter, so a single such cell makes the whole
            // column text. The numbers collected so far are then discarded.
            numeric = numeric && *stop == '\0';
            numbers.push_back(value);
        }
        if (numeric)
            columns[static_cast<R_xlen_t>(c)] = Rcpp::wrap(numbers);
        else
            columns[static_cast<R_xlen_t>(c)] = Rcpp::wrap(cells);
    }
    columns.names() = Rcpp::wrap(names);
    return columns;
}

// The rows of a results data frame (the columns of the results table).
std::vector<vardelm::StudyRow> rowsOfColumns(const Rcpp::List& columns) {
    // Rcpp converts a column to doubles here if R holds it as integers, so whole-number columns
    // may arrive in either form.
    const auto numbers = [&](const char* name) { return Rcpp::NumericVector(columns[name]); };
    const auto texts = [&](const char* name) { return Rcpp::CharacterVector(columns[name]); };
    const Rcpp::NumericVector simulation = numbers("simulation"), number = numbers("class"), lower = numbers("lower"),
                              upper = numbers("upper"), pairs = numbers("pairs"), i = numbers("I"),
                              expected = numbers("expected_I"), sd = numbers("sd"), z = numbers("z"),
                              p = numbers("p_normal");
    const std::vector<std::string> present = Rcpp::as<std::vector<std::string>>(columns.names());
    // These two columns are looked for by name first, as a table may come without them; the fields
    // of the row then stay unset.
    const bool hasMean = std::find(present.begin(), present.end(), "mean_distance") != present.end();
    const bool hasPermutations = std::find(present.begin(), present.end(), "p_permutation") != present.end();
    const Rcpp::CharacterVector reason = texts("reason"), alternative = texts("alternative"), rules = texts("rules");
    // Turns R's NA into an empty optional, which is the way a StudyRow says that a value is
    // missing.
    const auto optional = [](const double v) { return Rcpp::NumericVector::is_na(v) ? std::optional<double>() : v; };
    std::vector<vardelm::StudyRow> rows(static_cast<std::size_t>(simulation.size()));
    for (R_xlen_t r = 0; r < simulation.size(); ++r) {
        vardelm::StudyRow& row = rows[static_cast<std::size_t>(r)];
        // The NA tests are needed besides the comparisons: a comparison with NaN is false, so an
        // NA would pass `< 1` and then be cast to an unsigned number, which is undefined.
        if (Rcpp::NumericVector::is_na(simulation[r]) || Rcpp::NumericVector::is_na(number[r]) ||
            simulation[r] < 1 || number[r] < 1)
            throw std::invalid_argument("row " + std::to_string(r + 1) + " of the results has no simulation or class");
        row.simulation = static_cast<std::size_t>(simulation[r]);
        row.classNumber = static_cast<std::size_t>(number[r]);
        row.lower = lower[r];
        row.upper = upper[r];
        row.pairs = Rcpp::NumericVector::is_na(pairs[r]) ? 0 : static_cast<std::size_t>(pairs[r]);
        if (hasMean) row.meanDistance = optional(Rcpp::NumericVector(columns["mean_distance"])[r]);
        row.moran.i = optional(i[r]);
        row.moran.expected = optional(expected[r]);
        row.moran.sd = optional(sd[r]);
        row.moran.z = optional(z[r]);
        row.moran.p = optional(p[r]);
        row.moran.reason = std::string(reason[r]);
        if (hasPermutations) row.permutationP = optional(Rcpp::NumericVector(columns["p_permutation"])[r]);
        const std::optional<vardelm::Alternative> a = vardelm::alternativeNamed(std::string(alternative[r]));
        if (!a) throw std::invalid_argument("row " + std::to_string(r + 1) + ": unknown alternative");
        row.alternative = *a;
        // Any text other than "classic" is taken as vardelm's own rules, unlike an unknown
        // alternative, which is an error.
        row.rules = std::string(rules[r]) == "classic" ? vardelm::RuleSet::classic : vardelm::RuleSet::vardelm;
        // Counts that may be absent: a missing column and an NA both become 0. They pass through a
        // double, which is exact for whole numbers up to 2^53, the largest seed vardelmAnalyse
        // accepts.
        const auto count = [&](const char* name) -> std::uint64_t {
            if (std::find(present.begin(), present.end(), name) == present.end()) return 0;
            const double v = Rcpp::NumericVector(columns[name])[r];
            return Rcpp::NumericVector::is_na(v) ? 0 : static_cast<std::uint64_t>(v);
        };
        row.species = static_cast<std::size_t>(count("species"));
        row.permutations = count("permutations");
        row.seed = count("seed");
    }
    return rows;
}

}  // namespace

// The summary of several studies' results (each the columns of a results
// table, named by `names`) by the chosen test: the table (as the summary's
// CSV), its text and its picture.
// [[Rcpp::export(.vardelm_summary)]]
Rcpp::List vardelmSummary(const Rcpp::List& studies, const std::vector<std::string>& names, const double alpha,
                          const std::string& p, const std::string& adjust, const Rcpp::List& picture) {
    // Written as a negated condition so that NaN, for which every comparison is false, is refused
    // too.
    if (!(alpha > 0 && alpha < 1)) throw std::invalid_argument("alpha must lie between 0 and 1");
    std::vector<vardelm::NamedRows> rows;
    // Studies and names are matched by position, so `names` needs an entry for each study.
    for (R_xlen_t k = 0; k < studies.size(); ++k)
        rows.push_back({names[static_cast<std::size_t>(k)], rowsOfColumns(Rcpp::List(studies[k]))});
    // "default" leaves `source` empty and hands the choice of p-value to summariseStudies. An
    // unknown word is an error and does not fall back to the default.
    std::optional<vardelm::PSource> source;
    if (p != "default") {
        source = vardelm::pSourceNamed(p);
        if (!source) throw std::invalid_argument("p must be \"normal\" or \"permutation\", not \"" + p + "\"");
    }
    const std::optional<vardelm::Adjustment> adjustment = vardelm::adjustmentNamed(adjust);
    if (!adjustment)
        throw std::invalid_argument("adjust must be \"none\", \"holm\" or \"bonferroni\", not \"" + adjust + "\"");
    const vardelm::StudiesSummary summary = vardelm::summariseStudies(rows, alpha, source, *adjustment);
    vardelm::PictureOptions options;
    options.title = Rcpp::as<std::string>(picture["title"]);
    options.xLabel = Rcpp::as<std::string>(picture["xlab"]);
    options.yLabel = Rcpp::as<std::string>(picture["ylab"]);
    options.width = Rcpp::as<double>(picture["width"]);
    options.height = Rcpp::as<double>(picture["height"]);
    options.byClass = Rcpp::as<bool>(picture["by_class"]);
    options.pairs = Rcpp::as<bool>(picture["pairs"]);
    // Table, text and picture are made from one summary and one choice, so they agree with each
    // other. `p` and `adjust` are read back from that choice, which tells R what was used when it
    // asked for the default.
    return Rcpp::List::create(
        Rcpp::Named("table") = tableColumns(vardelm::studiesCsv(summary.studies, summary.choice)),
        Rcpp::Named("text") = vardelm::studiesText(summary.studies, summary.choice),
        Rcpp::Named("svg") = vardelm::correlogramSvg(summary.studies, summary.choice, options),
        Rcpp::Named("p") = std::string(vardelm::pSourceName(summary.choice.p)),
        Rcpp::Named("adjust") = std::string(vardelm::adjustmentName(summary.choice.adjust)));
}

// [[Rcpp::export(.vardelm_distances)]]
Rcpp::NumericMatrix vardelmDistances(const Rcpp::IntegerMatrix& edge, const Rcpp::NumericVector& lengths,
                                     const Rcpp::CharacterVector& tipLabels, const int innerNodes) {
    const Tree tree = treeOfPhylo(edge, lengths, tipLabels, innerNodes);
    const vardelm::DistanceMatrix matrix = vardelm::patristicDistances(tree);
    // Rows and columns follow the tip labels as treeOfPhylo kept them, not the preorder of the
    // nodes, so the labels can be attached to both sides unchanged.
    const R_xlen_t n = static_cast<R_xlen_t>(matrix.species);
    Rcpp::NumericMatrix result(n, n);
    for (R_xlen_t a = 0; a < n; ++a)
        for (R_xlen_t b = 0; b < n; ++b)
            result(a, b) = matrix.at(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    result.attr("dimnames") = Rcpp::List::create(tipLabels, tipLabels);
    return result;
}

// [[Rcpp::export(.vardelm_classes)]]
Rcpp::List vardelmClasses(const Rcpp::NumericMatrix& distances, Rcpp::Nullable<Rcpp::NumericVector> limits,
                          const int equalPairs, const int equalWidth, const bool classic) {
    const std::vector<double> values = squareMatrix(distances);
    const std::size_t species = static_cast<std::size_t>(distances.nrow());
    const Chosen chosen = chooseClasses(values, species, {limits, equalPairs, equalWidth, classic});
    // The sorting must get `chosen.compared`: under the classic rules the limits were made for the
    // converted distances, not for `values`.
    const vardelm::ClassSorting sorting = vardelm::sortIntoClasses(chosen.compared, species, chosen.limits);
    const std::size_t k = sorting.classes.size();
    Rcpp::IntegerVector number(static_cast<R_xlen_t>(k));
    Rcpp::NumericVector lower(static_cast<R_xlen_t>(k)), upper(static_cast<R_xlen_t>(k)),
        pairs(static_cast<R_xlen_t>(k)), mean(static_cast<R_xlen_t>(k));
    for (std::size_t c = 0; c < k; ++c) {
        const vardelm::DistanceClass& cls = sorting.classes[c];
        const R_xlen_t r = static_cast<R_xlen_t>(c);
        number[r] = static_cast<int>(c + 1);
        lower[r] = cls.lower;
        upper[r] = cls.upper;
        // Counts of pairs are returned as doubles because R's integers end at 2147483647: 70000
        // species already have 2449965000 pairs.
        pairs[r] = static_cast<double>(cls.pairs);
        // A class without pairs has no mean distance, so R gets NA; the class itself stays in the
        // table.
        mean[r] = cls.pairs > 0 ? cls.meanDistance : NA_REAL;
    }
    Rcpp::DataFrame table = Rcpp::DataFrame::create(Rcpp::Named("class") = number, Rcpp::Named("lower") = lower,
                                                    Rcpp::Named("upper") = upper, Rcpp::Named("pairs") = pairs,
                                                    Rcpp::Named("mean_distance") = mean);
    // The note is handed back as a value for the R side to show, whereas vardelmAnalyse raises it
    // as a warning.
    return Rcpp::List::create(Rcpp::Named("classes") = table, Rcpp::Named("note") = chosen.note,
                              Rcpp::Named("below") = static_cast<double>(sorting.below),
                              Rcpp::Named("above") = static_cast<double>(sorting.above),
                              Rcpp::Named("pairs") = static_cast<double>(sorting.pairs));
}

// Moran's I of every simulation (a row of `values`, species in the columns in
// the order of the tree's tips or of the distance matrix) and class, from a
// tree (`tree`: edge, lengths, tips, nodes) or a distance matrix. As on the
// command line, a tree's classes and sums, the permutations' too, come from
// the tree node by node when the limits are given, and from its distance
// matrix otherwise. `progress` is called with the simulations done
// after each block, when it is a function.
// [[Rcpp::export(.vardelm_analyse)]]
Rcpp::List vardelmAnalyse(Rcpp::Nullable<Rcpp::List> tree, Rcpp::Nullable<Rcpp::NumericMatrix> distances,
                          const Rcpp::NumericMatrix& values, Rcpp::Nullable<Rcpp::NumericVector> limits,
                          const int equalPairs, const int equalWidth, const bool classic, const double permutations,
                          const double seed, const std::string& alternative, const int threads,
                          Rcpp::Nullable<Rcpp::Function> progress) {
    // R passes the number as a double. The negated form refuses NaN, and up to 1e15 every whole
    // number is exact in a double, so the later cast to 64 bits loses nothing.
    if (!(permutations >= 0 && permutations <= 1e15 && permutations == std::floor(permutations)))
        throw std::invalid_argument("permutations must be a whole number of at least 0");
    // Above 2^53 doubles skip whole numbers: 2^53 + 1 cannot be told from 2^53, so two seeds typed
    // differently could become the same one.
    if (!(seed >= 0 && seed <= 9007199254740992.0 && seed == std::floor(seed)))
        throw std::invalid_argument("seed must be a whole number from 0 to 2^53");
    // R names the two-sided alternative "two.sided", the command line "two-sided".
    const std::optional<vardelm::Alternative> chosenAlternative =
        vardelm::alternativeNamed(alternative == "two.sided" ? "two-sided" : alternative);
    if (!chosenAlternative)
        throw std::invalid_argument("alternative must be \"two.sided\", \"greater\" or \"less\", not \"" +
                                    alternative + "\"");

    // One analysis is shared by all worker threads, so everything in it is filled in before the
    // first block starts.
    vardelm::StudyAnalysis analysis;
    vardelm::StudyInput& input = analysis.input;
    analysis.rules = classic ? vardelm::RuleSet::classic : vardelm::RuleSet::vardelm;
    analysis.alternative = *chosenAlternative;
    // This is settled first because it decides below whether the distance matrix of a tree is
    // computed at all.
    analysis.byNode = vardelm::sumsByNode(tree.isNotNull(), analysis.rules, limits.isNotNull());
    if (tree.isNotNull()) {
        // A tree takes precedence: when it is given, `distances` is not looked at.
        const Rcpp::List parts(tree.get());
        input.tree = treeOfPhylo(parts["edge"], parts["lengths"], parts["tips"], Rcpp::as<int>(parts["nodes"]));
        input.species = input.tree.tipNode.size();
        // The traits already come in the order of the tips, so species s is simply tip s.
        input.tipOfSpecies.resize(input.species);
        for (std::size_t s = 0; s < input.species; ++s) input.tipOfSpecies[s] = s;
        // With sums by node the matrix stays empty. chooseClasses can cope with that because the
        // limits are given in this case, and it then needs no distances to find the classes.
        if (!analysis.byNode) input.distances = vardelm::patristicDistances(input.tree).values;
    } else {
        const Rcpp::NumericMatrix matrix(distances.get());
        input.species = static_cast<std::size_t>(matrix.nrow());
        input.distances = squareMatrix(matrix);
    }
    if (static_cast<std::size_t>(values.ncol()) != input.species)
        throw std::invalid_argument("the traits hold " + std::to_string(values.ncol()) + " species, the distances " +
                                    std::to_string(input.species));
    if (input.species < 2) throw std::invalid_argument("at least 2 species are needed");
    input.simulations = static_cast<std::size_t>(values.nrow());
    if (input.simulations == 0) throw std::invalid_argument("the traits hold no simulation");
    // The traits are copied out of R's matrix, one simulation after another, so that the worker
    // threads read plain C++ memory and do not touch R objects.
    input.values.resize(input.simulations * input.species);
    for (std::size_t s = 0; s < input.simulations; ++s)
        for (std::size_t a = 0; a < input.species; ++a) {
            const double v = values(static_cast<R_xlen_t>(s), static_cast<R_xlen_t>(a));
            if (!std::isfinite(v))
                throw std::invalid_argument("simulation " + std::to_string(s + 1) + ", species " +
                                            std::to_string(a + 1) + ": every trait value must be a finite number");
            input.values[s * input.species + a] = v;
        }

    const Chosen chosen = chooseClasses(input.distances, input.species, {limits, equalPairs, equalWidth, classic});
    // Raised on R's own thread, before any worker is started.
    if (!chosen.note.empty()) Rcpp::warning(chosen.note);
    // Sorts the pairs into the classes and fills `analysis.sorting`, which the check below, the
    // workers and the final reserve all depend on.
    vardelm::sortStudyClasses(analysis, chosen.compared, chosen.limits);
    bool anyPairs = false;
    for (const vardelm::DistanceClass& cls : analysis.sorting.classes) anyPairs = anyPairs || cls.pairs > 0;
    if (!anyPairs) throw std::invalid_argument("every class is empty: no pair of species lies within the limits");
    analysis.permutations.permutations = static_cast<std::uint64_t>(permutations);
    analysis.permutations.seed = static_cast<std::uint64_t>(seed);

    const unsigned used = threadsFor(threads);
    // The block sets how often R gets to run: 4 threads give 64 simulations, 8 threads 128. Larger
    // blocks mean fewer joins but a longer wait for progress and Ctrl-C.
    const std::size_t block = std::max<std::size_t>(16 * used, 64);
    const std::size_t lanes = vardelm::kSimulationLanes;
    // Sized in advance so that the workers only assign to elements of their own and the vector
    // never moves under them. It also keeps the order of the simulations, whichever thread
    // finishes first.
    std::vector<std::vector<vardelm::StudyRow>> bySimulation(input.simulations);
    const bool reporting = progress.isNotNull();
    // A Function object must hold some R function, so base R's `identity` fills it when there is
    // no progress to report; `reporting` keeps it from being called.
    Rcpp::Function report = reporting ? Rcpp::Function(progress.get()) : Rcpp::Function("identity");
    for (std::size_t done = 0; done < input.simulations;) {
        // The last block takes what is left: 150 simulations in blocks of 64 run as 64, 64 and 22.
        const std::size_t count = std::min(block, input.simulations - done);
        // Each work item is a group of simulations summed side by side, as on the command line.
        inParallel((count + lanes - 1) / lanes, used, [&](const std::size_t group, unsigned) {
            // The last group of a block may be smaller. If there were 8 lanes, a block of 22 would
            // make (22 + 7) / 8 = 3 groups, and the third, starting 16 into the block, would get
            // min(8, 22 - 16) = 6 simulations.
            const std::size_t first = done + group * lanes;
            std::vector<std::vector<vardelm::StudyRow>> rows =
                vardelm::analyseSimulationGroup(analysis, first, std::min(lanes, done + count - first));
            for (std::size_t j = 0; j < rows.size(); ++j) bySimulation[first + j] = std::move(rows[j]);
        });
        // inParallel has joined its threads by now, so only R's own thread is running. The
        // interrupt check and the progress call need that, as R's interface may not be used from
        // other threads.
        done += count;
        // Ctrl-C ends the call here, between blocks, as an R interrupt.
        Rcpp::checkUserInterrupt();
        if (reporting) report(static_cast<double>(done));
    }
    // The rows are joined in the order of the simulations, so the order of the table does not
    // depend on the number of threads.
    std::vector<vardelm::StudyRow> all;
    all.reserve(input.simulations * analysis.sorting.classes.size());
    for (std::vector<vardelm::StudyRow>& rows : bySimulation)
        for (vardelm::StudyRow& row : rows) all.push_back(std::move(row));
    // The columns for permutations are included only when some were asked for.
    return resultColumns(all, analysis.permutations.permutations > 0);
}

// `nsim` simulations of a trait along the tree, one a row, tips in the
// columns in the order of tip.label.
// [[Rcpp::export(.vardelm_simulate)]]
Rcpp::NumericMatrix vardelmSimulate(const Rcpp::IntegerMatrix& edge, const Rcpp::NumericVector& lengths,
                                    const Rcpp::CharacterVector& tipLabels, const int innerNodes,
                                    const std::string& model, const Rcpp::List& parameters, const double nsim,
                                    const double seed, const int threads) {
    const Tree tree = treeOfPhylo(edge, lengths, tipLabels, innerNodes);
    const std::optional<vardelm::TraitModelKind> kind = vardelm::traitModelNamed(model);
    if (!kind)
        throw std::invalid_argument("model must be one of " + vardelm::traitModelNames() + ", not \"" + model + "\"");
    if (!(nsim >= 1 && nsim <= 1e9 && nsim == std::floor(nsim)))
        throw std::invalid_argument("nsim must be a whole number of at least 1");
    if (!(seed >= 0 && seed <= 9007199254740992.0 && seed == std::floor(seed)))
        throw std::invalid_argument("seed must be a whole number from 0 to 2^53");
    vardelm::TraitModel chosen;
    chosen.kind = *kind;
    const Rcpp::CharacterVector given = parameters.names();
    const std::vector<vardelm::TraitParameter> required = vardelm::requiredParameters(*kind);
    const std::vector<vardelm::TraitParameter> optional = vardelm::optionalParameters(*kind);
    const auto nameOf = [](const vardelm::TraitParameter parameter) {
        return std::string(vardelm::traitParameterOption(parameter)).substr(2);  // "--sigma2" as "sigma2"
    };
    // Required and optional parameters are looked up together here; whether the required ones are
    // all there is checked after the loop.
    std::vector<vardelm::TraitParameter> known = required;
    known.insert(known.end(), optional.begin(), optional.end());
    for (R_xlen_t p = 0; p < parameters.size(); ++p) {
        std::string name(given[p]);
        // R names use underscores where the command line's options use hyphens, so rate_change is
        // compared as rate-change. Error messages about a given parameter quote the name as the
        // user wrote it.
        std::replace(name.begin(), name.end(), '_', '-');
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&](const vardelm::TraitParameter k) { return nameOf(k) == name; });
        if (found == known.end())
            throw std::invalid_argument("model " + model + " takes no parameter " + std::string(given[p]));
        // The root is the one parameter that may be a word. The word sets a flag, and `continue`
        // skips the conversion to a number below, which would fail on it.
        if (*found == vardelm::TraitParameter::Root && Rf_isString(parameters[p])) {
            if (Rcpp::as<std::string>(parameters[p]) != "stationary" || *kind != vardelm::TraitModelKind::OrnsteinUhlenbeck)
                throw std::invalid_argument("root must be a number, or \"stationary\" for model ou");
            chosen.stationaryRoot = true;
            continue;
        }
        const double value = Rcpp::as<double>(parameters[p]);
        // An empty text means that the value is acceptable; otherwise it says what is wrong, and
        // the name from R is put in front.
        const std::string problem = vardelm::parameterProblem(*found, value);
        if (!problem.empty()) throw std::invalid_argument(std::string(given[p]) + ": " + problem);
        // There is no default case, so a parameter added to the library needs its own line here,
        // or its value would be accepted and then ignored.
        switch (*found) {
            case vardelm::TraitParameter::Sigma2: chosen.sigma2 = value; break;
            case vardelm::TraitParameter::Root: chosen.root = value; break;
            case vardelm::TraitParameter::Alpha: chosen.alpha = value; break;
            case vardelm::TraitParameter::Theta: chosen.theta = value; break;
            case vardelm::TraitParameter::RateChange: chosen.rateChange = value; break;
            case vardelm::TraitParameter::Lambda: chosen.lambda = value; break;
            case vardelm::TraitParameter::Kappa: chosen.kappa = value; break;
            case vardelm::TraitParameter::Delta: chosen.delta = value; break;
        }
    }
    // Only the presence of the name counts here, as the values were checked above; a root given as
    // "stationary" therefore counts as given.
    for (const vardelm::TraitParameter parameter : required) {
        bool present = false;
        for (R_xlen_t p = 0; p < parameters.size(); ++p) {
            std::string name(given[p]);
            std::replace(name.begin(), name.end(), '_', '-');
            present = present || name == nameOf(parameter);
        }
        if (!present) throw std::invalid_argument("model " + model + " needs " + nameOf(parameter));
    }
    const std::string problem = vardelm::branchLengthProblem(tree);
    if (!problem.empty()) throw std::invalid_argument(problem);
    // The steps along the branches are worked out once, after the parameters and branch lengths
    // have been checked, and then shared by all simulations.
    const vardelm::BranchTransitions steps = vardelm::branchTransitions(tree, chosen);
    const std::size_t species = tree.tipNode.size();
    const std::size_t simulations = static_cast<std::size_t>(nsim);
    // The threads write to this plain vector and not to an R matrix, since R's memory must be left
    // to R's own thread. Simulation s owns the cells from s * species up to the next row, so no
    // two threads write the same one.
    std::vector<double> values(simulations * species);
    inParallel(simulations, threadsFor(threads), [&](const std::size_t s, unsigned) {
        std::vector<double> nodeValues(tree.parent.size());
        // Simulations are numbered from 1. The call gets the seed and this number but not the
        // thread, so how the work is split does not enter into it.
        vardelm::simulateNodes(steps, static_cast<std::uint64_t>(seed), s + 1, nodeValues);
        // `nodeValues` is in preorder; `tipNode` picks out the tips in the order of tip.label and
        // leaves out the inner nodes.
        for (std::size_t k = 0; k < species; ++k) values[s * species + k] = nodeValues[tree.tipNode[k]];
    });
    Rcpp::NumericMatrix result(static_cast<R_xlen_t>(simulations), static_cast<R_xlen_t>(species));
    for (std::size_t s = 0; s < simulations; ++s)
        for (std::size_t k = 0; k < species; ++k)
            result(static_cast<R_xlen_t>(s), static_cast<R_xlen_t>(k)) = values[s * species + k];
    // The rows stay without names; the columns carry the tip labels.
    result.attr("dimnames") = Rcpp::List::create(R_NilValue, tipLabels);
    return result;
}

// A results table as the command line writes it, read with its numbers
// exactly as written.
// [[Rcpp::export(.vardelm_read_results)]]
Rcpp::List vardelmReadResults(const std::string& text) {
    const std::vector<vardelm::StudyRow> rows = vardelm::readStudyCsv(text);
    // Whether the table has permutation columns is not stored in the rows, so it is inferred: one
    // row with such a p-value is enough.
    bool permutations = false;
    for (const vardelm::StudyRow& row : rows) permutations = permutations || row.permutationP.has_value();
    // A table can have the column with every cell empty. Looking for its name in the text keeps
    // the column in that case, so that the result has the same columns as the table that was read.
    const bool headerHasPermutations = text.find("p_permutation") != std::string::npos;
    return resultColumns(rows, permutations || headerHasPermutations);
}
