// The dictionary's registry operations: full names and orderings of rows, the
// plain-text help, and the syntax file read back record by record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/OmbrelianArchive.h"
#include "skiv/SKIVDescription.h"
#include "support/OmbtoolRun.h"

namespace {

// The dictionary tables are registered once for all tests here, and the files that tests write go
// into one temporary directory that is removed at the end.
class SKIVDescriptionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SKIVDescription::RegisterTables(); }

    static std::filesystem::path TempDir() {
        // Created on the first call and kept for the rest of the run. The two random numbers keep
        // simultaneous runs out of each other's directory.
        static const std::filesystem::path dir = [] {
            std::random_device random;
            auto path = std::filesystem::temp_directory_path() /
                        ("omb_skivdescription_" + std::to_string(random()) + "_" + std::to_string(random()));
            std::filesystem::create_directories(path);
            return path;
        }();
        return dir;
    }
    static void TearDownTestSuite() {
        // With an error code, a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(TempDir(), ignored);
    }
};

// Takes its record by value, so giving a registry row a table id changes only the copy.
OpSpec WithTable(OpSpec record, int tableId) {
    record.SetTableId(tableId);
    return record;
}

// The result points into the vector and is valid only while the vector is left unchanged. The
// table id is needed besides the name because one name can stand in several tables: ATTR is both a
// command and an integer function.
const OpSpec* FindCollected(const std::vector<OpSpec>& records, const std::string& fullName, int tableId) {
    for (const OpSpec& record : records) {
        if (record.GetFullName() == fullName && record.GetTableId() == tableId)
            return &record;
    }
    return nullptr;
}

// Four constructor forms are told apart by their argument types. The plain form has no flow kind,
// the second puts a flow kind after the parameter letters, the third names a sub-table, and the
// last starts with an id and takes no handlers.
TEST_F(SKIVDescriptionTest, RecordFormsFillTheirFields) {
    OpSpec plain("ABCD", OpSpecHandlers::Command(nullptr), "is", "one two", 3, "help");
    EXPECT_EQ(plain.GetId(), -1);
    EXPECT_EQ(plain.GetFlowKind(), 0);
    EXPECT_EQ(plain.GetSubTableId(), 0);
    EXPECT_EQ(plain.GetTableId(), -1);
    OpSpec flow("EFGH", OpSpecHandlers(), "-c", 12, "condition", 8, "h");
    EXPECT_EQ(flow.GetFlowKind(), 12);
    EXPECT_EQ(flow.GetParameters(), "-c");
    // A head word is given no parameter letters. The number is its sub-table, and the parameters
    // become "*", which the syntax file reader below relies on to recognise such a record.
    OpSpec head("IJKL", OpSpecHandlers(), 21, "subcommand", 0, "X");
    EXPECT_EQ(head.GetParameters(), "*");
    EXPECT_EQ(head.GetSubTableId(), 21);
    EXPECT_EQ(head.GetFlowKind(), 0);
    OpSpec sub(3, "MNOP", "a", "agent", 1, "h");
    EXPECT_EQ(sub.GetId(), 3);
    EXPECT_EQ(sub.GetTableId(), -1);
    EXPECT_EQ(sub.GetHandlers().commandHandler, nullptr);
    EXPECT_EQ(sub.GetParameterNames(), "agent");
}

