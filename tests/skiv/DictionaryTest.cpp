// The dictionary's 28 tables as registered: counts, positions, the rows the
// compiler and the machine depend on, handlers, lookups and event names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "skiv/DocumentationTable.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "skiv/dictionary/Dictionary.h"
#include "skiv/handlers/AgentHandlers.h"
#include "skiv/handlers/CompoundHandlers.h"
#include "skiv/handlers/CreatureHandlers.h"
#include "skiv/handlers/DebugHandlers.h"
#include "skiv/handlers/GeneralHandlers.h"
#include "skiv/handlers/HistoryHandlers.h"
#include "skiv/handlers/PortHandlers.h"
#include "skiv/handlers/PrayHandlers.h"
#include "skiv/handlers/SoundHandlers.h"

namespace {

// Row counts by table number. Tables 0 to 5 hold first words, one table for each handler slot, and
// add up to 748. Tables 6 to 27 hold the second words found through a head row and add the other
// 126. Adding a row means changing its count here and the total of 874 below.
const int kCounts[SKIVDescription::TableCount] = {208, 137, 306, 40, 36, 21, 4, 2, 4, 4,  4, 4, 4, 8,
                                                  7,   13,  9,   2,  10, 3,  5, 7, 5, 17, 9, 3, 1, 1};

// The tests share one registration of the tables, which are static to SKIVDescription, so a test
// that changes them must leave the same contents behind for the others.
class DictionaryTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { SKIVDescription::RegisterTables(); }

    // The lookup goes by position, not by name. at() is bounds-checked, so a wrong position fails
    // with an exception instead of reading past the table.
    static const OpSpec& Row(int table, int position) { return SKIVDescription::GetTable(table).at(position); }
};

// Words are separated by white space alone, so "metaroom_base, room_base" counts as 2 with the
// comma staying on the first word, and an empty string counts as 0. Without the space after the
// comma it would count as 1.
int CountWords(const std::string& text) {
    std::istringstream words(text);
    std::string word;
    int count = 0;
    while (words >> word)
        ++count;
    return count;
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Which handler slots a row fills.
std::vector<int> FilledSlots(const OpSpecHandlers& h) {
    // The numbers pushed are table numbers, so a correctly filled row of table t gives exactly
    // {t}. The variable slot, 2, is tested last, which would matter only for a row that fills
    // several slots.
    std::vector<int> slots;
    if (h.commandHandler)
        slots.push_back(0);
    if (h.integerRVHandler)
        slots.push_back(1);
    if (h.floatRVHandler)
        slots.push_back(3);
    if (h.stringRVHandler)
        slots.push_back(4);
    if (h.agentRVHandler)
        slots.push_back(5);
    if (h.variableHandler)
        slots.push_back(2);
    return slots;
}

TEST_F(DictionaryTest, TablesHaveTheirCountsAndEveryIdIsItsPosition) {
    // This has to be an ASSERT: the loops below index the tables and kCounts up to TableCount.
    ASSERT_EQ(SKIVDescription::GetTableCount(), SKIVDescription::TableCount);
    int total = 0;
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        const auto& table = SKIVDescription::GetTable(t);
        EXPECT_EQ(static_cast<int>(table.size()), kCounts[t]) << "table " << t;
        for (size_t p = 0; p < table.size(); ++p) {
            // Other tests and the numbered variables use the id as an index into the table, so a
            // row inserted in the middle shifts the id of each row after it.
            EXPECT_EQ(table[p].GetId(), static_cast<int>(p)) << "table " << t;
            // The table id is -1 for each registered row, head rows included, so it can't be used
            // to tell which table a row came from.
            EXPECT_EQ(table[p].GetTableId(), -1) << table[p].GetName();
        }
        total += static_cast<int>(table.size());
    }
    EXPECT_EQ(total, 874);
    // Registering again starts from empty rather than appending.
    SKIVDescription::RegisterTables();
    EXPECT_EQ(SKIVDescription::GetTableCount(), SKIVDescription::TableCount);
    // Appending would have given 416 rows here.
    EXPECT_EQ(SKIVDescription::GetTable(0).size(), 208u);
}

