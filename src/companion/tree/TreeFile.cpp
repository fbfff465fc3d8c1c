#include "companion/tree/TreeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "companion/tree/NameTables.h"
#include "companion/tree/NewickPieces.h"
#include "companion/tree/NewickWords.h"
#include "companion/tree/RepeatedNames.h"

namespace vardelm {

namespace {

bool isBlank(const char c) { return isNewickBlank(c); }

char lowered(const char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameWord(const std::string_view a, const std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowered(x) == lowered(y); });
}

// The text of a tree file with a position in it, and the faults of syntax
// reported at a position by line and column.
struct Scanner {
    std::string_view text;
    std::string source;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return atEnd() ? '\0' : text[pos]; }

    std::string place(const std::size_t at) const {
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < at && i < text.size(); ++i) {
            // CR, LF and CR LF each end a line.
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
                ++line;
                column = 1;
            } else if (text[i] != '\r') {
                ++column;
            }
        }
        return std::to_string(line) + ":" + std::to_string(column);
    }

    // The text found at `at`, for a message: a few characters of its line.
    std::string met(const std::size_t at) const {
        if (at >= text.size()) return "the end of the file";
        std::string shown;
        for (std::size_t i = at; i < text.size() && shown.size() < 24 && text[i] != '\n' && text[i] != '\r'; ++i)
            shown += text[i];
        if (shown.empty()) return "the end of a line";
        return "\"" + shown + (at + shown.size() < text.size() && shown.size() == 24 ? "...\"" : "\"");
    }

    [[noreturn]] void fail(const std::size_t at, const std::string& what) const {
        throw TreeFileError(source + ":" + place(at) + ": " + what);
    }

    void skipComment() {
        const std::size_t start = pos;
        std::size_t depth = 0;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                return;
            }
        }
        fail(start, "the comment opened here by '[' is never closed");
    }

    void skipBlanksAndComments() {
        while (!atEnd()) {
            if (isBlank(text[pos])) {
                ++pos;
            } else if (text[pos] == '[') {
                skipComment();
            } else {
                break;
            }
        }
    }

    // A name in quotes, standing on the opening quote; two quotes stand for one.
    std::string quoted() {
        const std::size_t start = pos++;
        std::string name;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c != '\'') {
                name += c;
            } else if (peek() == '\'') {
                name += '\'';
                ++pos;
            } else {
                return name;
            }
        }
        fail(start, "the name opened here by a quote (') is never closed");
    }
};

// A tree as it is read: the nodes so far, and whether each has a length.
struct TreeBuilder {
    Tree tree;
    std::vector<unsigned char> hasLength;
    NamesSeen tipNamesSeen{tree.tipNames};

    std::size_t addNode(const std::size_t parent) {
        tree.parent.push_back(parent);
        tree.branchLength.push_back(0.0);
        hasLength.push_back(false);
        return tree.parent.size() - 1;
    }

    // The species below `node`, for a message about its branch; in preorder
    // they are the tips from `node` on to `end` (the first node not below it).
    std::string describe(const std::size_t node, const std::size_t end) const {
        const auto first = std::lower_bound(tree.tipNode.begin(), tree.tipNode.end(), node);
        const auto last = std::lower_bound(first, tree.tipNode.end(), end);
        if (first == last) return "a node without species";
        const std::string& name = tree.tipNames[static_cast<std::size_t>(first - tree.tipNode.begin())];
        if (*first == node) return "species " + name;
        const auto more = static_cast<std::size_t>(last - first) - 1;
        std::string text = "the clade of " + name;
        if (more > 0) text += " and " + std::to_string(more) + " more";
        return text;
    }

    // The first node after `node` that is not below it, once the tree is whole:
    // in preorder, the first one no deeper than `node`.
    std::size_t subtreeEnd(const std::size_t node) const {
        std::vector<std::size_t> depth(tree.parent.size(), 0);
        for (std::size_t v = 1; v < tree.parent.size(); ++v) depth[v] = depth[tree.parent[v]] + 1;
        std::size_t end = node + 1;
        while (end < tree.parent.size() && depth[end] > depth[node]) ++end;
        return end;
    }
};