TEST_F(SKIVDescriptionTest, FullNamesTableWordsAndReturnTypes) {
    std::vector<OpSpec> records;
    SKIVDescription::CollectAllRecords(records);
    // The 28 tables hold 874 rows, and the three family rows added at the end make 877.
    ASSERT_EQ(records.size(), 877u);

    // The full name of a second word is put together from its table's head word and its own name,
    // and the table also decides the return type: 25 gives "PRT:" and integer.
    const OpSpec* prtFrom = FindCollected(records, "PRT: FROM", 25);
    ASSERT_NE(prtFrom, nullptr);
    EXPECT_EQ(prtFrom->GetReturnTypeName(), "integer");
    EXPECT_TRUE(prtFrom->IsSubCommand());
    const OpSpec* simp = FindCollected(records, "NEW: SIMP", 6);
    ASSERT_NE(simp, nullptr);
    EXPECT_EQ(simp->GetReturnTypeName(), "command");
    EXPECT_EQ(FindCollected(records, "HIST NAME", 24)->GetReturnTypeName(), "string");
    EXPECT_EQ(FindCollected(records, "PRT: FRMA", 27)->GetReturnTypeName(), "agent");
    EXPECT_EQ(FindCollected(records, "PRAY EXPO", 18)->GetTableName(), "PRAY");
    const OpSpec* posx = FindCollected(records, "POSX", 3);
    ASSERT_NE(posx, nullptr);
    EXPECT_FALSE(posx->IsSubCommand());
    EXPECT_EQ(posx->GetTableName(), "float");

    // The registry's own rows carry table id -1.
    const OpSpec* registered = SKIVDescription::FindCommand("DOIF");
    EXPECT_EQ(registered->GetTableName(), "unknown");
    EXPECT_EQ(registered->GetFullName(), "DOIF");
    // Table ids run from 0 to 27, so 28 is the first one past the end and is treated like -1.
    EXPECT_EQ(WithTable(*registered, 28).GetTableName(), "unknown");

    // The collected copies keep table order, then the three family rows.
    EXPECT_EQ(records[0].GetName(), "DOIF");
    EXPECT_EQ(records[0].GetTableId(), 0);
    // Index 873 is the last row of the last table; the family rows take 874 to 876.
    EXPECT_EQ(records[873].GetFullName(), "PRT: FRMA");
    const char* families[3] = {"OVxx", "VAxx", "MVxx"};
    for (int i = 0; i < 3; ++i) {
        // Family rows stand for whole ranges of variables, so they have neither an id nor a
        // handler, although they carry the table id of variables.
        const OpSpec& family = records[874 + i];
        EXPECT_EQ(family.GetName(), families[i]);
        EXPECT_EQ(family.GetCategory(), 19);
        EXPECT_EQ(family.GetTableId(), 2);
        EXPECT_EQ(family.GetId(), -1);
        EXPECT_EQ(family.GetParameters(), "");
        EXPECT_EQ(family.GetHandlers().variableHandler, nullptr);
    }
    EXPECT_EQ(records[875].GetHelpText(),
              "VA00 to VA99 are local variables, whose values are lost when the current script ends.");
}

TEST_F(SKIVDescriptionTest, OrderingsOfRecords) {
    OpSpec command = WithTable(OpSpec("XXXX", OpSpecHandlers(), "", "", 5, "h"), 0);
    OpSpec integer = WithTable(OpSpec("XXXX", OpSpecHandlers(), "", "", 1, "h"), 1);
    OpSpec string = WithTable(OpSpec("XXXX", OpSpecHandlers(), "", "", 9, "h"), 4);
    // Deliberately out of order. The names are equal, so the sort has to fall back on the tables:
    // command, then integer, then string.
    std::vector<OpSpec> records = {string, command, integer};
    std::sort(records.begin(), records.end(), CompareOpSpecNames);
    EXPECT_EQ(records[0].GetTableId(), 0);
    EXPECT_EQ(records[1].GetTableId(), 1);
    EXPECT_EQ(records[2].GetTableId(), 4);

    // Bytewise, case-sensitive, a proper prefix first; a second word counts
    // as a command.
    OpSpec lower = WithTable(OpSpec("abcd", OpSpecHandlers(), "", "", 0, "h"), 0);
    OpSpec upper = WithTable(OpSpec("ABCD", OpSpecHandlers(), "", "", 0, "h"), 0);
    // Upper case comes first because 'A' is 65 and 'a' is 97.
    EXPECT_TRUE(CompareOpSpecNames(upper, lower));
    OpSpec hist = WithTable(OpSpec("HIST", OpSpecHandlers(), "", "", 0, "h"), 1);
    OpSpec histName = WithTable(OpSpec(5, "NAME", "s", "moniker", 10, "h"), 24);
    // "HIST" is a proper prefix of "HIST NAME" and so comes first, although its integer table
    // would rank after a command. The name decides before the table does.
    EXPECT_TRUE(CompareOpSpecNames(hist, histName));
    EXPECT_FALSE(CompareOpSpecNames(histName, hist));
    // Neither comes before the other, so table 24 ranks equal to table 0. By plain table number,
    // the integer record compared below would come first instead.
    EXPECT_FALSE(CompareOpSpecTables(histName, command));
    EXPECT_FALSE(CompareOpSpecTables(command, histName));
    EXPECT_TRUE(CompareOpSpecTables(histName, integer));
    // std::sort needs a strict ordering, in which no record comes before itself.
    EXPECT_FALSE(CompareOpSpecNames(command, command));

    // By category first, then by name.
    EXPECT_TRUE(CompareOpSpecCategories(integer, command));
    EXPECT_TRUE(CompareOpSpecCategories(command, string));
    OpSpec sameCategory = WithTable(OpSpec("AAAA", OpSpecHandlers(), "", "", 5, "h"), 3);
    EXPECT_TRUE(CompareOpSpecCategories(sameCategory, command));
}

