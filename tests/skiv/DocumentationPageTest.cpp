// The HTML documentation page: link markers, the documentation tables, and
// the whole page over the registered dictionary in both orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "skiv/DocumentationTable.h"
#include "skiv/SKIVDescription.h"

namespace {

std::string PageText(bool alphabetical) {
    std::ostringstream out;
    SKIVDescription::WriteHTMLDocumentation(out, alphabetical);
    return out.str();
}

// Returns the text of the first capture group of each match, in text order, so the pattern needs a
// group. The expression is a named local because the iterators keep a pointer to it and would
// outlive a temporary.
std::vector<std::string> AllMatches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Counts matches that do not overlap, since each search resumes after the whole of the last match.
// The piece must not be empty, or the search would never move forward.
size_t CountOf(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// The records the page documents, in the order it writes them.
std::vector<OpSpec> DocumentedRecords(bool alphabetical) {
    std::vector<OpSpec> records;
    SKIVDescription::CollectAllRecords(records);
    // Help of exactly "X" marks a record that the page leaves out. Empty help is different: such a
    // record stays in this list and is counted.
    records.erase(
        std::remove_if(records.begin(), records.end(), [](const OpSpec& r) { return r.GetHelpText() == "X"; }),
        records.end());
    // A stable sort leaves records that compare equal in the order they were collected. The tests
    // compare whole sequences with the page, so the order of such ties matters here too.
    std::stable_sort(records.begin(), records.end(), alphabetical ? CompareOpSpecNames : CompareOpSpecCategories);
    return records;
}

// Compared byte for byte with the start of the page. Its length is also the offset at which the
// tests look for the index, so a change to the page's style sheet or title has to be repeated
// here.
const std::string kHead =
    "<html><head>\n"
    "<style type=\"text/css\"><!--\n"
    "body\n\t{\n\tbackground-color: #ffffff;\n\tfont-size: 100%;\n\t}\n\n"
    "a:link\n\t{\n\tbackground: transparent;\n\tcolor: #0000ff;\n\t}\n\n"
    "a:visited\n\t{\n\tcolor: #000088;\n\t}\n\n"
    "a:active\n\t{\n\tcolor: #ff0000;\n\t}\n\n"
    "p\n\t{\n\tcolor: #000000;\n\t}\n\n"
    "h1\t\t\t{\n\t\tfont-size: 150%;\n\t\tfont-weight: bolder\n\t\t\t}\n\n"
    "h2\t\t\t{\n\t\tfont-size: 110%;\n\t\tfont-weight: bold\n\t\t\t}\n\n"
    "td.command\n\t{\n\tbackground-color: #f8f8ff;\n\ttext-align: left;\n\t}\n\n"
    "td.description\n\t{\n\tbackground-color: #ffffff;\n\ttext-align: left;\n\t}\n\n"
    "span.vartype\n\t{\n\tvertical-align: sub;\n\tfont-size: smaller;\n\tfont-style: italic;\n"
    "\ttext-transform: lowercase;\n\t}\n\n"
    "span.command\n\t{\n\ttext-transform: uppercase;\n\tfont-family: monospace;\n\tfont-weight: 900;\n"
    "\tfont-size: larger;\n\tcolor: navy;\n\t}\n\n"
    "span.varname\n\t{\n\ttext-transform: uppercase;\n\t}\n\n"
    "--></style>\n"
    "<title>SKIV Documentation - Ombrelian Engine 1.158</title></head><body>"
    "<h1>SKIV Documentation - Ombrelian Engine 1.158</h1>\n";

// Titles of the tables whose owners are built, in title order.
const std::vector<std::string> kTableTitles = {
    "Attribute Flags", "Creature Permissions",   "Debug Keys",     "Emitter Locus Numbers", "Game Variables",
    "Message Numbers", "Receptor Locus Numbers", "Script Numbers", "Stimulus Numbers",
};

TEST(HTMLLinks, MarkersBecomeLinksAndAnchors) {
    struct Case {
        const char* text;
        const char* html;
    };
    // A name between "@#" and "@" becomes a link, and one between plain "@" signs becomes an
    // anchor. The name may hold spaces and a colon, and is used unchanged both as the target and
    // as the visible text.
    const Case cases[] = {
        {"Closes a @#DOIF@ block.", "Closes a <a href=\"#DOIF\">DOIF</a> block."},
        {"@Deactivate@", "<a name=\"Deactivate\">Deactivate</a>"},
        {"See @#PAT: CMRA@ and @#Script Numbers@.",
         "See <a href=\"#PAT: CMRA\">PAT: CMRA</a> and <a href=\"#Script Numbers\">Script Numbers</a>."},
        {"@Timer@ set by @#TICK@", "<a name=\"Timer\">Timer</a> set by <a href=\"#TICK\">TICK</a>"},
        // Tags of the text pass; a lone "@" is not a marker.
        {"one<p>two<br>a@b", "one<p>two<br>a@b"},
        {"@#ENDI@ then @ alone", "<a href=\"#ENDI\">ENDI</a> then @ alone"},
        {"no markers", "no markers"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The text is rewritten in place, so each case works on its own copy of the literal.
        MakeHTMLLinks(text);
        EXPECT_EQ(text, c.html) << c.text;
    }
}

TEST(HTMLLinks, DocumentationTableWithRepeatedHeadingsAndRaggedRows) {
    // Row 0 is the title and row 1 the headings. The empty row is no data row: it asks for the
    // headings again at that point. The rows around it have three cells and one cell against two
    // headings, and each is written with just the cells it has, neither padded nor cut.
    static const DocumentationRow rows[] = {
        {"Small Table"}, {"Number", "Name"}, {"1", "@One@", "extra cell with @#ENDI@"}, {}, {"2"},
    };
    std::ostringstream out;
    WriteDocumentationTable(out, rows, static_cast<int>(std::size(rows)));
    // Expected twice below: once at the top of the table and once where the empty row stands.
    // Heading cells differ from data cells only in the class of the td.
    const std::string heading =
        "<tr><td class=\"command\"><span class=\"description\">Number</span></td>\n"
        "<td class=\"command\"><span class=\"description\">Name</span></td>\n"
        "</tr>\n";
    EXPECT_EQ(out.str(),
              "<p><p><hr width=\"90%\" align=\"center\"><div align=\"center\"><h2><a name=\"Small Table\">Small "
              "Table</a></h2></div>\n"
              "<table align=center border=1 cellpadding=3 cellspacing=0 width=\"99%\">\n" +
                  heading +
                  "<tr><td class=\"description\"><span class=\"description\">1</span></td>\n"
                  "<td class=\"description\"><span class=\"description\"><a name=\"One\">One</a></span></td>\n"
                  "<td class=\"description\"><span class=\"description\">extra cell with "
                  "<a href=\"#ENDI\">ENDI</a></span></td>\n"
                  "</tr>\n" +
                  heading +
                  "<tr><td class=\"description\"><span class=\"description\">2</span></td>\n"
                  "</tr>\n"
                  "</table>");
}

// The dictionary is static state, so registering it once before the first test of the suite is
// enough for tests that only read it. Tests that add rows use a separate fixture.
class DocumentationPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SKIVDescription::RegisterTables(); }
};

TEST_F(DocumentationPage, HeadTitleAndClosingCount) {
    // The count comes from the dictionary and not from a fixed number, so adding a documented
    // command does not break this test.
    const size_t documented = DocumentedRecords(true).size();
    for (bool alphabetical : {true, false}) {
        const std::string page = PageText(alphabetical);
        EXPECT_EQ(page.substr(0, kHead.size()), kHead) << alphabetical;
        const std::string closing = "</table><p>" + std::to_string(documented) + " documented commands</body></html>";
        // Without this check a page shorter than the closing text would make the unsigned
        // subtraction below wrap round, and substr would throw.
        ASSERT_GE(page.size(), closing.size());
        EXPECT_EQ(page.substr(page.size() - closing.size()), closing) << alphabetical;
        // One name cell per documented record, none for the others.
        EXPECT_EQ(CountOf(page, "<span class=\"command\">"), documented) << alphabetical;
        EXPECT_EQ(CountOf(page, "NO DESCRIPTION!!!!!"), 0u) << "every row of the dictionary has help";
    }
}

TEST_F(DocumentationPage, OnlyDocumentedRowsAppearWithTheVariableFamiliesInPlaceOfTheNumbered) {
    const std::string page = PageText(true);
    // Names are not unique in the dictionary. A record with help "X" may share its name with a
    // documented one, whose entry rightly puts that name on the page, so such names are skipped
    // below.
    std::set<std::string> documented;
    for (const OpSpec& record : DocumentedRecords(true))
        documented.insert(record.GetFullName());
    std::vector<OpSpec> all;
    SKIVDescription::CollectAllRecords(all);
    int hidden = 0;
    for (const OpSpec& record : all) {
        const std::string name = record.GetFullName();
        if (record.GetHelpText() != "X" || documented.count(name))
            continue;
        ++hidden;
        // The closing tag directly after the name makes this an exact match. A longer full name
        // that merely begins with the same word does not count.
        EXPECT_EQ(page.find("<span class=\"command\">" + name + "</span>"), std::string::npos) << name;
        EXPECT_EQ(page.find("<a name=\"" + name + "\">"), std::string::npos) << name;
    }
    // Guards the loop itself: if few or no records were hidden, the checks above would pass
    // without having tested much.
    EXPECT_GT(hidden, 300) << "the numbered variables and the head rows";
    for (const char* name : {"STIM", "NEW:", "VA00", "OV42", "MV99"})
        EXPECT_EQ(page.find(std::string("<span class=\"command\">") + name + "</span>"), std::string::npos) << name;
    for (const char* family : {"VAxx", "OVxx", "MVxx"}) {
        EXPECT_EQ(CountOf(page, std::string("<a name=\"") + family + "\">\n<span class=\"command\">" + family +
                                    "</span>\n<span class=\"vartype\">(variable)</span> \n</td></tr>"),
                  1u)
            << family;
    }
    // A second word shows its full name; a command and a function of the
    // same name share one anchor.
    EXPECT_EQ(CountOf(page, "<span class=\"command\">PAT: CMRA</span>"), 1u);
    // ACCG is both a command and a function, so it has two name cells. Only one anchor is written,
    // which leaves links to #ACCG a single target.
    EXPECT_EQ(CountOf(page, "<a name=\"ACCG\">"), 1u);
    EXPECT_EQ(CountOf(page, "<span class=\"command\">ACCG</span>"), 2u);
    // Operands as name and type.
    EXPECT_NE(page.find("<span class=\"command\">ADDB</span>\n<span class=\"vartype\">(command)</span> \n"
                        "<span class=\"varname\">metaroom_id</span> <span class=\"vartype\">(integer)</span> "
                        "<span class=\"varname\">background_file</span> <span class=\"vartype\">(string)</span> "
                        "</td></tr><tr><td class=\"description\">"),
              std::string::npos);
}

TEST_F(DocumentationPage, AlphabeticalIndexLinksEachFirstLetterOnce) {
    const std::string page = PageText(true);
    const size_t start = kHead.size();
    // The index starts straight after the head and runs to the first paragraph tag, so everything
    // between the two must be letter links.
    const size_t end = page.find("<p>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string index = page.substr(start, end - start);

    std::string expected;
    // No name may begin with this starting value, or the first record would be taken for a repeat
    // and get no link.
    char previous = '#';
    for (const OpSpec& record : DocumentedRecords(true)) {
        const std::string name = record.GetFullName();
        // A record without help is passed over before its letter is remembered, so the next record
        // with that letter and some help still supplies the link. Comparing with the previous
        // letter alone is enough because the records are sorted by name.
        if (record.GetHelpText().empty() || name[0] == previous)
            continue;
        expected += "<a href=\"#" + name + "\">" + name[0] + "</a> \n";
        previous = name[0];
    }
    EXPECT_EQ(index, expected);
    // A fixed literal beside the computed text: 16 characters of opening tag, the letter, four of
    // closing tag and a space make 22.
    EXPECT_EQ(index.substr(0, 22), "<a href=\"#ABSV\">A</a> ");
}

TEST_F(DocumentationPage, CategoryIndexListsAllButTheFirstAndLastCategory) {
    const std::string page = PageText(false);
    const auto& names = SKIVDescription::GetCategoryNames();
    // The indexes below depend on this size. With 23 names the valid indexes are 0 to 22, and the
    // loop from 1 to 21 leaves out the first and the last.
    ASSERT_EQ(names.size(), 23u);
    std::string expected;
    for (int i = 1; i <= 21; ++i)
        expected += "<a href=\"#" + names[i] + "\"> " + names[i] + "</a> \n";
    // The three extra characters take in the "<p>" after the list, which shows that no further
    // category follows.
    EXPECT_EQ(page.substr(kHead.size(), expected.size() + 3), expected + "<p>");

    // The body is sectioned by category in index order; each record stands
    // in its own category's section.
    std::vector<std::string> sections;
    std::vector<std::string> sequence;  // "category/name" in page order
    // One expression finds both section headings and command names, so a single pass sees them in
    // page order. Group 1 is set for a heading and group 2 for a name.
    const std::regex piece("<h2><a name=\"([^\"]*)\">|<span class=\"command\">([^<]*)</span>");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), piece); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched)
            sections.push_back((*it)[1].str());
        else
            sequence.push_back((sections.empty() ? std::string() : sections.back()) + "/" + (*it)[2].str());
    }
    // The end of the range is exclusive, so this takes names 1 to 21, the same 21 as the index.
    // The documentation tables use the same kind of heading and follow the categories.
    std::vector<std::string> expectedSections(names.begin() + 1, names.begin() + 22);
    expectedSections.insert(expectedSections.end(), kTableTitles.begin(), kTableTitles.end());
    EXPECT_EQ(sections, expectedSections);
    // Uses the real category of each record. A documented record in category 0 or 22 would
    // therefore fail the test, as those two have no section on the page.
    std::vector<std::string> expectedSequence;
    for (const OpSpec& record : DocumentedRecords(false))
        expectedSequence.push_back(names.at(record.GetCategory()) + "/" + record.GetFullName());
    EXPECT_EQ(sequence, expectedSequence);
}