double branchLength(Scanner& scanner, const TreeBuilder& builder, const std::size_t node) {
    scanner.skipBlanksAndComments();
    const std::size_t start = scanner.pos;
    while (!scanner.atEnd() && !endsNewickWord(scanner.peek()) && !isBlank(scanner.peek())) ++scanner.pos;
    const std::string_view token = scanner.text.substr(start, scanner.pos - start);
    // Every node below `node` has been read: they are the nodes after it.
    const auto what = [&] { return builder.describe(node, builder.tree.parent.size()); };
    double value = 0.0;
    switch (readBranchLength(token, value)) {
        case LengthFault::none: break;
        case LengthFault::missing:
            scanner.fail(start, "the branch above " + what() + " has no length after ':' but " + scanner.met(start));
        case LengthFault::notANumber:
            scanner.fail(start,
                         "the length of the branch above " + what() + ", \"" + std::string(token) + "\", is no number");
        case LengthFault::tooLarge:
            scanner.fail(start, "the branch above " + what() + " has length " + std::string(token) +
                                    ", beyond the range of double precision numbers");
        case LengthFault::negative:
            scanner.fail(start, "the branch above " + what() + " has length " + std::string(token) +
                                    "; branch lengths must not be negative");
    }
    return value;
}

struct Label {
    std::string name;
    bool quoted = false;
    std::size_t at = 0;
};

Label readLabel(Scanner& scanner) {
    scanner.skipBlanksAndComments();
    Label label;
    label.at = scanner.pos;
    if (scanner.peek() == '\'') {
        label.name = scanner.quoted();
        label.quoted = true;
        return label;
    }
    const std::size_t start = scanner.pos;
    while (!scanner.atEnd() && !endsNewickWord(scanner.peek())) ++scanner.pos;
    label.name = unquotedName(scanner.text.substr(start, scanner.pos - start));
    return label;
}

// Reads one tree in Newick form from the scanner's position to its ';',
// one character after another through the whole grammar, without recursion
// (so that the depth of a tree has no limit). A fault is reported where it
// is met, the first one in the text.
Tree readNewickGrammar(Scanner& scanner, const NameTables& names) {
    TreeBuilder builder;
    {
        // Room for the tips the commas before the tree's ';' tell of, and
        // the inner nodes of a binary tree of them.
        const std::string_view rest = scanner.text.substr(scanner.pos);
        const std::string_view tree = rest.substr(0, rest.find(';'));
        const std::size_t tips = static_cast<std::size_t>(std::count(tree.begin(), tree.end(), ',')) + 1;
        builder.tree.parent.reserve(2 * tips);
        builder.tree.branchLength.reserve(2 * tips);
        builder.hasLength.reserve(2 * tips);
        builder.tree.tipNode.reserve(tips);
        builder.tree.tipNames.reserve(tips);
    }
    std::vector<std::size_t> open;  // the inner nodes whose ')' is still to come
    const std::size_t treeStart = scanner.pos;
    bool nodeStarts = true;  // a node begins here (at the start, after '(' or ',')
    std::size_t node = 0;    // the node whose label and length may follow
    while (true) {
        scanner.skipBlanksAndComments();
        if (nodeStarts) {
            if (scanner.peek() == '(') {
                open.push_back(builder.addNode(open.empty() ? kNoParent : open.back()));
                ++scanner.pos;
                continue;
            }
            Label label = readLabel(scanner);
            if (label.name.empty()) scanner.fail(label.at, "a species name is missing before " + scanner.met(label.at));
            node = builder.addNode(open.empty() ? kNoParent : open.back());
            builder.tree.tipNode.push_back(node);
            std::vector<std::string>& tipNames = builder.tree.tipNames;
            tipNames.push_back(names.speciesOf(std::move(label.name)));
            if (!builder.tipNamesSeen.add(tipNames.size() - 1, nameHash(tipNames.back())))
                scanner.fail(label.at, "the tree names species \"" + tipNames.back() + "\" twice");
            nodeStarts = false;
        } else if (scanner.peek() == ')') {
            if (open.empty()) scanner.fail(scanner.pos, "a ')' that closes no '('");
            ++scanner.pos;
            node = open.back();
            open.pop_back();
            readLabel(scanner);  // an inner node's label names no species
        }
        scanner.skipBlanksAndComments();
        if (scanner.peek() == ':') {
            ++scanner.pos;
            builder.tree.branchLength[node] = branchLength(scanner, builder, node);
            builder.hasLength[node] = true;
            scanner.skipBlanksAndComments();
        }
        const char c = scanner.peek();
        if (c == ',' && !open.empty()) {
            ++scanner.pos;
            nodeStarts = true;
        } else if (c == ',') {
            scanner.fail(scanner.pos, "a ',' outside the brackets of the tree");
        } else if (c == ')') {
            // read on the next round
        } else if (c == ';' && open.empty()) {
            ++scanner.pos;
            break;
        } else if (scanner.atEnd() && open.empty()) {
            scanner.fail(scanner.pos, "the tree that starts at " + scanner.place(treeStart) + " does not end with ';'");
        } else if (scanner.atEnd() || c == ';') {
            scanner.fail(scanner.pos, "found " + scanner.met(scanner.pos) + " where " + std::to_string(open.size()) +
                                          " '(' " + (open.size() == 1 ? "is" : "are") + " still open");
        } else {
            scanner.fail(scanner.pos, "expected ',', ')', ':' or ';' after a node, found " + scanner.met(scanner.pos));
        }
    }

    Tree& tree = builder.tree;
    // The root's own branch leads nowhere; its length is not used.
    tree.branchLength[0] = 0.0;
    builder.hasLength[0] = false;
    if (std::none_of(builder.hasLength.begin(), builder.hasLength.end(), [](unsigned char b) { return b != 0; }))
        throw TreeFileError(scanner.source + ": the tree has no branch lengths");
    for (std::size_t v = 1; v < tree.parent.size(); ++v)
        if (!builder.hasLength[v])
            throw TreeFileError(scanner.source + ": the branch above " + builder.describe(v, builder.subtreeEnd(v)) +
                                " has no length");
    return std::move(tree);
}