TEST_F(DictionaryTest, RowsAreWellFormed) {
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        // The set is new for each table because a name may occur in several: PRAY is a row of
        // tables 0, 1 and 4.
        std::set<std::string> names;
        for (const OpSpec& row : SKIVDescription::GetTable(t)) {
            const std::string& name = row.GetName();
            SCOPED_TRACE("table " + std::to_string(t) + " row " + name);
            // Names are exactly four characters long. Shorter words are filled up with signs such
            // as the colon in "NEW:".
            EXPECT_EQ(name.size(), 4u);
            for (char c : name)
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(c)) ||
                            std::isdigit(static_cast<unsigned char>(c)) ||
                            std::string(":_+#!").find(c) != std::string::npos);
            // Names are compared in lower case because lookups ignore case. Two rows that differed
            // only in case could not be told apart by name.
            EXPECT_TRUE(names.insert(Lower(name)).second) << "name repeats within its table";
            // One parameter name per letter other than the jump slot.
            const std::string& letters = row.GetParameters();
            // The jump slot '-' takes no name: "-c" needs one name and "-" needs none. The '*' of
            // a head row does count, and its name is "subcommand".
            int named =
                static_cast<int>(std::count_if(letters.begin(), letters.end(), [](char c) { return c != '-'; }));
            EXPECT_EQ(CountWords(row.GetParameterNames()), named);
            EXPECT_EQ(letters.find_first_not_of("-#*abcdfimsv"), std::string::npos);
            // A jump slot has to be the first letter, as in "-iii".
            EXPECT_TRUE(letters.find('-') == std::string::npos || letters.find('-') == 0u) << letters;
            EXPECT_GE(row.GetCategory(), 0);
            // Categories are indexes into the 23 category names, so 22, the last one, is valid as
            // an index but must not be used by a row.
            EXPECT_LE(row.GetCategory(), 21) << "no row is \"Not Implemented\"";
        }
    }
}

TEST_F(DictionaryTest, FlowRowsAndTheCommandsTheCompilerEmits) {
    // Flow kinds indexed by row position. They are not simply position plus one: EPAS at position
    // 7 has kind 15, so NEXT at position 8 has kind 8, and ECON at position 15 has kind 16.
    const int kinds[16] = {1, 2, 3, 4, 5, 6, 7, 15, 8, 9, 10, 11, 12, 13, 14, 16};
    const char* names[16] = {"DOIF", "ELIF", "ELSE", "ENDI", "ENUM", "ESEE", "ETCH", "EPAS",
                             "NEXT", "REPS", "REPE", "LOOP", "UNTL", "EVER", "SUBR", "ECON"};
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(Row(0, p).GetName(), names[p]);
        EXPECT_EQ(Row(0, p).GetFlowKind(), kinds[p]) << names[p];
    }
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        for (const OpSpec& row : SKIVDescription::GetTable(t)) {
            // Outside the first 16 commands the flow kind must be 0, including for GOTO and STOP,
            // although they also change where a script goes on.
            if (t != 0 || row.GetId() >= 16) {
                EXPECT_EQ(row.GetFlowKind(), 0) << row.GetName();
            }
        }
    }
    EXPECT_EQ(Row(0, 16).GetName(), "GOTO");
    EXPECT_EQ(Row(0, 17).GetName(), "STOP");
    EXPECT_EQ(Row(0, 207).GetName(), "MEMX");
    // DOIF takes a condition after its jump slot, while ELSE has the jump slot alone and therefore
    // an empty list of names.
    EXPECT_EQ(Row(0, 0).GetParameters(), "-c");
    EXPECT_EQ(Row(0, 2).GetParameters(), "-");
    EXPECT_EQ(Row(0, 2).GetParameterNames(), "");
    for (int p : {3, 8, 10, 11, 13, 14})
        EXPECT_EQ(Row(0, p).GetParameters(), "") << Row(0, p).GetName();
    EXPECT_EQ(Row(0, 4).GetParameters(), "-iii");
    EXPECT_EQ(Row(0, 15).GetParameters(), "-a");
    // SUBR reached in normal flow stops the script: it carries STOP's handler.
    EXPECT_EQ(Row(0, 14).GetHandlers().commandHandler, Row(0, 17).GetHandlers().commandHandler);
}