TEST_F(SKIVDescriptionTest, FormatHelpReducesMarkupToText) {
    const std::string doif = SKIVDescription::FormatHelp(WithTable(*SKIVDescription::FindCommand("DOIF"), 0));
    // The heading takes 38 characters with its line end, so 42 also covers the first four letters
    // of the help text.
    EXPECT_EQ(doif.substr(0, 42), "DOIF (command) condition (condition) \nExec");
    EXPECT_NE(doif.find("at the next ELSE, ELIF or ENDI."), std::string::npos);
    EXPECT_NE(doif.find("&lt;&gt;"), std::string::npos) << "entities are left as they are";
    EXPECT_NE(doif.find("OR c\", not \"a AND ( b OR c )\".\n\nConditional"), std::string::npos);

    struct Case {
        const char* letters;
        const char* names;
        const char* help;
        const char* expected;
    };
    // A paragraph tag becomes two line ends and a break becomes one; other tags and the @# markers
    // vanish. In "a <br<p> b" the unfinished break adds nothing, leaving only the paragraph's two.
    // Each parameter letter takes the next name, a dash takes none, and a letter without a name
    // leaves its name empty, hence the double blanks.
    const Case cases[] = {
        {"", "", "Closes a @#ENDI@ block.<p>Second sentence.",
         "TEST (integer) \nCloses a ENDI block.\n\nSecond sentence."},
        {"", "", "One<br>two<b>bold</b><i>x</i>", "TEST (integer) \nOne\ntwoboldx"},
        {"", "", "a <br<p> b", "TEST (integer) \na \n\n b"},
        {"", "", "#@#@", "TEST (integer) \n"},
        {"-iv", "count var", "", "TEST (integer) count (integer) var (variable) \n"},
        {"sfa", "only", "", "TEST (integer) only (string)  (float)  (agent) \n"},
        {"bcdm#*z", "b c d m l s z", "",
         "TEST (integer) b (byte-string) c (condition) d (decimal) m (anything) "
         "l (label) s (subcommand) z (unknown) \n"},
    };
    for (const Case& c : cases) {
        // Table 1 is what gives each expected heading its "(integer)".
        OpSpec record = WithTable(OpSpec("TEST", OpSpecHandlers(), c.letters, c.names, 0, c.help), 1);
        EXPECT_EQ(SKIVDescription::FormatHelp(record), c.expected) << c.help;
    }
    // Table 6 supplies both the "NEW:" in front of the name and the return type command.
    OpSpec sub = WithTable(OpSpec(0, "SIMP", "i", "family", 1, "Makes."), 6);
    EXPECT_EQ(SKIVDescription::FormatHelp(sub), "NEW: SIMP (command) family (integer) \nMakes.");
}

// Names are matched whole and without regard to case. When several rows share a name, their helps
// are joined with a blank line between them, and an unknown or empty name gives an empty string.
TEST_F(SKIVDescriptionTest, GetHelpFindsEveryRowOfAFullName) {
    const std::string doif = SKIVDescription::GetHelp("doif");
    // Finding the text with rfind at position 0 tests that the help starts with it.
    EXPECT_EQ(doif.rfind("DOIF (command) condition (condition) \n", 0), 0u) << doif;
    EXPECT_EQ(SKIVDescription::GetHelp("endi"), "ENDI (command) \nCloses a DOIF...ELIF...ELSE... set.");
    EXPECT_EQ(SKIVDescription::GetHelp("nosuchname"), "");
    EXPECT_EQ(SKIVDescription::GetHelp(""), "");

    // A command and an integer function of one name, in table order.
    const std::string attr = SKIVDescription::GetHelp("Attr");
    const size_t between = attr.find("\n\nATTR (integer) \n");
    ASSERT_NE(between, std::string::npos) << attr;
    EXPECT_EQ(attr.rfind("ATTR (command) attributes (integer) \n", 0), 0u);
    // Second words by their two-word name; the family rows by theirs.
    EXPECT_EQ(SKIVDescription::GetHelp("new: simp").rfind("NEW: SIMP (command) family (integer) genus (integer)", 0),
              0u);
    // A second word is not found by itself, only together with its head word.
    EXPECT_EQ(SKIVDescription::GetHelp("SIMP"), "");
    EXPECT_EQ(SKIVDescription::GetHelp("vaxx").rfind("VAxx (variable) \nVA00 to VA99", 0), 0u);
}

