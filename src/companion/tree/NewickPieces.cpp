#include "companion/tree/NewickPieces.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    std::size_t node = 0;    // of a node: its number in the piece
    double length = 0.0;
};

// The nodes of one piece, numbered from 0 in the piece.
struct Piece {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::size_t> parent;  // in the piece; kOuter for one below a node opened before the piece
    std::vector<double> length;
    std::vector<unsigned char> hasLength;
    std::vector<std::size_t> tipNode;
    std::vector<std::string> tipNames;
    std::vector<OuterEvent> outer;
    std::vector<std::size_t> open;  // the nodes opened in the piece and still open at its end
    Expecting last = Expecting::node;
    bool failed = false;
};

constexpr std::size_t kOuter = static_cast<std::size_t>(-1);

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

void readPiece(const std::string_view text, Piece& piece, const NameTables& names) {
    const std::size_t end = piece.end;
    const std::size_t bytes = end - piece.begin;
    // Room for a binary tree of names of about 8 characters with lengths.
    piece.parent.reserve(bytes / 12 + 4);
    piece.length.reserve(bytes / 12 + 4);
    piece.hasLength.reserve(bytes / 12 + 4);
    piece.tipNode.reserve(bytes / 24 + 2);
    piece.tipNames.reserve(bytes / 24 + 2);

    std::size_t p = piece.begin;
    Expecting expecting = p == 0 || text[p] == '(' ? Expecting::node : Expecting::afterNode;
    // The node a length that follows belongs to: one of the piece, or the
    // one the last outer close closes.
    std::size_t current = 0;
    bool currentOuter = false;
    const auto addNode = [&] {
        const std::size_t node = piece.parent.size();
        piece.parent.push_back(piece.open.empty() ? kOuter : piece.open.back());
        if (piece.open.empty()) piece.outer.push_back({OuterEvent::added, false, node, 0.0});
        piece.length.push_back(0.0);
        piece.hasLength.push_back(0);
        return node;
    };
    const auto skipBlanks = [&] {
        while (p < end && classOf(text[p]) == kBlank) ++p;
    };
    const auto fail = [&] { piece.failed = true; };
    while (true) {
        skipBlanks();
        if (p == end) break;
        const char c = text[p];
        if (expecting == Expecting::node) {
            if (c == '(') {
                piece.open.push_back(addNode());
                ++p;
                continue;
            }
            if (c == '\'') return fail();
            const std::size_t start = p;
            bool plain = true;
            for (unsigned char k; p < end && (k = classOf(text[p])) != kEnder; ++p) plain = plain && k == kOrdinary;
            if (p == start) return fail();
            const std::string_view raw = text.substr(start, p - start);
            std::string name = names.speciesOf(plain ? std::string(raw) : unquotedName(raw));
            if (name.empty()) return fail();
            current = addNode();
            currentOuter = false;
            piece.tipNode.push_back(current);
            piece.tipNames.push_back(std::move(name));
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
                piece.length[current] = value;
                piece.hasLength[current] = 1;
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
    piece.last = expecting;
}

// Links the nodes across the pieces in order: a node at a piece's own depth
// 0 hangs below the innermost node still open before it, and a ')' there
// closes that node. Each piece's parents are then stored as numbers in the
// piece, so that adding the piece's first node gives the number in the
// tree (a parent in an earlier piece is stored less that first node,
// modulo the range of size_t). False on any fault.
bool linkPieces(std::vector<Piece>& pieces, const std::vector<std::size_t>& firstNode, const std::string_view text) {
    std::vector<std::pair<std::size_t, std::size_t>> open;  // piece and number in it
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        Piece& piece = pieces[k];
        if (k > 0 && (pieces[k - 1].last == Expecting::node) != (text[piece.begin] == '(')) return false;
        for (const OuterEvent& event : piece.outer) {
            if (event.kind == OuterEvent::added) {
                if (open.empty()) {
                    if (k != 0 || event.node != 0) return false;
                    piece.parent[event.node] = kNoParent;
                } else {
                    piece.parent[event.node] = firstNode[open.back().first] + open.back().second - firstNode[k];
                }
                continue;
            }
            if (open.empty()) return false;
            if (event.kind == OuterEvent::close) {
                const auto [owner, node] = open.back();
                open.pop_back();
                pieces[owner].length[node] = event.length;
                pieces[owner].hasLength[node] = event.hasLength;
            }
        }
        for (const std::size_t node : piece.open) open.emplace_back(k, node);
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
    std::atomic<bool> failed{false};
    runItems(work, pieces.size(), [&](const std::size_t k) {
        if (failed.load(std::memory_order_relaxed)) return;
        readPiece(text, pieces[k], names);
        if (pieces[k].failed) failed = true;
    });
    if (failed) return std::nullopt;

    std::vector<std::size_t> firstNode(pieces.size() + 1, 0);
    std::vector<std::size_t> firstTip(pieces.size() + 1, 0);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        firstNode[k + 1] = firstNode[k] + pieces[k].parent.size();
        firstTip[k + 1] = firstTip[k] + pieces[k].tipNode.size();
    }
    if (!linkPieces(pieces, firstNode, text)) return std::nullopt;

    // The first piece's tables become the tree's, grown (each on a thread
    // of its own) to hold the others, which are then copied in side by side.
    if (firstNode.back() < 2) return std::nullopt;  // one node: no branch, no length
    Tree tree;
    runItems(work, 4, [&](const std::size_t table) {
        switch (table) {
            case 0:
                tree.parent = std::move(pieces[0].parent);
                tree.parent.resize(firstNode.back());
                break;
            case 1:
                tree.branchLength = std::move(pieces[0].length);
                tree.branchLength.resize(firstNode.back());
                break;
            case 2:
                tree.tipNode = std::move(pieces[0].tipNode);
                tree.tipNode.resize(firstTip.back());
                break;
            default: tree.tipNames = std::move(pieces[0].tipNames); tree.tipNames.resize(firstTip.back());
        }
    });
    // Every branch but the root's needs a length; the root's own leads
    // nowhere, and is not kept.
    tree.branchLength[0] = 0.0;
    pieces[0].hasLength[0] = 1;
    std::atomic<bool> lengthMissing{false};
    runItems(work, pieces.size(), [&](const std::size_t k) {
        Piece& piece = pieces[k];
        for (const unsigned char has : piece.hasLength)
            if (has == 0) lengthMissing = true;
        if (k == 0) return;
        const std::size_t node = firstNode[k];
        for (std::size_t v = 0; v < piece.parent.size(); ++v) {
            tree.parent[node + v] = piece.parent[v] + node;
            tree.branchLength[node + v] = piece.length[v];
        }
        const std::size_t tip = firstTip[k];
        for (std::size_t t = 0; t < piece.tipNode.size(); ++t) {
            tree.tipNode[tip + t] = piece.tipNode[t] + node;
            tree.tipNames[tip + t] = std::move(piece.tipNames[t]);
        }
        piece = Piece{};
    });
    if (lengthMissing || anyNameTwice(tree.tipNames, work)) return std::nullopt;
    return tree;
}

}  // namespace vardelm