// Checks the links from both sides: the scan counts the rows marked "*", and the list then looks
// up each expected head by name. With 22 heads found and 22 different sub-tables listed, no
// sub-table has a second head.
TEST_F(DictionaryTest, HeadRowsPointToTheirSubTablesOnce) {
    struct Head {
        int table;
        const char* name;
        int subTable;
    };
    // The same first word can lead to different second words, depending on the table it was found
    // in: PRT: goes to 13 as a command, 25 as an integer, 26 as a string and 27 as an agent.
    const Head heads[] = {{0, "NEW:", 6},  {0, "MESG", 7},  {0, "STIM", 8},  {0, "URGE", 9},  {0, "SWAY", 10},
                          {0, "ORDR", 11}, {0, "GIDS", 12}, {0, "PRT:", 13}, {0, "PAT:", 14}, {0, "DBG:", 15},
                          {0, "BRN:", 16}, {0, "PRAY", 17}, {1, "PRAY", 18}, {4, "PRAY", 19}, {0, "GENE", 20},
                          {0, "FILE", 21}, {0, "HIST", 22}, {1, "HIST", 23}, {4, "HIST", 24}, {1, "PRT:", 25},
                          {4, "PRT:", 26}, {5, "PRT:", 27}};
    int headCount = 0;
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        for (const OpSpec& row : SKIVDescription::GetTable(t)) {
            // The parameter string "*" marks a head. The sub-table number alone can't, since 0 is
            // both the value of an ordinary row and the number of the command table.
            if (row.GetParameters() != "*") {
                EXPECT_EQ(row.GetSubTableId(), 0) << row.GetName();
                continue;
            }
            ++headCount;
            EXPECT_EQ(row.GetParameterNames(), "subcommand");
            EXPECT_EQ(row.GetCategory(), 0);
            EXPECT_EQ(row.GetHelpText(), "X");
        }
    }
    // 28 tables less the 6 of first words leaves 22 sub-tables, each needing one head.
    EXPECT_EQ(headCount, 22);
    for (const Head& head : heads) {
        const OpSpec* row = SKIVDescription::FindInTable(head.name, head.table);
        ASSERT_NE(row, nullptr) << head.name;
        EXPECT_EQ(row->GetParameters(), "*");
        EXPECT_EQ(row->GetSubTableId(), head.subTable) << head.name << " in table " << head.table;
    }
    EXPECT_EQ(SKIVDescription::FindCommand("NEW:")->GetId(), 20);
    EXPECT_EQ(SKIVDescription::FindIntegerRV("PRAY")->GetId(), 92);
    EXPECT_EQ(SKIVDescription::FindStringRV("PRT:")->GetId(), 31);
    EXPECT_EQ(SKIVDescription::FindAgentRV("PRT:")->GetId(), 18);
}