TEST_F(DocumentationPage, TablesInTitleOrderInIndexAndBody) {
    for (bool alphabetical : {true, false}) {
        // The registry may be in any order before the page is written.
        std::reverse(GetDocumentationTables().begin(), GetDocumentationTables().end());
        const std::string page = PageText(alphabetical);
        std::string index;
        // The table links form a paragraph of their own, in title order, whichever order the
        // commands are in. The check below includes the paragraph tags on both sides, so an extra
        // table link at either end would fail it.
        for (const std::string& title : kTableTitles)
            index += "<a href=\"#" + title + "\">" + title + "</a> \n";
        EXPECT_NE(page.find("<p>" + index + "<p>"), std::string::npos) << alphabetical;

        std::vector<std::string> bodyTitles;
        for (const std::string& name : AllMatches(page, "<div align=\"center\"><h2><a name=\"([^\"]*)\">")) {
            // The pattern can also match headings that are not table titles, so only the known
            // titles are kept. Their order and number must then equal the list, which catches a
            // table written twice.
            if (std::find(kTableTitles.begin(), kTableTitles.end(), name) != kTableTitles.end())
                bodyTitles.push_back(name);
        }
        EXPECT_EQ(bodyTitles, kTableTitles) << alphabetical;
        // The tables come after the last record.
        EXPECT_GT(page.find("<h2><a name=\"Attribute Flags\">"), page.rfind("</tr></table>\n"));
    }
}

