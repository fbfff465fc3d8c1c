// The tree reader on arbitrary text: it either refuses the text with a
// message naming the source, or gives a tree whose nodes are in preorder,
// whose tips are the nodes without children and whose branch lengths are
// finite and not negative; that tree written again as Newick (every name
// quoted, every length in 17 digits) reads back as the same tree, and
// pruning it to every other tip leaves no node of one child. Read in pieces
// (of a size the text chooses, taken in reverse order) and in one piece, it
// gives the same tree bit for bit, or the same message, as the one pass over
// the whole grammar.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "companion/tree/TreeFile.h"
#include "companion/tree/TreePruning.h"

using namespace vardelm;

namespace {

std::string quotedName(const std::string& name) {
    std::string text = "'";
    for (const char c : name) text += c == '\'' ? std::string("''") : std::string(1, c);
    return text + "'";
}

// Newick of `tree`, children in the order of their numbers, without recursion.
std::string newickOf(const Tree& tree) {
    const std::size_t nodes = tree.parent.size();
    std::vector<std::vector<std::size_t>> children(nodes);
    for (std::size_t v = 1; v < nodes; ++v) children[tree.parent[v]].push_back(v);
    std::vector<std::string> tipName(nodes);
    for (std::size_t t = 0; t < tree.tipNode.size(); ++t) tipName[tree.tipNode[t]] = tree.tipNames[t];
    std::string text;
    // Each entry: a node and how many of its children are written.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
    while (!stack.empty()) {
        auto& [node, done] = stack.back();
        if (children[node].empty()) {
            text += quotedName(tipName[node]);
        } else if (done < children[node].size()) {
            text += done == 0 ? "(" : ",";
            const std::size_t next = children[node][done++];
            stack.push_back({next, 0});
            continue;
        } else {
            text += ")";
        }
        if (node != 0) {
            char length[40];
            std::snprintf(length, sizeof length, ":%.17g", tree.branchLength[node]);
            text += length;
        }
        stack.pop_back();
    }
    return text + ";";
}

void checkShape(const Tree& tree, const std::string& text) {
    const std::size_t nodes = tree.parent.size();
    check(nodes > 0 && tree.branchLength.size() == nodes, "node tables of different sizes", text);
    check(tree.parent[0] == kNoParent && tree.branchLength[0] == 0.0, "the root has a parent or a length", text);
    std::vector<std::size_t> children(nodes, 0);
    for (std::size_t v = 1; v < nodes; ++v) {
        check(tree.parent[v] < v, "a parent after its child", text);
        ++children[tree.parent[v]];
        check(std::isfinite(tree.branchLength[v]) && tree.branchLength[v] >= 0, "a length not finite or negative",
              text);
    }
    check(tree.tipNames.size() == tree.tipNode.size(), "tips and names differ in number", text);
    std::size_t leaves = 0;
    for (std::size_t v = 0; v < nodes; ++v) leaves += children[v] == 0;
    check(leaves == tree.tipNode.size(), "tips are not the nodes without children", text);
    std::unordered_set<std::string> names;
    for (std::size_t t = 0; t < tree.tipNode.size(); ++t) {
        check(t == 0 || tree.tipNode[t] > tree.tipNode[t - 1], "tips not in preorder", text);
        check(children[tree.tipNode[t]] == 0, "a tip with children", text);
        check(!tree.tipNames[t].empty(), "an empty name", text);
        check(names.insert(tree.tipNames[t]).second, "a name twice", text);
    }
}

struct Outcome {
    Tree tree;
    std::string message;  // empty when the text reads
};

Outcome outcomeOf(const std::string& text, const TreeReading& reading) {
    Outcome outcome;
    try {
        outcome.tree = parseTree(text, "fuzz.tree", reading);
    } catch (const TreeFileError& error) {
        outcome.message = error.what();
    }
    return outcome;
}

bool sameTree(const Tree& a, const Tree& b) {
    return a.parent == b.parent && a.tipNode == b.tipNode && a.tipNames == b.tipNames &&
           std::equal(
               a.branchLength.begin(), a.branchLength.end(), b.branchLength.begin(), b.branchLength.end(),
               [](double x, double y) { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Outcome grammar = outcomeOf(text, {{}, 0, false});
    const ParallelWork backwards{4, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                                     for (std::size_t k = count; k-- > 0;) item(k);
                                 }};
    const std::size_t pieceBytes = 1 + (size > 0 ? data[size / 2] % 24 : 0);
    for (const TreeReading& reading : {TreeReading{}, TreeReading{backwards, pieceBytes, true}}) {
        const Outcome pieces = outcomeOf(text, reading);
        checkThat(pieces.message == grammar.message && sameTree(pieces.tree, grammar.tree),
                  "read in pieces, the text gives another tree or message", [&] {
                      return printable(text) + " in pieces of " + std::to_string(reading.pieceBytes) + ": " +
                             pieces.message + " / " + grammar.message;
                  });
    }
    if (!grammar.message.empty()) {
        check(grammar.message.rfind("fuzz.tree:", 0) == 0, "a message that does not name the file", grammar.message);
        return 0;
    }
    const Tree& tree = grammar.tree;
    checkShape(tree, printable(text));

    const std::string again = newickOf(tree);
    Tree reread;
    try {
        reread = parseTree(again, "again.tree");
    } catch (const TreeFileError& error) {
        broken("the tree written again is refused", printable(text) + " -> " + printable(again) + ": " + error.what());
    }
    checkThat(reread.parent == tree.parent && reread.branchLength == tree.branchLength &&
                  reread.tipNode == tree.tipNode && reread.tipNames == tree.tipNames,
              "the tree written again reads as another tree",
              [&] { return printable(text) + " -> " + printable(again); });

    std::vector<bool> keep(tree.tipNode.size());
    for (std::size_t t = 0; t < keep.size(); t += 2) keep[t] = true;
    const Tree pruned = prunedTree(tree, keep);
    checkShape(pruned, printable(text));
    check(pruned.tipNode.size() == (keep.size() + 1) / 2, "pruning kept another number of tips", printable(text));
    std::vector<std::size_t> children(pruned.parent.size(), 0);
    for (std::size_t v = 1; v < pruned.parent.size(); ++v) ++children[pruned.parent[v]];
    for (const std::size_t count : children) check(count != 1, "a node of one child left by pruning", printable(text));
    return 0;
}