TEST_F(DictionaryTest, EachRowFillsOnlyTheHandlerSlotOfItsTable) {
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        for (const OpSpec& row : SKIVDescription::GetTable(t)) {
            std::vector<int> slots = FilledSlots(row.GetHandlers());
            // For tables 0 to 5 the table number is also the slot number, so the single filled
            // slot must equal t. Rows of sub-tables carry no handler of their own; arrays indexed
            // by row position supply it, as the last dictionary test checks.
            if (t <= 5) {
                EXPECT_EQ(slots, std::vector<int>{t}) << "table " << t << " row " << row.GetName();
            } else {
                EXPECT_TRUE(slots.empty()) << "second word " << row.GetName() << " carries a handler";
            }
        }
    }
    // The machine's own rows and the shared variable handlers.
    EXPECT_EQ(SKIVDescription::FindCommand("TARG")->GetHandlers().commandHandler, &SKIVMachine::Command_TARG);
    EXPECT_EQ(SKIVDescription::FindAgentRV("_IT_")->GetHandlers().agentRVHandler, &SKIVMachine::AgentRV__IT_);
    // A hundred rows share each family handler, so the blocks at 0, 100 and 200 must stay whole
    // and in this order.
    for (int p = 0; p < 100; ++p) {
        EXPECT_EQ(Row(2, p).GetHandlers().variableHandler, &SKIVMachine::Variable_VAxx);
        EXPECT_EQ(Row(2, 100 + p).GetHandlers().variableHandler, &AgentHandlers::Variable_OVxx);
        EXPECT_EQ(Row(2, 200 + p).GetHandlers().variableHandler, &AgentHandlers::Variable_MVxx);
    }
    EXPECT_EQ(SKIVDescription::FindVariable("_P1_")->GetHandlers().variableHandler, &SKIVMachine::Variable_P1_);
}

TEST_F(DictionaryTest, VariableFamiliesAreNumberedByPosition) {
    const char* families[3] = {"VA", "OV", "MV"};
    for (int f = 0; f < 3; ++f) {
        for (int n = 0; n < 100; ++n) {
            char name[8];
            // The number is padded to two digits: family 1 with n = 7 gives "OV07", expected at
            // position 107. The four characters and the terminator fit in the buffer.
            std::snprintf(name, sizeof name, "%s%02d", families[f], n);
            const OpSpec& row = Row(2, f * 100 + n);
            EXPECT_EQ(row.GetName(), name);
            EXPECT_EQ(row.GetParameters(), "");
            EXPECT_EQ(row.GetCategory(), categoryVariables);
            EXPECT_EQ(row.GetHelpText(), "X");
        }
    }
    // The six variables outside the families follow at 300 to 305, which brings the table to 306
    // rows.
    const char* singles[6] = {"VELX", "VELY", "GAME", "_P1_", "_P2_", "AVAR"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Row(2, 300 + i).GetName(), singles[i]);
    EXPECT_EQ(Row(2, 302).GetParameters(), "s");
    EXPECT_EQ(Row(2, 305).GetParameters(), "ai");
}

TEST_F(DictionaryTest, LookupsIgnoreCaseAndStayInOneTable) {
    struct Case {
        const char* name;
        int table;
        int position;  // -1: not found
    };
    // The misses cover names that are too long or too short, the empty name, and "VAxx", which is
    // no wildcard. "SIMP" does exist, but in table 6, so a search of table 0 must not reach it.
    const Case cases[] = {
        {"dOiF", 0, 0},   {"doif", 0, 0},   {"DOIF", 0, 0},   {"va05", 2, 5},   {"Va05", 2, 5},
        {"OV00", 2, 100}, {"MV99", 2, 299}, {"avar", 2, 305}, {"VA100", 2, -1}, {"OV1", 2, -1},
        {"VAxx", 2, -1},  {"SIMP", 0, -1},  {"fall", 1, 0},   {"HEAP", 1, 136}, {"posx", 3, 21},
        {"face", 4, 5},   {"quib", 5, 5},   {"DOI", 0, -1},   {"DOIFX", 0, -1}, {"", 0, -1},
    };
    for (const Case& c : cases) {
        const OpSpec* row = SKIVDescription::FindInTable(c.name, c.table);
        if (c.position < 0) {
            EXPECT_EQ(row, nullptr) << c.name;
        } else {
            // ASSERT stops before the row is dereferenced, and also ends the remaining cases.
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->GetId(), c.position) << c.name;
        }
    }
    // 28 is one past the last table. Numbers out of range on either side give a null pointer like
    // an unknown name.
    EXPECT_EQ(SKIVDescription::FindInTable("DOIF", 28), nullptr);
    EXPECT_EQ(SKIVDescription::FindInTable("DOIF", -1), nullptr);
    // Only a byte that is an ASCII letter folds.
    EXPECT_EQ(SKIVDescription::FindCommand("DBG;"), nullptr);
}