// Reads one tree in Newick form from the scanner's position to its ';': in
// pieces when it is plain, else (or to name its fault) through the grammar.
Tree readNewickTree(Scanner& scanner, const NameTables& names, const TreeReading& reading) {
    if (reading.inPieces) {
        const std::size_t start = scanner.pos;
        scanner.skipBlanksAndComments();
        const std::size_t end = scanner.text.find(';', scanner.pos);
        if (end != std::string_view::npos) {
            const std::size_t pieceBytes =
                reading.pieceBytes != 0 ? reading.pieceBytes
                : reading.work.parallel()
                    ? std::max<std::size_t>(std::size_t{1} << 16,
                                            (end - scanner.pos) / (std::size_t{4} * reading.work.threads))
                    : 0;
            std::optional<Tree> tree =
                plainNewickTree(scanner.text.substr(scanner.pos, end - scanner.pos), names, reading.work, pieceBytes);
            if (tree) {
                scanner.pos = end + 1;
                return std::move(*tree);
            }
        }
        scanner.pos = start;
    }
    return readNewickGrammar(scanner, names);
}

// Refuses a tree on which two tips are further apart than a double can hold.
void requireFiniteDistances(const Tree& tree, const std::string& source) {
    // The sum of all the lengths bounds every path (with rounding, within a
    // factor far below 2 for any tree that fits in memory): well below the
    // largest double, every distance fits.
    double total = 0.0;
    for (const double length : tree.branchLength) total += length;
    if (total <= std::numeric_limits<double>::max() / 4) return;
    std::vector<double> depth(tree.parent.size(), 0.0);
    double deepest = 0.0;
    std::size_t deepestTip = 0;
    for (std::size_t v = 1; v < tree.parent.size(); ++v) depth[v] = depth[tree.parent[v]] + tree.branchLength[v];
    for (std::size_t t = 0; t < tree.tipNode.size(); ++t)
        if (!(depth[tree.tipNode[t]] <= deepest)) {
            deepest = depth[tree.tipNode[t]];
            deepestTip = t;
        }
    if (!std::isfinite(2.0 * deepest))
        throw TreeFileError(source + ": the path from the root to species " + tree.tipNames[deepestTip] +
                            " is too long for its distances to fit double precision numbers");
}