// Every in-page link has its anchor. The exceptions are links that the help
// texts make to anchors the page never has.
TEST_F(DocumentationPage, EveryLinkHasItsAnchor) {
    // The key is the anchor name that links point to. The value is a reason for the reader, and
    // the test never looks at it. The list is checked both ways: a broken link missing from it
    // fails, and so does an entry whose link is no longer broken. Both must hold in each of the
    // two page orders.
    const std::map<std::string, std::string> exceptions = {
        {"STIM", "head row, documented only through its second words; linked by Game Variables"},
    };
    for (bool alphabetical : {true, false}) {
        const std::string page = PageText(alphabetical);
        const std::vector<std::string> anchorList = AllMatches(page, "<a name=\"([^\"]*)\">");
        const std::set<std::string> anchors(anchorList.begin(), anchorList.end());
        // A set, so an anchor that many links lack is reported once.
        std::set<std::string> missing;
        for (const std::string& link : AllMatches(page, "<a href=\"#([^\"]*)\">")) {
            if (!anchors.count(link))
                missing.insert(link);
        }
        for (const std::string& link : missing)
            EXPECT_TRUE(exceptions.count(link))
                << "link to #" << link << " has no anchor (alphabetical " << alphabetical << ")";
        // An exception that no longer applies is taken off the list.
        for (const auto& exception : exceptions)
            EXPECT_TRUE(missing.count(exception.first)) << exception.first << " now has its anchor";
    }
}