TEST_F(DictionaryTest, SecondWordsAreFoundOnlyThroughTheirHeadRow) {
    const OpSpec* newHead = SKIVDescription::FindCommand("NEW:");
    ASSERT_NE(newHead, nullptr);
    const OpSpec* simp = SKIVDescription::FindSubCommand("simp", *newHead);
    ASSERT_NE(simp, nullptr);
    // The pointers are compared, not the contents: the lookup must return the row stored in the
    // table itself.
    EXPECT_EQ(simp, &Row(6, 0));
    EXPECT_EQ(SKIVDescription::FindSubCommand("CREA", *newHead)->GetId(), 3);
    // WRIT is a second word of tables 8 to 11, so it must not be found through NEW:.
    EXPECT_EQ(SKIVDescription::FindSubCommand("WRIT", *newHead), nullptr);

    const OpSpec* prtCommand = SKIVDescription::FindCommand("PRT:");
    const OpSpec* prtString = SKIVDescription::FindStringRV("PRT:");
    // Both heads are spelt PRT:, but NAME belongs only to the string one. The caller has to pass
    // the head from the table that fits the context.
    EXPECT_EQ(SKIVDescription::FindSubCommand("NAME", *prtCommand), nullptr);
    EXPECT_EQ(SKIVDescription::FindSubCommand("NAME", *prtString)->GetId(), 0);
    EXPECT_EQ(SKIVDescription::FindSubCommand("FROM", *SKIVDescription::FindIntegerRV("PRT:"))->GetId(), 2);

    const OpSpec* prayCommand = SKIVDescription::FindCommand("PRAY");
    EXPECT_EQ(SKIVDescription::FindSubCommand("EXPO", *prayCommand), nullptr);
    EXPECT_EQ(SKIVDescription::FindSubCommand("EXPO", *SKIVDescription::FindIntegerRV("PRAY"))->GetId(), 7);
    // A row that is no head has sub-table 0, the commands, which is no
    // sub-table: nothing beyond a command name is found through it.
    EXPECT_EQ(SKIVDescription::FindSubCommand("SIMP", *SKIVDescription::FindCommand("GOTO")), nullptr);
}

TEST_F(DictionaryTest, RowsOthersDependOnKeepTheirStoredColumns) {
    const OpSpec* brmi = SKIVDescription::FindCommand("BRMI");
    EXPECT_EQ(brmi->GetParameterNames(), "metaroom_base, room_base");
    const OpSpec& cros = Row(20, 0);
    EXPECT_EQ(cros.GetName(), "CROS");
    EXPECT_EQ(cros.GetParameters(), "aiaiaiiiii");
    // The last 23 characters are compared, and the full stop at the end is part of the stored
    // text.
    EXPECT_EQ(cros.GetParameterNames().substr(cros.GetParameterNames().size() - 23), "dad_degree_of_mutation.");
    EXPECT_EQ(Row(7, 1).GetName(), "WRT+");
    EXPECT_EQ(Row(7, 1).GetParameters(), "aimmi");
    EXPECT_EQ(Row(14, 1).GetParameters(), "isiiddibii");
    EXPECT_EQ(Row(21, 6).GetName(), "GLOB");
    EXPECT_EQ(Row(21, 5).GetName(), "JDEL");
    EXPECT_EQ(SKIVDescription::FindStringRV("SKIV")->GetParameters(), "iimmsiiv");
    EXPECT_EQ(SKIVDescription::FindStringRV("BUTY")->GetHelpText(), "X");
    EXPECT_EQ(SKIVDescription::FindStringRV("BUTY")->GetCategory(), categoryNoNeedToDocument);
    // In these four tables WRIT sits at position 3, takes an agent first and has more parameters
    // than the row at position 0.
    for (int t = 8; t <= 11; ++t) {
        EXPECT_EQ(Row(t, 3).GetName(), "WRIT");
        EXPECT_EQ(Row(t, 3).GetParameters()[0], 'a') << "table " << t;
        EXPECT_GT(Row(t, 3).GetParameters().size(), Row(t, 0).GetParameters().size()) << "table " << t;
    }
    for (int p = 11; p <= 14; ++p)
        EXPECT_EQ(Row(23, p).GetCategory(), categoryTime);

    // Texts quoted for the rows, and the composed one.
    EXPECT_EQ(SKIVDescription::FindCommand("ENDI")->GetHelpText(), "Closes a @#DOIF@...@#ELIF@...@#ELSE@... set.");
    EXPECT_EQ(SKIVDescription::FindCommand("STOP")->GetHelpText(),
              "Stops running the current script.  Compare @#STPT@.");
    EXPECT_EQ(SKIVDescription::FindIntegerRV("RAND")->GetHelpText(),
              "Returns a random integer between value1 and value2 inclusive of both values.  You can use negative "
              "values, and have them either way round.");
    // Only pieces of this text are checked, since it is put together from values: the 0.05 seconds
    // and the 10 ticks must appear in it as written here.
    const std::string& pace = SKIVDescription::FindFloatRV("PACE")->GetHelpText();
    EXPECT_NE(pace.find("which is 0.05 secs."), std::string::npos) << pace;
    EXPECT_NE(pace.find("over the last 10 ticks."), std::string::npos) << pace;
    EXPECT_EQ(pace.substr(pace.size() - 16), "Compare @#RACE@.");
}

