#include "companion/tree/NewickPieces.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "companion/tree/NewickWords.h"
#include "companion/tree/RepeatedNames.h"

namespace vardelm {

namespace {

enum CharClass : unsigned char { kOrdinary, kBlank, kUnderscore, kEnder };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        classes[c] = endsNewickWord(ch) ? kEnder : isNewickBlank(ch) ? kBlank : ch == '_' ? kUnderscore : kOrdinary;
    }
    return classes;
}();

unsigned char classOf(const char c) { return kClasses[static_cast<unsigned char>(c)]; }

// Where a piece may begin: at a bracket or a comma, which stands alone as a
// word of its own.
bool startsPiece(const char c) { return c == '(' || c == ')' || c == ','; }

// What the reader expects next: a node (at the start, after '(' or ','), or
// what may follow a node (its length, then ',', ')' or the end).
enum class Expecting : unsigned char { node, afterNode, afterLength };

// What a piece met at its own depth 0, which the pass in order settles with
// the nodes still open before the piece.
struct OuterEvent {
    enum Kind : unsigned char { added, close, comma };  // a node added, a ')', a ','
    Kind kind = added;
    bool hasLength = false;  // of a close: the length of the branch above the node it closes
    std::size_t node = 0;    // of a node added: its number
    double length = 0.0;
};

// A piece of the text, the nodes and tips it holds (counted first, so that
// it writes them straight into the tree) and what it leaves to the pass in
// order.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t nodes = 0;
    std::size_t tips = 0;
    std::size_t firstNode = 0;
    std::size_t firstTip = 0;
    std::vector<OuterEvent> outer;
    std::vector<std::size_t> open;  // the nodes opened in the piece and still open at its end
    Expecting last = Expecting::node;
    bool failed = false;
};

// A branch without a length, until the tree is whole; no length read is NaN.
constexpr double kNoLength = std::numeric_limits<double>::quiet_NaN();

// The pieces' bounds: the first at 0, each next one at the first bracket or
// comma at least `pieceBytes` after the one before.
std::vector<std::size_t> pieceStarts(const std::string_view text, const std::size_t pieceBytes) {
    std::vector<std::size_t> starts{0};
    if (pieceBytes == 0) return starts;
    for (std::size_t at = pieceBytes; at < text.size(); at = starts.back() + pieceBytes) {
        while (at < text.size() && !startsPiece(text[at])) ++at;
        if (at >= text.size()) break;
        starts.push_back(at);
    }
    return starts;
}

// The nodes and tips of a piece, if the tree is sound: a node for each '(',
// and a tip for each '(' or ',' that no '(' follows (and one at the start of
// a tree that does not open with '('). A tip's name never leaves the piece
// of the '(' or ',' before it, for pieces begin only at brackets and commas.
void countPiece(const std::string_view text, Piece& piece) {
    const auto opensNoClade = [&](std::size_t at) {
        while (at < text.size() && classOf(text[at]) == kBlank) ++at;
        return at == text.size() || text[at] != '(';
    };
    if (piece.begin == 0 && opensNoClade(0)) ++piece.tips;
    for (std::size_t p = piece.begin; p < piece.end; ++p) {
        const char c = text[p];
        if (c != '(' && c != ',') continue;
        piece.nodes += c == '(';
        piece.tips += opensNoClade(p + 1);
    }
    piece.nodes += piece.tips;
}

