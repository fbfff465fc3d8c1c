#include "companion/tree/TreeFile.h"

#include <ncl/ncl.h>
#include <ncl/nxsmultiformat.h>

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <unordered_map>

namespace vardelm {

namespace {

// The library reports its progress through this hook; a command line keeps
// quiet. The blocks it read are freed with the reader: the library leaves
// that to its user.
struct QuietReader : MultiFormatReader {
    QuietReader() : MultiFormatReader(-1, NxsReader::IGNORE_WARNINGS) {
        SetWarningOutputLevel(SUPPRESS_WARNINGS_LEVEL);
    }
    ~QuietReader() override { DeleteBlocksFromFactories(); }
    QuietReader(const QuietReader&) = delete;
    QuietReader& operator=(const QuietReader&) = delete;
    void statusMessage(const std::string&) const override {}
};

bool startsWithNexusMark(const std::string& text) {
    std::size_t i = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const std::string mark = "#nexus";
    if (text.size() - i < mark.size()) return false;
    for (std::size_t k = 0; k < mark.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[i + k])) != mark[k]) return false;
    return true;
}

// The tips below `node`, named for a message about its branch.
std::string describeNode(const NxsSimpleNode* node, const NxsTaxaBlock& taxa) {
    if (node->IsTip()) return "species " + taxa.GetTaxonLabel(node->GetTaxonIndex());
    std::vector<std::string> names;
    std::vector<const NxsSimpleNode*> stack{node};
    while (!stack.empty()) {
        const NxsSimpleNode* current = stack.back();
        stack.pop_back();
        if (current->IsTip()) names.push_back(taxa.GetTaxonLabel(current->GetTaxonIndex()));
        for (const NxsSimpleNode* child : current->GetChildren()) stack.push_back(child);
    }
    std::string text = "the clade of " + names.front();
    if (names.size() > 1) text += " and " + std::to_string(names.size() - 1) + " more";
    return text;
}

Tree convert(const NxsSimpleTree& simple, const NxsTaxaBlock& taxa, const std::string& source) {
    Tree tree;
    std::unordered_map<const NxsSimpleNode*, std::size_t> index;
    for (const NxsSimpleNode* node : simple.GetPreorderTraversal()) {
        const std::size_t id = tree.parent.size();
        index[node] = id;
        const NxsSimpleNode* up = node->GetEdgeToParentRef().GetParent();
        if (up == nullptr) {
            tree.parent.push_back(kNoParent);
            tree.branchLength.push_back(0.0);
        } else {
            const NxsSimpleEdge& edge = node->GetEdgeToParentRef();
            if (edge.EdgeLenIsDefaultValue())
                throw TreeFileError(source + ": the branch above " + describeNode(node, taxa) + " has no length");
            tree.parent.push_back(index.at(up));
            tree.branchLength.push_back(edge.GetDblEdgeLen());
        }
        if (node->IsTip()) {
            tree.tipNode.push_back(id);
            tree.tipNames.push_back(taxa.GetTaxonLabel(node->GetTaxonIndex()));
        }
    }
    return tree;
}

}  // namespace

Tree parseTree(const std::string& text, const std::string& source) {
    const bool nexus = startsWithNexusMark(text);
    QuietReader reader;
    // A Newick name such as 3 is a name; only NEXUS trees may give taxa by number.
    if (!nexus) reader.GetTreesBlockTemplate()->setAllowNumericInterpretationOfTaxLabels(false);
    try {
        std::istringstream stream(text);
        reader.ReadStream(stream,
                          nexus ? MultiFormatReader::NEXUS_FORMAT : MultiFormatReader::RELAXED_PHYLIP_TREE_FORMAT,
                          source.c_str());
    } catch (const NxsException& error) {
        std::string where = source;
        if (error.line > 0) where += ":" + std::to_string(error.line) + ":" + std::to_string(error.col);
        throw TreeFileError(where + ": " + std::string(error.msg));
    }

    unsigned trees = 0;
    NxsTreesBlock* found = nullptr;
    NxsTaxaBlock* foundTaxa = nullptr;
    for (unsigned t = 0; t < reader.GetNumTaxaBlocks(); ++t) {
        NxsTaxaBlock* taxa = reader.GetTaxaBlock(t);
        for (unsigned b = 0; b < reader.GetNumTreesBlocks(taxa); ++b) {
            NxsTreesBlock* block = reader.GetTreesBlock(taxa, b);
            if (block->GetNumTrees() > 0 && found == nullptr) {
                found = block;
                foundTaxa = taxa;
            }
            trees += block->GetNumTrees();
        }
    }
    if (trees == 0) throw TreeFileError(source + ": holds no tree");
    if (trees > 1) throw TreeFileError(source + ": holds " + std::to_string(trees) + " trees; give a file of one tree");

    const NxsFullTreeDescription& description = found->GetFullTreeDescription(0);
    if (!description.SomeEdgesHaveLengths()) throw TreeFileError(source + ": the tree has no branch lengths");
    NxsSimpleTree simple(description, -1, -1.0);
    return convert(simple, *foundTaxa, source);
}

Tree readTreeFile(const std::string& path) {
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return parseTree(text, "standard input");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) throw TreeFileError(path + ": cannot be opened");
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) throw TreeFileError(path + ": cannot be read");
    return parseTree(text, path);
}

}  // namespace vardelm
