// A tree read in pieces on several threads is the tree the one pass over the
// whole grammar reads, bit for bit, and a text it cannot take is refused
// with the same message: random trees of many shapes, and the same trees
// with a character taken out, put in or changed, cut into pieces of 1 to 64
// bytes, read with the pieces taken in reverse order and on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "companion/files/ParallelPieces.h"
#include "companion/tree/TreeFile.h"
#include "support/ScratchFolder.h"

namespace {

using namespace vardelm;

struct Outcome {
    Tree tree;
    std::string message;  // empty when the text reads
};

Outcome outcomeOf(const std::string& text, const TreeReading& reading) {
    Outcome outcome;
    try {
        outcome.tree = parseTree(text, "t.tree", reading);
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

// Work that claims several threads but runs the items on this one, the last
// first, so that nothing may hang on the order of the pieces.
ParallelWork backwards() {
    return {4, [](const std::size_t count, const std::function<void(std::size_t)>& item) {
                for (std::size_t k = count; k-- > 0;) item(k);
            }};
}

// The readings compared with the grammar's: one piece, pieces of a few
// bytes taken in order and backwards, and pieces on real threads.
std::vector<TreeReading> pieceReadings() {
    std::vector<TreeReading> readings{{{}, 0, true}, {{}, 1, true}, {{}, 4, true}};
    for (const std::size_t bytes : {1, 2, 3, 5, 8, 13, 21, 64}) readings.push_back({backwards(), bytes, true});
    for (const std::size_t bytes : {1, 7}) readings.push_back({threadsOfTheirOwn(3), bytes, true});
    return readings;
}

void expectSameAsGrammar(const std::string& text, const std::vector<TreeReading>& readings) {
    const Outcome expected = outcomeOf(text, {{}, 0, false});
    for (const TreeReading& reading : readings) {
        const Outcome got = outcomeOf(text, reading);
        EXPECT_EQ(got.message, expected.message) << text << " in pieces of " << reading.pieceBytes;
        if (expected.message.empty() && got.message.empty()) {
            EXPECT_TRUE(sameTree(got.tree, expected.tree)) << text << " in pieces of " << reading.pieceBytes;
        }
    }
}

// Random Newick text: polytomies, zero lengths and lengths in many forms,
// labels on inner nodes, names with underscores, blanks and apostrophes
// inside, blanks between the words; in NEXUS, tips named by TRANSLATE keys.
struct TextShape {
    bool blanks;
    bool innerLabels;
    bool nexus;
};

std::string randomTreeText(std::mt19937& bits, const int tips, const TextShape& shape) {
    const char* lengths[] = {"0",
                             "0.5",
                             "1",
                             "0.000067",
                             "2.25e-3",
                             "1E+2",
                             "+3",
                             "4.",
                             ".75",
                             "-0",
                             "1e-400",
                             "12345678901234",
                             "123456789012345678",
                             "0.1",
                             "1e300",
                             "7.0e0",
                             "00.5"};
    const char* names[] = {"t", "a_b", "x y", "Gorilla's", "\xC3\xA9t\xC3\xA9", "9", "n_"};
    const auto blank = [&]() -> std::string {
        if (!shape.blanks || bits() % 3 != 0) return "";
        const char* blanks[] = {" ", "\n", "\t ", "\r\n  "};
        return blanks[bits() % 4];
    };
    const auto length = [&] { return lengths[bits() % std::size(lengths)]; };
    int named = 0;
    std::vector<std::string> clades;
    for (int t = 0; t < tips; ++t) {
        const std::string name =
            shape.nexus ? std::to_string(++named) : names[bits() % std::size(names)] + std::to_string(++named);
        clades.push_back(blank() + name + blank() + ":" + blank() + length() + blank());
    }
    while (clades.size() > 1) {
        const std::size_t take = std::min<std::size_t>(clades.size(), bits() % 4 == 0 ? 1 + bits() % 4 : 2);
        std::string clade = "(";
        for (std::size_t k = 0; k < take; ++k) {
            const std::size_t pick = bits() % clades.size();
            clade += (k ? "," : "") + clades[pick];
            clades.erase(clades.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        clade += ")" + blank();
        if (shape.innerLabels && bits() % 3 == 0) clade += "n" + std::to_string(bits() % 100) + blank();
        clades.push_back(clade + ":" + blank() + length() + blank());
    }
    const std::string newick = clades.front() + ";";
    if (!shape.nexus) return newick + blank();
    std::string text = "#NEXUS\nBEGIN TREES;\n\tTRANSLATE\n";
    for (int t = 1; t <= tips; ++t)
        text += "\t\t" + std::to_string(t) + " '" + names[t % std::size(names)] + std::to_string(t) + "'" +
                (t < tips ? ",\n" : "\n");
    return text + "\t;\n\tTREE t = [&R] " + newick + "\nEND;\n";
}

TEST(TreePieces, RandomTreesReadAsTheGrammarReadsThem) {
    const std::vector<TreeReading> readings = pieceReadings();
    std::mt19937 bits(2027);
    const TextShape shapes[] = {{false, false, false}, {true, true, false}, {false, true, true}, {true, false, true}};
    for (int round = 0; round < 40; ++round)
        for (const TextShape& shape : shapes) {
            const std::string text = randomTreeText(bits, 1 + round % 23, shape);
            expectSameAsGrammar(text, readings);
            // The same text with one fault (or none) put in anywhere.
            for (int change = 0; change < 6; ++change) {
                std::string changed = text;
                const std::size_t at = bits() % (changed.size() + 1);
                const char inserted = "(),:;_ 'x1.-e[]\n"[bits() % 16];
                switch (bits() % 3) {
                    case 0:
                        if (at < changed.size()) changed.erase(at, 1);
                        break;
                    case 1: changed.insert(at, 1, inserted); break;
                    default:
                        if (at < changed.size()) changed[at] = inserted;
                }
                expectSameAsGrammar(changed, readings);
            }
        }
}

TEST(TreePieces, EveryRefusalIsTheGrammars) {
    // Faults of every kind, some on either side of where a piece may end.
    const char* texts[] = {
        "(A,(B,C));",
        "(A:1,(B,C:1):4);",
        "(A:1,(B:1,C:1));",
        "(A:1,(B:2,A:3):4);",
        "(A:1,A:2,B:x);",
        "(A:x,A:2,B:1);",
        "(A:1,(B:1,C:1):1,B:1)):1;",
        "(A:1,B:1);(A:1,B:1);",
        "(A:1,(B:2,C:3):4)",
        "(A:1,(B:2,C:3):4;",
        "((A:1,\n(B:2,C:3)",
        "(A:1,B:2)1:;",
        "(A:1,B:2));",
        "(A:1,B:2),C:1;",
        "(:1,B:2);",
        "(A:1 B:2,C:1);",
        "(A:1,'B:2,C:1);",
        "(A:1,B:2)[&R;",
        "(A:1e400,B:1);",
        "(A:1,\n  B:-1);",
        "((A:1,B:1):-0.5,C:1);",
        "(A:1,B:inf);",
        "(A:1,B:1,5);",
        "((A:1e308,B:1):1e308,C:1);",
        "A:1;",
        "();",
        "(A:1,);",
        "(,A:1);",
        "((A:1,B:1)(C:1,D:1));",
        "(A:1,B:1):1:2;",
        "(A:1,B]:1);",
        "((A:1,B:1):1,(C:1,D:1):1):1,E:1;",
        "(A:1,B:1)(C:1);",
        "(A:1,B:1:1);",
        "(A::1,B:1);",
    };
    const std::vector<TreeReading> readings = pieceReadings();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(outcomeOf(text, {{}, 0, false}).message.empty());
        expectSameAsGrammar(text, readings);
    }
}

// A balanced tree of tips t<first> .. t<first + tips - 1>, lengths in sixteenths.
void writeBalanced(std::string& text, const std::size_t first, const std::size_t tips) {
    if (tips == 1) {
        text += "t" + std::to_string(first);
    } else {
        text += "(";
        writeBalanced(text, first, tips / 2);
        text += ",";
        writeBalanced(text, first + tips / 2, tips - tips / 2);
        text += ")";
    }
    text += ":" + std::to_string(static_cast<double>(first % 16) / 16.0);
}

TEST(TreePieces, LargeFileReadInPartsOnThreads) {
    // Some 9 MB: read from the file in parts side by side, then in pieces
    // of the size the threads choose.
    std::string text;
    writeBalanced(text, 1, 300000);
    text += ";\n";
    ScratchFolder folder;
    folder.write("large.nwk", text);
    const Tree expected = parseTree(text, "t.tree", {{}, 0, false});
    const Tree read = readTreeFile(folder / "large.nwk", {threadsOfTheirOwn(4)});
    EXPECT_TRUE(sameTree(read, expected));
    EXPECT_EQ(read.tipNames.size(), 300000u);
}

}  // namespace
