// The kept reading of the distance file against the plain reading, over files
// that change between simulations: at their start, middle and end, only in
// the byte looked ahead at, only after it, growing, shrinking, failing, and
// replaced by a different file of the same length. After every reading both
// must leave the same table and the same failure, having asked the host for
// the same reads with the same answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "classic/input/DistanceFile.h"
#include "classic/input/ItemReader.h"
#include "classic/input/KeptDistanceReading.h"
#include "input/InputFixtures.h"
#include "support/Failures.h"

using namespace vardelm;

namespace {

std::vector<std::pair<size_t, ssize_t>> gReads;  // asked, given

ssize_t recordingRead(int descriptor, void* buffer, size_t count) {
    const ssize_t got = ::read(descriptor, buffer, count);
    gReads.emplace_back(count, got);
    return got;
}

struct Outcome {
    int failure = 0;
    TableCells cells;
    std::vector<std::pair<size_t, ssize_t>> reads;
};

template <typename Reading>
Outcome outcomeOf(const Real species, Reading reading) {
    AnalysisTables tables = createAnalysisTables(1, species, 1);
    for (Real& value : tables.distances.cells) value = -7;  // nothing read leaves these
    gReads.clear();
    const int failure = failureOf([&] { reading(tables); });
    return {failure, tables.distances.cells, gReads};
}

// The file's versions in turn, read with one kept reading throughout. With
// `cellsHoldLastReading`, the kept reading fills one table throughout, as in the run,
// which after a reading that succeeded must hold what the plain reading gives.
void expectSameReadings(const int count, const std::vector<std::string>& versions,
                        const bool cellsHoldLastReading = false) {
    ScratchFolder folder;
    HostCallsRestorer restorer;
    hostCalls().read = recordingRead;
    const auto species = static_cast<Real>(count);
    KeptDistanceReading kept;
    kept.cellsHoldLastReading = cellsHoldLastReading;
    AnalysisTables runTables = createAnalysisTables(1, species, 1);
    for (Real& value : runTables.distances.cells) value = -7;
    Outcome previous;
    previous.failure = -1;  // no reading before the first
    for (std::size_t k = 0; k < versions.size(); ++k) {
        if (versions[k] == "(removed)")
            ::unlink((folder / "DIST.TXT").c_str());
        else
            folder.write("DIST.TXT", versions[k]);
        const std::string name = folder / "DIST.TXT";
        const Outcome plain = outcomeOf(species, [&](AnalysisTables& t) { readDistanceFile(name, t, species); });
        bool unchanged = false;
        Outcome reused;
        if (cellsHoldLastReading) {
            gReads.clear();
            reused.failure = failureOf([&] { unchanged = readDistanceFileKept(kept, name, runTables, species); });
            reused.cells = runTables.distances.cells;
            reused.reads = gReads;
        } else {
            reused = outcomeOf(species,
                               [&](AnalysisTables& t) { unchanged = readDistanceFileKept(kept, name, t, species); });
        }
        const std::string shown = versions[k].size() > 40 ? versions[k].substr(versions[k].size() - 40) : versions[k];
        EXPECT_EQ(reused.failure, plain.failure) << "version " << k << ": " << shown;
        if (!cellsHoldLastReading || plain.failure == 0) {
            EXPECT_EQ(reused.cells, plain.cells) << "version " << k << ": " << shown;
        }
        EXPECT_EQ(reused.reads, plain.reads) << "version " << k << ": " << shown;
        // Reused only after a reading that succeeded, and with its values.
        if (unchanged) {
            EXPECT_EQ(previous.failure, 0) << "version " << k;
            EXPECT_EQ(reused.cells, previous.cells) << "version " << k;
        }
        previous = plain;
    }
}

const std::string kMatrix = "0 1 2\r\n1 0 3\r\n2 3 0\r\n";

TEST(KeptDistanceReading, ReadsAsThePlainReadingWhateverTheFileBecomes) {
    const struct {
        const char* what;
        std::vector<std::string> versions;
    } cases[] = {
        {"unchanged", {kMatrix, kMatrix, kMatrix}},
        {"start, middle, end",
         {kMatrix, "9 1 2\r\n1 0 3\r\n2 3 0\r\n", kMatrix, "0 1 2\r\n1 8 3\r\n2 3 0\r\n", "0 1 2\r\n1 8 3\r\n2 3 6\r\n",
          kMatrix}},
        {"same length, another file", {kMatrix, "0 4 2\r\n1 0 3\r\n2 3 0\r\n", "0 4 2\r\n1 0 3\r\n2 3 0\r\n"}},
        // The blank after the last value makes the reading look at the next byte.
        {"look-ahead", {"0 1 2 1 0 3 2 3 0 7", "0 1 2 1 0 3 2 3 0 ,", "0 1 2 1 0 3 2 3 0 ,,", "0 1 2 1 0 3 2 3 0 ,5"}},
        {"after the look-ahead", {"0 1 2 1 0 3 2 3 0 7", "0 1 2 1 0 3 2 3 0 78", "0 1 2 1 0 3 2 3 0 7 junk"}},
        // A file that ends right after its last value: growing changes that value.
        {"grows", {"0 1 2 1 0 3 2 3 4", "0 1 2 1 0 3 2 3 45", "0 1 2 1 0 3 2 3 45 ", "0 1 2 1 0 3 2 3 45 6"}},
        {"shrinks", {kMatrix, "0 1 2\r\n1 0 3\r\n2 3", kMatrix, "0 1 2\r\n1 0 3\r\n2 3 0", "0 1 2\r\n1 0"}},
        {"end mark",
         {"0 1 2 1 0 3 2 3 0\x1A",
          "0 1 2 1 0 3 2 3 0\x1A"
          "5",
          "0 1 2 1 0 3 2 3 0"}},
        {"fails later",
         {kMatrix, "0 1 2\r\n1 5.5% 3\r\n2 3 0\r\n", kMatrix, "9 8 7\r\n1 5.5%", kMatrix,
          "0 1 2\r\n1 0 3\r\n2 3 1E39\r\n", kMatrix, "(removed)", kMatrix, "", kMatrix}},
    };
    for (const auto& [what, versions] : cases) {
        SCOPED_TRACE(what);
        expectSameReadings(3, versions);
        SCOPED_TRACE("same tables throughout");
        expectSameReadings(3, versions, true);
    }
}

// A matrix of several blocks, changed in its first, a middle and its last block.
TEST(KeptDistanceReading, ComparesBlockByBlockInAFileOfManyBlocks) {
    const int n = 120;
    std::string text;
    for (int a = 1; a <= n; ++a) {
        for (int b = 1; b <= n; ++b) text += std::to_string(a * 100000 + b) + ".25 ";
        text += "\r\n";
    }
    ASSERT_GT(text.size(), 2 * kReadAhead);
    std::vector<std::string> versions{text, text};
    for (const std::size_t at : {std::size_t{3}, text.size() / 2, text.size() - 5}) {
        std::string changed = text;
        changed[at] = changed[at] == '7' ? '8' : '7';
        versions.push_back(changed);
        versions.push_back(changed);
        versions.push_back(text);
    }
    versions.push_back(text.substr(0, text.size() - 4));
    versions.push_back(text + "1 2 3");
    expectSameReadings(n, versions);
    expectSameReadings(n, versions, true);
}

}  // namespace