bool startsWithNexusMark(const std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    return sameWord(text.substr(i, 6), "#nexus");
}

// One word of a NEXUS command: a quoted name, a single ';', '=' or ',', or a
// run of other characters up to a blank, a comment or one of those.
struct Word {
    std::string text;
    std::size_t at = 0;
    bool quoted = false;
    bool end = false;  // the end of the file
};

Word nextWord(Scanner& scanner) {
    scanner.skipBlanksAndComments();
    Word word;
    word.at = scanner.pos;
    if (scanner.atEnd()) {
        word.end = true;
        return word;
    }
    const char c = scanner.peek();
    if (c == '\'') {
        word.text = scanner.quoted();
        word.quoted = true;
    } else if (c == ';' || c == '=' || c == ',') {
        word.text = std::string(1, c);
        ++scanner.pos;
    } else {
        const std::size_t start = scanner.pos;
        while (!scanner.atEnd()) {
            const char d = scanner.peek();
            if (isBlank(d) || d == '[' || d == ';' || d == '=' || d == ',') break;
            ++scanner.pos;
        }
        word.text = std::string(scanner.text.substr(start, scanner.pos - start));
    }
    return word;
}

bool isPunctuation(const Word& word, const char c) {
    return !word.quoted && word.text.size() == 1 && word.text[0] == c;
}

// Skips the rest of a command, to its ';'.
void skipCommand(Scanner& scanner) {
    for (Word word = nextWord(scanner); !isPunctuation(word, ';'); word = nextWord(scanner))
        if (word.end) scanner.fail(word.at, "the file ends inside a command that has no ';'");
}

std::string wordName(const Word& word) { return word.quoted ? word.text : unquotedName(word.text); }

// TAXLABELS: the labels in order. ape writes one label a line, blanks inside
// them unquoted; when the words do not give NTAX labels but the lines do, the
// lines are the labels.
void readTaxLabels(Scanner& scanner, NameTables& names, const std::size_t declared, const std::size_t commandAt) {
    const std::size_t start = scanner.pos;
    std::vector<std::string> labels;
    Word word = nextWord(scanner);
    for (; !isPunctuation(word, ';'); word = nextWord(scanner)) {
        if (word.end) scanner.fail(word.at, "the file ends inside TAXLABELS, which has no ';'");
        labels.push_back(wordName(word));
        if (labels.back().empty()) scanner.fail(word.at, "TAXLABELS gives an empty name");
    }
    if (declared != 0 && labels.size() != declared) {
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t i = start; i < word.at; ++i) {
            const char c = scanner.text[i];
            if (c == '\n' || c == '\r') {
                if (!unquotedName(line).empty()) lines.push_back(unquotedName(line));
                line.clear();
            } else {
                line += c;
            }
        }
        if (!unquotedName(line).empty()) lines.push_back(unquotedName(line));
        if (lines.size() != declared)
            scanner.fail(commandAt, "TAXLABELS gives " + std::to_string(labels.size()) + " labels, but NTAX is " +
                                        std::to_string(declared));
        labels = lines;
    }
    names.taxa = labels;
    names.taxaNames = std::unordered_set<std::string>(labels.begin(), labels.end());
}

// TRANSLATE: pairs of a key and a name, separated by commas. A name that is
// not quoted runs to the comma, blanks inside it kept, as ape writes them.
void readTranslate(Scanner& scanner, NameTables& names) {
    while (true) {
        const Word key = nextWord(scanner);
        if (key.end) scanner.fail(key.at, "the file ends inside TRANSLATE, which has no ';'");
        if (isPunctuation(key, ';')) return;
        if (isPunctuation(key, ',') || isPunctuation(key, '='))
            scanner.fail(key.at, "TRANSLATE expects a key and a name, found " + scanner.met(key.at));
        scanner.skipBlanksAndComments();
        const std::size_t nameAt = scanner.pos;
        std::string name;
        if (scanner.peek() == '\'') {
            name = scanner.quoted();
        } else {
            const std::size_t start = scanner.pos;
            while (!scanner.atEnd() && scanner.peek() != ',' && scanner.peek() != ';' && scanner.peek() != '[')
                ++scanner.pos;
            name = unquotedName(scanner.text.substr(start, scanner.pos - start));
        }
        if (name.empty()) scanner.fail(nameAt, "TRANSLATE gives key " + key.text + " no name");
        if (!names.translate.emplace(wordName(key), name).second)
            scanner.fail(key.at, "TRANSLATE gives key " + key.text + " twice");
        const Word after = nextWord(scanner);
        if (isPunctuation(after, ';')) return;
        if (!isPunctuation(after, ','))
            scanner.fail(after.at, "expected ',' or ';' after the name " + name + " in TRANSLATE, found " +
                                       scanner.met(after.at));
    }
}