// A row without help is documented and counted but gives no index letter;
// a row with help "X" appears nowhere.
class DocumentationPageExtraRows : public ::testing::Test {
protected:
    // AddTable changes static tables that other tests read too, so registration runs before and
    // after each test here and not once for the suite.
    void SetUp() override { SKIVDescription::RegisterTables(); }
    void TearDown() override { SKIVDescription::RegisterTables(); }
};

TEST_F(DocumentationPageExtraRows, EmptyHelpIsNoDescriptionAndXIsLeftOut) {
    // Must be taken before the extra rows are added, since the closing count is checked against it
    // below.
    const size_t before = DocumentedRecords(true).size();
    // The "i" is the operand's type and "value" its name, which the page shows as "value
    // (integer)". The two rows differ in what matters here: empty help against "X".
    const OpSpec extra[] = {
        OpSpec("JEMP", OpSpecHandlers(), "i", "value", 5, ""),
        OpSpec("JXXX", OpSpecHandlers(), "", "", 5, "X"),
    };
    SKIVDescription::AddTable(SKIVDescription::tableCommands, extra, 2);

    const std::string page = PageText(true);
    EXPECT_NE(page.find("<a name=\"JEMP\">\n<span class=\"command\">JEMP</span>\n"
                        "<span class=\"vartype\">(command)</span> \n<span class=\"varname\">value</span> "
                        "<span class=\"vartype\">(integer)</span> </td></tr>"
                        "<tr><td class=\"description\">NO DESCRIPTION!!!!!</td></tr></table>\n"),
              std::string::npos);
    // Works only while no other documented record begins with J, since that record would supply
    // the letter.
    EXPECT_EQ(page.find(">J</a>"), std::string::npos) << "no index letter for a row without help";
    // Looks for the bare name, so neither a cell, an anchor nor a link may hold it.
    EXPECT_EQ(page.find("JXXX"), std::string::npos);
    // Two rows were added but the count grows by one: JEMP counts despite its empty help and JXXX
    // does not.
    EXPECT_NE(page.find("<p>" + std::to_string(before + 1) + " documented commands</body></html>"), std::string::npos);
}

