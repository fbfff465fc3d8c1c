// The results tables that summary merges (the shards of a split study),
// checked to be of one study before their rows are put together.
#pragma once

#include <string>
#include <vector>

#include "companion/study/StudyRow.h"

namespace vardelm {

struct StudyTable {
    std::string name;  // the file, for messages
    std::vector<StudyRow> rows;
};

// The rows of all the tables. Throws StudyError (StudyInputKind::results),
// naming the file and the difference, for a table with no simulation; for
// tables of different studies: another species count, permutation count or
// seed, alternative or rule set, or a class whose bounds, pair count or
// E(I) differ; for a simulation and class given twice; and for simulations
// missing between the first and the last.
std::vector<StudyRow> rowsOfOneStudy(const std::vector<StudyTable>& tables);

}  // namespace vardelm