struct TreesRead {
    Tree first;
    std::size_t count = 0;
};

void readNexus(Scanner& scanner, TreesRead& trees, const TreeReading& reading) {
    nextWord(scanner);  // #NEXUS
    NameTables names;
    while (true) {
        Word word = nextWord(scanner);
        if (word.end) return;
        if (!sameWord(word.text, "begin") || word.quoted) continue;  // text between blocks
        const Word block = nextWord(scanner);
        if (block.end) scanner.fail(block.at, "the file ends after BEGIN");
        skipCommand(scanner);
        const bool taxa = sameWord(block.text, "taxa");
        const bool treesBlock = sameWord(block.text, "trees");
        std::size_t declared = 0;
        // The block's commands, up to END or ENDBLOCK.
        while (true) {
            const Word command = nextWord(scanner);
            if (command.end) scanner.fail(block.at, "the block " + block.text + " begun here has no END");
            if (isPunctuation(command, ';')) continue;
            if (sameWord(command.text, "end") || sameWord(command.text, "endblock")) {
                skipCommand(scanner);
                break;
            }
            if (taxa && sameWord(command.text, "dimensions")) {
                for (Word w = nextWord(scanner); !isPunctuation(w, ';'); w = nextWord(scanner)) {
                    if (w.end) scanner.fail(w.at, "the file ends inside DIMENSIONS, which has no ';'");
                    if (!sameWord(w.text, "ntax")) continue;
                    const Word equals = nextWord(scanner);
                    const Word count = nextWord(scanner);
                    const auto [end, error] =
                        std::from_chars(count.text.data(), count.text.data() + count.text.size(), declared);
                    if (!isPunctuation(equals, '=') || error != std::errc() ||
                        end != count.text.data() + count.text.size())
                        scanner.fail(count.at, "NTAX expects '=' and a whole number, found " + scanner.met(count.at));
                }
            } else if (taxa && sameWord(command.text, "taxlabels")) {
                readTaxLabels(scanner, names, declared, command.at);
            } else if (treesBlock && sameWord(command.text, "translate")) {
                readTranslate(scanner, names);
            } else if (treesBlock && (sameWord(command.text, "tree") || sameWord(command.text, "utree"))) {
                Word name = nextWord(scanner);
                if (!name.quoted && name.text == "*") name = nextWord(scanner);
                const Word equals = isPunctuation(name, '=') ? name : nextWord(scanner);
                if (!isPunctuation(equals, '='))
                    scanner.fail(equals.at, "expected '=' after the tree's name, found " + scanner.met(equals.at));
                Tree tree = readNewickTree(scanner, names, reading);
                if (trees.count++ == 0) trees.first = std::move(tree);
            } else {
                skipCommand(scanner);
            }
        }
    }
}

void readNewick(Scanner& scanner, TreesRead& trees, const TreeReading& reading) {
    const NameTables none;
    while (true) {
        scanner.skipBlanksAndComments();
        if (scanner.atEnd()) return;
        Tree tree = readNewickTree(scanner, none, reading);
        if (trees.count++ == 0) trees.first = std::move(tree);
    }
}

// Files from this size on are read in parts side by side on the threads of
// a run: the copies out of the system's cache, and the first writes to the
// buffer's pages, then share the threads.
constexpr std::size_t kReadSideBySide = std::size_t{4} << 20;