TEST_F(DictionaryTest, VersionCategoriesAndEventNames) {
    EXPECT_EQ(SKIVDescription::GetVersion(), "1.158");
    const auto& categories = SKIVDescription::GetCategoryNames();
    // ASSERT guards the fixed indexes below, up to 22.
    ASSERT_EQ(categories.size(), 23u);
    EXPECT_EQ(categories[0], "No Need to Document");
    EXPECT_EQ(categories[5], "Rudedevav");
    EXPECT_EQ(categories[19], "Variables");
    EXPECT_EQ(categories[22], "Not Implemented");

    const auto& events = SKIVDescription::GetEventNames();
    // The index is the event number, so the list has all 256 entries, and numbers without a name
    // hold an empty string.
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(events[0], "Deactivate");
    EXPECT_EQ(events[9], "Timer");
    EXPECT_EQ(events[72], "Die");
    EXPECT_EQ(events[4], "Pickup");
    EXPECT_EQ(events[255], "Agent Exception");
    EXPECT_EQ(events[8], "");
    EXPECT_EQ(events[254], "");
    int named =
        static_cast<int>(std::count_if(events.begin(), events.end(), [](const std::string& e) { return !e.empty(); }));
    // 85 named events leave 171 empty entries.
    EXPECT_EQ(named, 85);
}

TEST_F(DictionaryTest, NoRowHasAnEmptyHelpText) {
    // The check is only that some text is there; the "X" of the head rows and the numbered
    // variables passes.
    for (int t = 0; t < SKIVDescription::TableCount; ++t) {
        for (const OpSpec& row : SKIVDescription::GetTable(t))
            EXPECT_FALSE(row.GetHelpText().empty()) << "table " << t << " row " << row.GetName();
    }
}

