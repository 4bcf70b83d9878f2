// The documentation tables of receptor and emitter loci, as registered and
// as the HTML documentation writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "skiv/DocumentationTable.h"

namespace {

// Row 1 of both tables must equal this cell for cell, including the single quotes that are part of
// the first heading.
const DocumentationRow kHeadings = {"'Organ'", "Tissue", "Locus ID", "Name", "Description"};

// Counts occurrences by restarting the search one character after each hit, so overlapping matches
// count too: "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(LocusNumbersTables, BothRegisteredWithEveryRow) {
    struct Expected {
        const char* title;
        // Includes the title row and the heading row, so valid indices run from 0 to rows - 1.
        int rows;
        std::vector<int> gaps;     // rows of one empty cell
        // The last index listed is the table's final row in both cases: 71 of 72 and 57 of 58.
        std::vector<int> noCells;  // rows of no cells
    };
    const Expected tables[] = {
        {"Receptor Locus Numbers", 72, {6, 14, 16, 21, 23}, {32, 50, 71}},
        {"Emitter Locus Numbers", 58, {6, 10, 12, 19, 21}, {36, 57}},
    };
    const auto& registry = GetDocumentationTables();
    for (const Expected& e : tables) {
        const DocumentationTableEntry* table = FindDocumentationTable(e.title);
        ASSERT_NE(table, nullptr) << e.title;
        // The lookup above yields a single entry, so a title registered twice would only show up
        // in this count.
        EXPECT_EQ(std::count_if(registry.begin(), registry.end(),
                                [&](const DocumentationTableEntry& t) { return t.GetTitle() == e.title; }),
                  1);
        // Stops the test on a mismatch, because the fixed indices and the loop below rely on the
        // row count.
        ASSERT_EQ(table->rowCount, e.rows) << e.title;
        EXPECT_EQ(table->rows[0], DocumentationRow{e.title});
        EXPECT_EQ(table->rows[1], kHeadings);
        // Starts at 2, as the title and heading rows are compared just above.
        for (int i = 2; i < table->rowCount; ++i) {
            const DocumentationRow& row = table->rows[i];
            // A gap holds one empty cell and so has size 1; it is not interchangeable with a row
            // of no cells, which has size 0.
            if (std::count(e.gaps.begin(), e.gaps.end(), i))
                EXPECT_EQ(row, DocumentationRow{""}) << e.title << " row " << i;
            else if (std::count(e.noCells.begin(), e.noCells.end(), i))
                EXPECT_TRUE(row.empty()) << e.title << " row " << i;
            else
                EXPECT_EQ(row.size(), 5u) << e.title << " row " << i;
        }
        // The brain rows open both tables.
        EXPECT_EQ(table->rows[2], (DocumentationRow{"0 Brain", "Lobe tissue ID defined in genome", "0-3",
                                                    "Neuron 0 states 0 to 3.", "&nbsp;"}));
        EXPECT_EQ(table->rows[5],
                  (DocumentationRow{"&nbsp;", "&nbsp;", "252-255", "Neuron 63 states 0 to 3.", "&nbsp;"}));

        // Written out: every row but the title, a row of no cells as the headings.
        std::ostringstream html;
        WriteDocumentationTable(html, table->rows, table->rowCount);
        // For the receptors, 72 rows give 71 table rows, since the title is not written as one.
        EXPECT_EQ(Count(html.str(), "<tr>"), e.rows - 1) << e.title;
        // The real heading row contributes one match and each row of no cells another: 1 + 3 = 4
        // for receptors, 1 + 2 = 3 for emitters.
        EXPECT_EQ(Count(html.str(), "Locus ID"), 1 + static_cast<int>(e.noCells.size())) << e.title;
    }
}

TEST(LocusNumbersTables, RowsAsWritten) {
    struct Row {
        const char* table;
        // Counts from the title row, and must stay below the table's row count because the loop
        // does not check it.
        int index;
        DocumentationRow cells;
    };
    // Samples mostly sit at the ends of runs, so a missing or extra row shifts them: Gait 0 at 33
    // puts Gait 16 at 49, and Drive 0 at 37 puts Drive 19 at 56. Cells compare literally, so ""
    // and "&nbsp;" differ.
    const Row rows[] = {
        {"Receptor Locus Numbers",
         7,
         {"1 Creature", "0 Somatic", "0", "Age 0", "If on and currently BABY, become CHILD."}},
        {"Receptor Locus Numbers", 12, {"&nbsp;", "&nbsp;", "5", "Age 5", "If on and currently OLD, become SENILE."}},
        {"Receptor Locus Numbers", 19, {"&nbsp;", "&nbsp;", "2", "Chanceofmutation", "&nbsp;"}},
        {"Receptor Locus Numbers", 29, {"&nbsp;", "&nbsp;", "5", "Involuntary 5", "Sleep"}},
        {"Receptor Locus Numbers",
         33,
         {"&nbsp;", "&nbsp;", "8", "Gait 0", "Trigger various walking gaits (0=default)."}},
        {"Receptor Locus Numbers", 49, {"&nbsp;", "&nbsp;", "24", "Gait 16", "&nbsp;"}},
        {"Receptor Locus Numbers", 70, {"&nbsp;", "&nbsp;", "19", "Drive 19", "&nbsp;"}},
        {"Emitter Locus Numbers", 7, {"1 Creature", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;"}},
        {"Emitter Locus Numbers", 17, {"&nbsp;", "&nbsp;", "4", "Chance of Mutation", "&nbsp;"}},
        {"Emitter Locus Numbers", 24, {"&nbsp;", "&nbsp;", "2", "Coldness (DEPRECATED)", ""}},
        {"Emitter Locus Numbers", 35, {"&nbsp;", "&nbsp;", "13", "Tailwind (DEPRECATED)", ""}},
        {"Emitter Locus Numbers", 37, {"&nbsp;", "5 Drives", "0", "Drive 0", "&nbsp;"}},
        {"Emitter Locus Numbers", 56, {"&nbsp;", "&nbsp;", "19", "Drive 19", "&nbsp;"}},
    };
    for (const Row& r : rows) {
        const DocumentationTableEntry* table = FindDocumentationTable(r.table);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows[r.index], r.cells) << r.table << " row " << r.index;
    }
}

}  // namespace