TEST_F(SKIVDescriptionTest, GetAllNamesListsEachFullNameOnceInByteOrder) {
    const std::string names = SKIVDescription::GetAllNames();
    ASSERT_FALSE(names.empty());
    // Each name is followed by a blank, including the last, so a name can be searched for with
    // blanks around it without matching part of a longer one. Only the first name lacks a leading
    // blank.
    EXPECT_EQ(names.back(), ' ');
    // A command and an integer function share ATTR: listed once.
    EXPECT_EQ(names.find(" ATTR "), names.rfind(" ATTR "));
    EXPECT_NE(names.find(" ATTR "), std::string::npos);
    EXPECT_NE(names.find(" NEW: SIMP "), std::string::npos);
    EXPECT_NE(names.find(" VAxx "), std::string::npos);
    EXPECT_EQ(names.find(" VAxx "), names.rfind(" VAxx "));
    // Byte order: upper case before "_", "_" before lower case.
    EXPECT_LT(names.find("ABSV "), names.find(" ADDV "));
    EXPECT_LT(names.find(" VA99 "), names.find(" VAxx "));
    // 'V' is 86, '_' is 95 and 'x' is 120. In the line before, '9' at 57 puts VA99 ahead of VAxx.
    EXPECT_LT(names.find(" VAxx "), names.find(" _P1_ "));
    EXPECT_EQ(names.rfind("ABSV ", 0), 0u) << "the first name in byte order";
}

TEST_F(SKIVDescriptionTest, AproposFindsRowsByTheirHelpText) {
    const std::string found = SKIVDescription::Apropos("SubRoutine");
    EXPECT_EQ(found, SKIVDescription::Apropos("subroutine"));
    // The blank added in front lets the first name in the list match as well.
    for (const char* name : {" GSUB ", " RETN ", " SUBR "})
        EXPECT_NE((" " + found).find(name), std::string::npos) << name << " in " << found;
    EXPECT_EQ(found.find("DOIF"), std::string::npos);
    EXPECT_EQ(SKIVDescription::Apropos("no help text says this"), "");

    // The formatted help is searched, so names and parameter words count, and
    // every record of a shared name is listed.
    const std::string attr = SKIVDescription::Apropos("attr (");
    size_t first = attr.find("ATTR ");
    ASSERT_NE(first, std::string::npos) << attr;
    EXPECT_NE(attr.find("ATTR ", first + 1), std::string::npos) << attr;

    // An empty text matches every record, so there is one blank after each of the 877 names, plus
    // the inner ones, 1003 in all.
    const std::string everything = SKIVDescription::Apropos("");
    EXPECT_EQ(std::count(everything.begin(), everything.end(), ' '), 877 + 126 /* the blanks inside two-word names */);
}

// The nine items have to be read in the order in which the file holds them, since the archive is
// read straight through and a swapped pair would misread everything after it.
void ReadRecord(OmbrelianArchive& archive, OpSpec& out, int& tableId) {
    int32_t id, flowKind, subTableId, category, table;
    std::string name, letters, names, help;
    archive.ReadInt32(id);
    archive.ReadString(name);
    archive.ReadString(letters);
    archive.ReadInt32(flowKind);
    archive.ReadInt32(subTableId);
    archive.ReadString(names);
    archive.ReadInt32(category);
    archive.ReadString(help);
    archive.ReadInt32(table);
    tableId = table;
    // "*" marks a head word, which needs the constructor that takes a sub-table. That constructor
    // sets the "*" itself. Other records take the flow kind instead.
    if (letters == "*")
        out = OpSpec(name.c_str(), OpSpecHandlers(), subTableId, names.c_str(), category, help.c_str());
    else
        out = OpSpec(name.c_str(), OpSpecHandlers(), letters.c_str(), flowKind, names.c_str(), category, help.c_str());
    // Neither constructor used here takes an id, so the one from the file is set afterwards.
    out.SetId(id);
}