// Every row reaches a handler, and one that no other row shares unless the
// sharing is meant: a row wired to its neighbour's handler runs the wrong
// command without any error.
TEST_F(DictionaryTest, EveryRowReachesAHandlerOfItsOwn) {
    using AnyHandler = void (*)();
    // Handlers of different signatures are cast to one pointer type so that they can be compared
    // and used as map keys. They must not be called through it. The cast compiles only for free
    // functions and static members, not for pointers to non-static members.
    auto asAny = [](auto handler) { return reinterpret_cast<AnyHandler>(handler); };
    // Returns the first filled slot, or null if there is none. That a row fills just one slot is
    // checked in a separate test.
    auto slotOf = [&](const OpSpecHandlers& h) {
        for (AnyHandler any : {asAny(h.commandHandler), asAny(h.integerRVHandler), asAny(h.floatRVHandler),
                               asAny(h.stringRVHandler), asAny(h.agentRVHandler), asAny(h.variableHandler)})
            if (any)
                return any;
        return AnyHandler{};
    };
    // One map serves first and second words alike, so a handler shared between a table and a
    // sub-table is found too. Its key order follows the addresses of the handlers.
    std::map<AnyHandler, std::vector<std::string>> rowsByHandler;
    for (int t = 0; t <= 5; ++t) {
        for (const OpSpec& row : SKIVDescription::GetTable(t)) {
            // VAxx, OVxx and MVxx: one handler per family, which reads the
            // number from the row (checked with the slots above).
            constexpr int kNumberedVariables = 300;
            // Without this skip each family would be reported as one handler shared by a hundred
            // rows. The six variables from 300 on are still checked.
            if (t == 2 && row.GetId() < kNumberedVariables)
                continue;
            const AnyHandler handler = slotOf(row.GetHandlers());
            ASSERT_NE(handler, nullptr) << "table " << t << " row " << row.GetName();
            rowsByHandler[handler].push_back(std::to_string(t) + ":" + row.GetName());
        }
    }
    // The handlers stand in row order: entry p belongs to the row at position p of the table.
    struct SubHandlers {
        int table;
        std::vector<AnyHandler> handlers;
    };
    auto any = [&](auto const& array) {
        std::vector<AnyHandler> out;
        for (auto handler : array)
            out.push_back(asAny(handler));
        return out;
    };
    // PRAY keeps its second words for all three kinds in one array of 15. Entries 0 and 1 are
    // commands, 2 to 11 integers and 12 to 14 strings, matching the 2, 10 and 3 rows of tables 17,
    // 18 and 19.
    std::vector<AnyHandler> prayCommands, prayIntegers, prayStrings;
    for (int i = 0; i < 15; ++i) {
        const AnyHandler handler = slotOf(PrayHandlers::SubCommandHandlers[i]);
        (i < 2 ? prayCommands : i < 12 ? prayIntegers : prayStrings).push_back(handler);
    }
    const SubHandlers subs[] = {
        {6, any(AgentHandlers::NewSubHandlers)},
        {7, any(AgentHandlers::MesgSubHandlers)},
        {12, any(GeneralHandlers::GidsSubHandlers)},
        {13, any(PortHandlers::PrtCommandSubHandlers)},
        {14, any(CompoundHandlers::PatSubHandlers)},
        {15, any(DebugHandlers::DbgSubHandlers)},
        {16, any(CreatureHandlers::BrnSubHandlers)},
        {17, prayCommands},
        {18, prayIntegers},
        {19, prayStrings},
        {20, any(CreatureHandlers::GeneSubHandlers)},
        {21, any(GeneralHandlers::FileSubHandlers)},
        {22, any(HistoryHandlers::HistCommandSubHandlers)},
        {23, any(HistoryHandlers::HistIntegerRVSubHandlers)},
        {24, any(HistoryHandlers::HistStringRVSubHandlers)},
        {25, any(PortHandlers::PrtIntegerRVSubHandlers)},
        {26, any(PortHandlers::PrtStringRVSubHandlers)},
        {27, any(PortHandlers::PrtAgentRVSubHandlers)},
    };
    for (const SubHandlers& sub : subs) {
        const auto& table = SKIVDescription::GetTable(sub.table);
        // Equal sizes make the shared index p valid below and catch a row added without its
        // handler, or the reverse.
        ASSERT_EQ(sub.handlers.size(), table.size()) << "table " << sub.table;
        for (size_t p = 0; p < table.size(); ++p) {
            ASSERT_NE(sub.handlers[p], nullptr) << "table " << sub.table << " row " << table[p].GetName();
            rowsByHandler[sub.handlers[p]].push_back(std::to_string(sub.table) + ":" + table[p].GetName());
        }
    }
    // Collects each handler used by more than one row as "table:name" entries closed by a bar.
    // Within a group SUBR comes before STOP because rows are added in table order. With a second
    // shared handler, the order of the groups would depend on addresses, so one fixed string would
    // no longer be enough.
    std::string shared;
    for (const auto& [handler, rows] : rowsByHandler) {
        if (rows.size() < 2)
            continue;
        for (const std::string& row : rows)
            shared += row + " ";
        shared += "| ";
    }
    // SUBR reached in normal flow stops the script.
    EXPECT_EQ(shared, "0:SUBR 0:STOP | ");
}