// Reads a piece into its share of the tree's tables.
void readPiece(const std::string_view text, Piece& piece, const NameTables& names, Tree& tree, std::uint64_t* hashes) {
    const std::size_t end = piece.end;
    std::size_t p = piece.begin;
    std::size_t nextNode = piece.firstNode;
    const std::size_t nodesEnd = piece.firstNode + piece.nodes;
    std::size_t nextTip = piece.firstTip;
    const std::size_t tipsEnd = piece.firstTip + piece.tips;
    Expecting expecting = p == 0 || text[p] == '(' ? Expecting::node : Expecting::afterNode;
    // The node a length that follows belongs to: one of the piece, or the
    // one the last outer close closes.
    std::size_t current = 0;
    bool currentOuter = false;
    const auto fail = [&] { piece.failed = true; };
    // A new node below the innermost one open; false when the count is passed.
    const auto addNode = [&](std::size_t& node) {
        if (nextNode == nodesEnd) return false;
        node = nextNode++;
        tree.parent[node] = piece.open.empty() ? kNoParent : piece.open.back();
        if (piece.open.empty()) piece.outer.push_back({OuterEvent::added, false, node, 0.0});
        tree.branchLength[node] = kNoLength;
        return true;
    };
    const auto skipBlanks = [&] {
        while (p < end && classOf(text[p]) == kBlank) ++p;
    };
    while (true) {
        skipBlanks();
        if (p == end) break;
        const char c = text[p];
        if (expecting == Expecting::node) {
            if (c == '(') {
                std::size_t node = 0;
                if (!addNode(node)) return fail();
                piece.open.push_back(node);
                ++p;
                continue;
            }
            if (c == '\'') return fail();
            const std::size_t start = p;
            bool plain = true;
            for (unsigned char k; p < end && (k = classOf(text[p])) != kEnder; ++p) plain = plain && k == kOrdinary;
            if (p == start || nextTip == tipsEnd || !addNode(current)) return fail();
            const std::string_view raw = text.substr(start, p - start);
            std::string name = names.speciesOf(plain ? std::string(raw) : unquotedName(raw));
            if (name.empty()) return fail();
            currentOuter = false;
            tree.tipNode[nextTip] = current;
            hashes[nextTip] = nameHash(name);
            tree.tipNames[nextTip++] = std::move(name);
            expecting = Expecting::afterNode;
            continue;
        }
        if (c == ':' && expecting == Expecting::afterNode) {
            ++p;
            skipBlanks();
            const std::size_t start = p;
            while (p < end && classOf(text[p]) != kEnder && classOf(text[p]) != kBlank) ++p;
            double value = 0.0;
            if (readBranchLength(text.substr(start, p - start), value) != LengthFault::none) return fail();
            if (currentOuter) {
                piece.outer.back().length = value;
                piece.outer.back().hasLength = true;
            } else {
                tree.branchLength[current] = value;
            }
            expecting = Expecting::afterLength;
            continue;
        }
        if (c == ',') {
            if (piece.open.empty()) piece.outer.push_back({OuterEvent::comma, false, 0, 0.0});
            ++p;
            expecting = Expecting::node;
            continue;
        }
        if (c == ')') {
            ++p;
            currentOuter = piece.open.empty();
            if (currentOuter) {
                piece.outer.push_back({OuterEvent::close, false, 0, 0.0});
            } else {
                current = piece.open.back();
                piece.open.pop_back();
            }
            // An inner node's label names no species.
            skipBlanks();
            if (p < end && text[p] == '\'') return fail();
            while (p < end && classOf(text[p]) != kEnder) ++p;
            expecting = Expecting::afterNode;
            continue;
        }
        return fail();
    }
    if (nextNode != nodesEnd || nextTip != tipsEnd) return fail();
    piece.last = expecting;
}

// Links the nodes across the pieces in order: a node at a piece's own depth
// 0 hangs below the innermost node still open before it, and a ')' there
// closes that node. False on any fault.
bool linkPieces(std::vector<Piece>& pieces, const std::string_view text, Tree& tree) {
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Piece& piece = pieces[k];
        if (k > 0 && (pieces[k - 1].last == Expecting::node) != (text[piece.begin] == '(')) return false;
        for (const OuterEvent& event : piece.outer) {
            if (event.kind == OuterEvent::added) {
                if (open.empty() && event.node != 0) return false;
                tree.parent[event.node] = open.empty() ? kNoParent : open.back();
                continue;
            }
            if (open.empty()) return false;
            if (event.kind == OuterEvent::close) {
                tree.branchLength[open.back()] = event.hasLength ? event.length : kNoLength;
                open.pop_back();
            }
        }
        open.insert(open.end(), piece.open.begin(), piece.open.end());
    }
    return open.empty() && pieces.back().last != Expecting::node;
}

}  // namespace

std::optional<Tree> plainNewickTree(const std::string_view text, const NameTables& names, const ParallelWork& work,
                                    const std::size_t pieceBytes) {
    if (text.empty()) return std::nullopt;
    const std::vector<std::size_t> starts = pieceStarts(text, pieceBytes);
    std::vector<Piece> pieces(starts.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].begin = starts[k];
        pieces[k].end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    }
    runItems(work, pieces.size(), [&](const std::size_t k) { countPiece(text, pieces[k]); });
    std::size_t nodes = 0;
    std::size_t tips = 0;
    for (Piece& piece : pieces) {
        piece.firstNode = nodes;
        piece.firstTip = tips;
        nodes += piece.nodes;
        tips += piece.tips;
    }
    if (nodes < 2) return std::nullopt;  // one node: no branch to have a length

    // The tree's tables, each made on a thread of its own, then filled by
    // the pieces side by side.
    Tree tree;
    const std::unique_ptr<std::uint64_t[]> hashes(new std::uint64_t[tips]);
    runItems(work, 4, [&](const std::size_t table) {
        switch (table) {
            case 0: tree.parent.resize(nodes); break;
            case 1: tree.branchLength.resize(nodes); break;
            case 2: tree.tipNode.resize(tips); break;
            default: tree.tipNames.resize(tips);
        }
    });
    std::atomic<bool> failed{false};
    runItems(work, pieces.size(), [&](const std::size_t k) {
        if (failed.load(std::memory_order_relaxed)) return;
        readPiece(text, pieces[k], names, tree, hashes.get());
        if (pieces[k].failed) failed = true;
    });
    if (failed || !linkPieces(pieces, text, tree)) return std::nullopt;

    // Every branch but the root's needs a length; the root's own leads
    // nowhere, and is not kept.
    tree.branchLength[0] = 0.0;
    std::atomic<bool> lengthMissing{false};
    runItems(work, pieces.size(), [&](const std::size_t k) {
        for (std::size_t v = pieces[k].firstNode; v < pieces[k].firstNode + pieces[k].nodes; ++v)
            if (std::isnan(tree.branchLength[v])) lengthMissing = true;
    });
    if (lengthMissing || anyNameTwice(tree.tipNames, hashes.get(), work)) return std::nullopt;
    return tree;
}

}  // namespace vardelm