// Reads a syntax file and compares every item with the registered dictionary.
void ExpectSyntaxFileMatchesDictionary(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are; text mode would translate line ends on Windows.
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    OmbrelianArchive archive(file, OmbrelianArchive::Load);
    EXPECT_EQ(archive.GetFileVersion(), 12);
    int32_t syntaxVersion = 0;
    archive.ReadInt32(syntaxVersion);
    EXPECT_EQ(syntaxVersion, 6);
    std::string version;
    archive.ReadString(version);
    EXPECT_EQ(version, "1.158");

    int32_t count = 0;
    archive.ReadInt32(count);
    // The counts are asserted rather than expected, because the loops that follow use them to
    // index the dictionary's own arrays.
    ASSERT_EQ(count, 23);
    for (int i = 0; i < count; ++i) {
        std::string name;
        archive.ReadString(name);
        EXPECT_EQ(name, SKIVDescription::GetCategoryNames()[i]);
    }
    archive.ReadInt32(count);
    ASSERT_EQ(count, 256);
    for (int i = 0; i < count; ++i) {
        std::string name;
        archive.ReadString(name);
        EXPECT_EQ(name, SKIVDescription::GetEventNames()[i]) << "event " << i;
    }
    archive.ReadInt32(count);
    ASSERT_EQ(count, 28);
    int total = 0;
    for (int t = 0; t < count; ++t) {
        const auto& table = SKIVDescription::GetTable(t);
        int32_t records = 0;
        archive.ReadInt32(records);
        // A longer count would make the loop below read past the end of the registered table, so a
        // mismatch stops here.
        ASSERT_EQ(records, static_cast<int32_t>(table.size())) << "table " << t;
        for (int p = 0; p < records; ++p) {
            OpSpec read;
            int tableId = 0;
            ReadRecord(archive, read, tableId);
            const OpSpec& expected = table[p];
            SCOPED_TRACE("table " + std::to_string(t) + " position " + std::to_string(p));
            // The saved id is the row's position within its table.
            EXPECT_EQ(read.GetId(), p);
            EXPECT_EQ(read.GetName(), expected.GetName());
            EXPECT_EQ(read.GetParameters(), expected.GetParameters());
            EXPECT_EQ(read.GetFlowKind(), expected.GetFlowKind());
            EXPECT_EQ(read.GetSubTableId(), expected.GetSubTableId());
            EXPECT_EQ(read.GetParameterNames(), expected.GetParameterNames());
            EXPECT_EQ(read.GetCategory(), expected.GetCategory());
            EXPECT_EQ(read.GetHelpText(), expected.GetHelpText());
            // Rows are saved with the registry's own table id of -1; the table a row belongs to
            // follows from its place in the file.
            EXPECT_EQ(tableId, -1);
            ++total;
        }
    }
    // The three family rows are not saved, which is why this is 877 less 3.
    EXPECT_EQ(total, 874);
    // Nothing follows the last table.
    unsigned char extra = 0;
    // One more byte must fail to read, which shows that the file ends exactly here.
    EXPECT_THROW(archive.ReadByte(extra), BasicException);
}

TEST_F(SKIVDescriptionTest, SyntaxFileHoldsTheWholeDictionary) {
    const auto path = TempDir() / "skiv.syntax";
    ASSERT_TRUE(SKIVDescription::SaveSyntax(path.string()));
    ExpectSyntaxFileMatchesDictionary(path);
    // Written again, the file is replaced rather than appended to.
    const auto size = std::filesystem::file_size(path);
    ASSERT_TRUE(SKIVDescription::SaveSyntax(path.string()));
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

TEST_F(SKIVDescriptionTest, SyntaxFileThatCannotBeOpenedAnswersFalse) {
    // The first path lies in a directory that does not exist, and the second is itself a
    // directory, so neither can be opened for writing.
    EXPECT_FALSE(SKIVDescription::SaveSyntax((TempDir() / "missing" / "skiv.syntax").string()));
    EXPECT_FALSE(SKIVDescription::SaveSyntax(TempDir().string()));
}

TEST_F(SKIVDescriptionTest, OmbtoolSyntaxWritesTheSameFile) {
    // The blank in the file name checks that the quoted path reaches the tool as one argument.
    const auto path = TempDir() / "from tool.syntax";
    const ombtool_run::Result run = ombtool_run::Run("syntax '" + path.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectSyntaxFileMatchesDictionary(path);

    // A missing path and one that cannot be opened must both show in the exit status.
    EXPECT_NE(ombtool_run::Run("syntax").status, 0);
    EXPECT_NE(ombtool_run::Run("syntax '" + (TempDir() / "missing" / "x").string() + "'").status, 0);
}

}  // namespace