TEST_F(DictionaryTest, DocumentationTablesOfTheEngine) {
    struct Expected {
        const char* title;
        int rows;
    };
    // The row counts include the title row and the heading row.
    for (const Expected& e :
         {Expected{"Script Numbers", 94}, Expected{"Game Variables", 38}, Expected{"Debug Keys", 19}}) {
        const DocumentationTableEntry* table = FindDocumentationTable(e.title);
        ASSERT_NE(table, nullptr) << e.title;
        EXPECT_EQ(table->rowCount, e.rows) << e.title;
        EXPECT_EQ(table->GetTitle(), e.title);
        // Finding a table by title would not reveal a second one with the same title, so the
        // matches are counted.
        EXPECT_EQ(std::count_if(GetDocumentationTables().begin(), GetDocumentationTables().end(),
                                [&](const DocumentationTableEntry& t) { return t.GetTitle() == e.title; }),
                  1)
            << e.title << " registered more than once";
    }
    const DocumentationTableEntry* scripts = FindDocumentationTable("Script Numbers");
    EXPECT_EQ(scripts->rows[1], (DocumentationRow{"Number", "Name", "Description"}));
    int separators = 0;
    // Rows 0 and 1 are the title and the headings, so the entries begin at 2. Of the 94 rows, 92
    // remain, and without the 7 empty separators that makes 85 scripts, as many as there are named
    // events.
    for (int i = 2; i < scripts->rowCount; ++i) {
        if (scripts->rows[i].empty()) {
            ++separators;
        } else {
            // An entry needs one cell for each of the three headings.
            EXPECT_EQ(scripts->rows[i].size(), 3u) << i;
        }
    }
    EXPECT_EQ(separators, 7);
    const DocumentationTableEntry* variables = FindDocumentationTable("Game Variables");
    EXPECT_EQ(variables->rows[2][0], "@engine_debug_keys@");
}

TEST(DocumentationTableRegistry, TitleAndHeadingsAloneAreNotRegistered) {
    static const DocumentationRow bare[] = {{"Bare Table"}, {"A", "B"}};
    static const DocumentationRow small[] = {{"Small Table"}, {"A", "B"}, {"1", "one"}};
    // The registry is shared by the whole program and already holds other tables, so sizes are
    // compared with this starting value and not with fixed numbers.
    const size_t before = GetDocumentationTables().size();
    // The result is 0 whether or not the table is taken, so only the size and the lookup show that
    // two rows were not enough.
    EXPECT_EQ(RegisterDocumentationTable(bare, 2), 0);
    EXPECT_EQ(GetDocumentationTables().size(), before);
    EXPECT_EQ(FindDocumentationTable("Bare Table"), nullptr);
    EXPECT_EQ(RegisterDocumentationTable(small, 3), 0);
    ASSERT_EQ(GetDocumentationTables().size(), before + 1);
    // A newly registered table goes to the end of the list, which the pop_back below relies on to
    // remove the right one.
    EXPECT_EQ(GetDocumentationTables().back().GetTitle(), "Small Table");
    // Takes the test table out again, so that later tests, or a repeat of this one, find the
    // registry as it was.
    GetDocumentationTables().pop_back();

    DocumentationTableEntry a{small, 3};
    DocumentationTableEntry b{bare, 2};
    EXPECT_FALSE(CompareDocumentationTables(a, b));  // "Small Table" after "Bare Table"
    EXPECT_TRUE(CompareDocumentationTables(b, a));
    // An entry must not come before itself. Standard sorting needs such a strict order, and a
    // comparison that is true for equal entries would break it.
    EXPECT_FALSE(CompareDocumentationTables(a, a));
}

}  // namespace