// Reads the `size` bytes of `file` from its start into `buffer` in parts
// side by side; the bytes read in one run from the start (fewer than
// `size` should the file have shrunk), or `error` set to the first part's
// error.
std::size_t readSideBySide(const int file, char* const buffer, const std::size_t size, const ParallelWork& work,
                           int& error) {
    const std::size_t parts = std::min<std::size_t>(std::size_t{4} * work.threads, size >> 20);
    std::vector<std::size_t> got(parts, 0);
    std::vector<int> errors(parts, 0);
    runItems(work, parts, [&](const std::size_t k) {
        const std::size_t begin = size * k / parts;
        const std::size_t end = size * (k + 1) / parts;
        while (begin + got[k] < end) {
            const ssize_t read =
                ::pread(file, buffer + begin + got[k], end - begin - got[k], static_cast<off_t>(begin + got[k]));
            if (read > 0) {
                got[k] += static_cast<std::size_t>(read);
            } else if (read == 0) {
                return;
            } else if (errno != EINTR) {
                errors[k] = errno;
                return;
            }
        }
    });
    std::size_t whole = 0;
    for (std::size_t k = 0; k < parts; ++k) {
        error = errors[k];
        whole += got[k];
        if (error != 0 || whole < size * (k + 1) / parts) break;
    }
    return whole;
}

}  // namespace

Tree parseTree(const std::string_view text, const std::string& source, const TreeReading& reading) {
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    if (std::all_of(body.begin(), body.end(), isBlank)) throw TreeFileError(source + ": is empty; it holds no tree");
    Scanner scanner{body, source};
    TreesRead trees;
    if (startsWithNexusMark(body)) {
        readNexus(scanner, trees, reading);
    } else {
        readNewick(scanner, trees, reading);
    }
    if (trees.count == 0) throw TreeFileError(source + ": holds no tree");
    if (trees.count > 1)
        throw TreeFileError(source + ": holds " + std::to_string(trees.count) + " trees; give a file of one tree");
    requireFiniteDistances(trees.first, source);
    return std::move(trees.first);
}

Tree readTreeFile(const std::string& path, const TreeReading& reading) {
    if (path == "-") {
        const std::string text(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>{});
        if (std::cin.bad()) throw TreeFileError("standard input: cannot be read");
        return parseTree(text, "standard input", reading);
    }
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) throw TreeFileError(path + ": cannot be opened (" + std::strerror(errno) + ")");
    struct stat status {};
    const bool known = ::fstat(file, &status) == 0;
    if (known && S_ISDIR(status.st_mode)) {
        ::close(file);
        throw TreeFileError(path + ": is a folder, not a tree file");
    }
    // Read straight into a buffer of the file's size (and a byte more, to
    // see its end), grown should the file grow meanwhile.
    std::size_t capacity = std::size_t{1} << 16;
    if (known && S_ISREG(status.st_mode)) capacity = std::max(capacity, static_cast<std::size_t>(status.st_size) + 1);
    std::unique_ptr<char[]> text(new char[capacity]);
    std::size_t size = 0;
    const auto failed = [&](const int error) {
        ::close(file);
        return TreeFileError(path + ": cannot be read (" + std::strerror(error) + ")");
    };
    if (known && S_ISREG(status.st_mode) && reading.work.parallel() &&
        static_cast<std::size_t>(status.st_size) >= kReadSideBySide) {
        int error = 0;
        size = readSideBySide(file, text.get(), static_cast<std::size_t>(status.st_size), reading.work, error);
        if (error != 0) throw failed(error);
        // The rest, should the file have grown, is read on from there.
        if (::lseek(file, static_cast<off_t>(size), SEEK_SET) < 0) throw failed(errno);
    }
    while (true) {
        if (size == capacity) {
            std::unique_ptr<char[]> larger(new char[2 * capacity]);
            std::memcpy(larger.get(), text.get(), size);
            text = std::move(larger);
            capacity *= 2;
        }
        const ssize_t got = ::read(file, text.get() + size, capacity - size);
        if (got > 0) {
            size += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            throw failed(errno);
        }
    }
    ::close(file);
    return parseTree(std::string_view(text.get(), size), path, reading);
}

}  // namespace vardelm