TEST(DocumentationTables, TablesOfTheAgentsAndStimuli) {
    struct Expected {
        const char* title;
        int rows;
        DocumentationRow headings;
    };
    // The row counts include the title row and the heading row. Attribute Flags has 12 rows for 10
    // flags, and Stimulus Numbers has 100 rows for the stimuli 0 to 97.
    const Expected tables[] = {
        {"Attribute Flags", 12, {"Number (for @#ATTR@)", "Name", "Description"}},
        {"Creature Permissions", 8, {"Number (for @#BHVR@)", "Name", "Description"}},
        {"Message Numbers", 11, {"Number", "Name", "Description"}},
        {"Stimulus Numbers", 100, {"Number", "Name", "Description"}},
    };
    for (const Expected& e : tables) {
        const DocumentationTableEntry* table = FindDocumentationTable(e.title);
        // Stops the test here when a table is missing, since the lines below, and the later
        // lookups of these titles, use the pointer without testing it.
        ASSERT_NE(table, nullptr) << e.title;
        EXPECT_EQ(table->rowCount, e.rows) << e.title;
        EXPECT_EQ(table->rows[1], e.headings) << e.title;
        // Data starts at row 2. Each row needs all three cells, as the table writer does not fill
        // in missing ones.
        for (int i = 2; i < table->rowCount; ++i)
            EXPECT_EQ(table->rows[i].size(), 3u) << e.title << " row " << i;
        // Looks through the whole registry, because finding a table by title does not show that it
        // was registered only once.
        EXPECT_EQ(std::count_if(GetDocumentationTables().begin(), GetDocumentationTables().end(),
                                [&](const DocumentationTableEntry& t) { return t.GetTitle() == e.title; }),
                  1)
            << e.title;
    }

    // Numbers are bits, or message numbers with built-in handling.
    auto numbers = [](const char* title) {
        // Collects the first cell of each data row as text, skipping the title and headings.
        std::vector<std::string> out;
        const DocumentationTableEntry* table = FindDocumentationTable(title);
        for (int i = 2; i < table->rowCount; ++i)
            out.push_back(table->rows[i][0]);
        return out;
    };
    // Ten single bits, each double the one before, from 1 up to 512.
    EXPECT_EQ(numbers("Attribute Flags"),
              (std::vector<std::string>{"1", "2", "4", "8", "16", "32", "64", "128", "256", "512"}));
    EXPECT_EQ(numbers("Creature Permissions"), (std::vector<std::string>{"1", "2", "4", "8", "16", "32"}));
    // The numbers are not continuous: 12 follows 5. The row of a message therefore cannot be
    // worked out from its number, unlike that of a stimulus.
    EXPECT_EQ(numbers("Message Numbers"), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "12", "13", "14"}));

    // Stimulus n stands in row n + 2; rows without a description hold a
    // non-breaking space so the cell is drawn.
    const DocumentationTableEntry* stimuli = FindDocumentationTable("Stimulus Numbers");
    // The last stimulus, 97, is in row 99, the last of the 100 rows.
    for (int n = 0; n <= 97; ++n)
        EXPECT_EQ(stimuli->rows[n + 2][0], std::to_string(n));
    struct Row {
        int number;
        const char* name;
        const char* description;
    };
    // Samples from both ends and the middle, compared exactly, including the space that ends the
    // description of number 5. Number 45, for example, is read from row 47.
    for (const Row& r : {Row{0, "Disappoint",
                             "Issue to disappoint (punish) a creature for a pointless action (eg. "
                             "failed to activate)"},
                         Row{5, "Approaching deprecated", "Object is approaching "}, Row{14, "Activate2", "&nbsp;"},
                         Row{45, "Mate", "Emit after mating"}, Row{55, "Reached peak of smell0", "&nbsp;"},
                         Row{74, "Reached peak of smell19", "&nbsp;"}, Row{97, "Played with toy", "&nbsp;"}}) {
        EXPECT_EQ(stimuli->rows[r.number + 2][1], r.name) << r.number;
        EXPECT_EQ(stimuli->rows[r.number + 2][2], r.description) << r.number;
    }
    // Row 5 is the fourth flag, the one numbered 8. The table stores the name with its markers
    // still in place; they become an anchor only when the table is written as HTML.
    EXPECT_EQ(FindDocumentationTable("Attribute Flags")->rows[5][1], "@Greedy Cabin@");
}

}  // namespace
