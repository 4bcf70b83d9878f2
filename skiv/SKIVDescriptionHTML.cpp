// The language documentation as one HTML page: every documented row of the
// dictionary, alphabetically or by category, with an index, then the
// documentation tables of the numbered vocabularies. The fragments below are
// the page's fixed text; outside tools and readers rely on them byte for byte.
#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "skiv/DocumentationTable.h"
#include "skiv/SKIVDescription.h"

namespace {

// The page's own frame.
constexpr const char* kPageStart = "<html><head>";
constexpr const char* kStyleStart = "<style type=\"text/css\"><!--";
constexpr const char* kStyleEnd = "--></style>";
constexpr const char* kTitleStart = "<title>";
constexpr const char* kTitleEnd = "</title></head><body><h1>";
constexpr const char* kHeadingEnd = "</h1>";
constexpr const char* kPageEnd = "</body></html>";
constexpr const char* kCountText = " documented commands";
constexpr const char* kTitle = "SKIV Documentation - Ombrelian Engine ";

// Links, anchors and sections; the tables use them too.
constexpr const char* kLinkStart = "<a href=\"#";
constexpr const char* kLinkMiddle = "\">";
constexpr const char* kLinkEnd = "</a> ";
constexpr const char* kCategoryLinkMiddle = "\"> ";
constexpr const char* kParagraph = "<p>";
constexpr const char* kSectionStart = "<p><hr width=\"90%\" align=\"center\"><div align=\"center\"><h2><a name=\"";
constexpr const char* kSectionEnd = "</a></h2></div>";
constexpr const char* kMarkerLinkStart = "<a href=\"";
constexpr const char* kAnchorStart = "<a name=\"";
constexpr const char* kMarkerEnd = "</a>";

// One row of the dictionary.
constexpr const char* kRecordStart =
    "<p><table align=center border=1 cellpadding=3 cellspacing=0 width=\"99%\"><tr><td class=\"command\">";
constexpr const char* kNameStart = "<span class=\"command\">";
constexpr const char* kNameEnd = "</span>";
constexpr const char* kTypeStart = "<span class=\"vartype\">(";
constexpr const char* kTypeEnd = ")</span> ";
constexpr const char* kParameterStart = "<span class=\"varname\">";
constexpr const char* kParameterMiddle = "</span> <span class=\"vartype\">(";
constexpr const char* kCommandCellEnd = "</td></tr>";
constexpr const char* kDescriptionStart = "<tr><td class=\"description\">";
constexpr const char* kDescriptionEnd = "</td>";
constexpr const char* kNoDescription = "<tr><td class=\"description\">NO DESCRIPTION!!!!!</td>";
constexpr const char* kRecordEnd = "</tr></table>";

// One documentation table.
constexpr const char* kTableStart = "<table align=center border=1 cellpadding=3 cellspacing=0 width=\"99%\">";
constexpr const char* kRowStart = "<tr>";
constexpr const char* kCellStart = "<td class=\"";
constexpr const char* kCellMiddle = "\"><span class=\"description\">";
constexpr const char* kCellEnd = "</span></td>";
constexpr const char* kRowEnd = "</tr>";
constexpr const char* kTableEnd = "</table>";

// Twelve rules, each followed by an empty line; h1 and h2 keep their own
// layout of tabs.
constexpr const char* kStyleSheet =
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
    "span.varname\n\t{\n\ttext-transform: uppercase;\n\t}\n\n";

// Each line goes out as soon as it is complete, so that a stream laid over
// a bounded reply holds whole lines as far as it takes them.
void LineEnd(std::ostream& out) {
    out << '\n';
    out.flush();
}

const std::string& CategoryName(const std::vector<std::string>& names, int category) {
    static const std::string none;
    if (category < 0 || category >= static_cast<int>(names.size()))
        return none;
    return names[static_cast<size_t>(category)];
}

// Page parts 3 and 5: the record index and the records themselves.
void WriteIndex(std::ostream& out, const std::vector<OpSpec>& records, bool alphabetical) {
    if (alphabetical) {
        char previous = '#';
        for (const OpSpec& record : records) {
            const std::string& help = record.GetHelpText();
            if (help.empty() || help == "X")
                continue;
            const std::string name = record.GetFullName();
            const char first = name.empty() ? '\0' : name[0];
            if (first != previous) {
                out << kLinkStart << name << kLinkMiddle << first << kLinkEnd;
                LineEnd(out);
            }
            previous = first;
        }
    } else {
        // The first and the last category ("No Need to Document", "Not
        // Implemented") are not listed.
        const auto& names = SKIVDescription::GetCategoryNames();
        for (int i = 1; i + 1 < static_cast<int>(names.size()); ++i) {
            out << kLinkStart << names[i] << kCategoryLinkMiddle << names[i] << kLinkEnd;
            LineEnd(out);
        }
    }
    out << kParagraph;
}

void WriteRecord(std::ostream& out, const OpSpec& record, const std::string& name, bool withAnchor) {
    out << kRecordStart;
    LineEnd(out);
    if (withAnchor) {
        out << kAnchorStart << name << kLinkMiddle;
        LineEnd(out);
    }
    out << kNameStart << name << kNameEnd;
    LineEnd(out);
    out << kTypeStart << record.GetReturnTypeName() << kTypeEnd;
    LineEnd(out);

    // Parameter names pair with the letters in order, as in the plain help.
    std::istringstream names(record.GetParameterNames());
    for (char letter : record.GetParameters()) {
        if (letter == '-')
            continue;
        std::string parameter;
        if (!(names >> parameter))
            parameter.clear();
        out << kParameterStart << parameter << kParameterMiddle << SKIVDescription::GetParameterTypeName(letter)
            << kTypeEnd;
    }
    out << kCommandCellEnd;

    std::string help = record.GetHelpText();
    if (help.empty()) {
        out << kNoDescription;
    } else {
        MakeHTMLLinks(help);
        out << kDescriptionStart << help << kDescriptionEnd;
    }
    out << kRecordEnd;
    LineEnd(out);
}

}  // namespace

void MakeHTMLLinks(std::string& text) {
    // The replacements hold no "@", so one pass from the left converts the
    // same pairs as searching again from the start after each one.
    std::string result;
    size_t from = 0;
    for (;;) {
        const size_t open = text.find('@', from);
        if (open == std::string::npos)
            break;
        const size_t close = text.find('@', open + 1);
        if (close == std::string::npos)
            break;
        result.append(text, from, open - from);
        const std::string marker = text.substr(open + 1, close - open - 1);
        if (!marker.empty() && marker[0] == '#')
            result += kMarkerLinkStart + marker + kLinkMiddle + marker.substr(1) + kMarkerEnd;
        else
            result += kAnchorStart + marker + kLinkMiddle + marker + kMarkerEnd;
        from = close + 1;
    }
    if (from == 0)
        return;
    result.append(text, from, std::string::npos);
    text = std::move(result);
}

void SKIVDescription::WriteHTMLDocumentation(std::ostream& out, bool alphabetical) {
    std::vector<OpSpec> records;
    CollectAllRecords(records);
    std::sort(records.begin(), records.end(), alphabetical ? CompareOpSpecNames : CompareOpSpecCategories);
    const std::string title = kTitle + GetVersion();

    out << kPageStart;
    LineEnd(out);
    out << kStyleStart;
    LineEnd(out);
    out << kStyleSheet << kStyleEnd;
    LineEnd(out);
    out << kTitleStart << title << kTitleEnd << title << kHeadingEnd;
    LineEnd(out);

    WriteIndex(out, records, alphabetical);
    WriteDocumentationTableIndex(out);

    const auto& categoryNames = GetCategoryNames();
    int count = 0;
    bool first = true;
    std::string previousName;
    std::string previousCategory;
    for (const OpSpec& record : records) {
        if (record.GetHelpText() == "X")
            continue;
        ++count;
        if (!alphabetical) {
            const std::string& category = CategoryName(categoryNames, record.GetCategory());
            if (first || category != previousCategory) {
                out << kSectionStart << category << kLinkMiddle << category << kSectionEnd;
                LineEnd(out);
                LineEnd(out);
            }
            previousCategory = category;
        } else if (first) {
            LineEnd(out);
            LineEnd(out);
        }
        // Rows that share a full name (a command and a function) share one
        // anchor, that of the first.
        const std::string name = record.GetFullName();
        WriteRecord(out, record, name, name != previousName);
        previousName = name;
        first = false;
    }

    WriteDocumentationTables(out);
    out << kParagraph << count << kCountText << kPageEnd;
}

void WriteDocumentationTableIndex(std::ostream& out) {
    auto& tables = GetDocumentationTables();
    std::sort(tables.begin(), tables.end(), CompareDocumentationTables);
    for (const DocumentationTableEntry& table : tables) {
        out << kLinkStart << table.GetTitle() << kLinkMiddle << table.GetTitle() << kLinkEnd;
        LineEnd(out);
    }
    out << kParagraph;
}

void WriteDocumentationTables(std::ostream& out) {
    auto& tables = GetDocumentationTables();
    std::sort(tables.begin(), tables.end(), CompareDocumentationTables);
    for (const DocumentationTableEntry& table : tables)
        WriteDocumentationTable(out, table.rows, table.rowCount);
}

void WriteDocumentationTable(std::ostream& out, const DocumentationRow* rows, int rowCount) {
    if (rows == nullptr || rowCount < 1)
        return;
    const std::string title = rows[0].empty() ? std::string() : rows[0][0];
    out << kParagraph;
    out << kSectionStart << title << kLinkMiddle << title << kSectionEnd;
    LineEnd(out);
    out << kTableStart;
    LineEnd(out);
    for (int i = 1; i < rowCount; ++i) {
        // An empty row repeats the headings.
        const int r = rows[i].empty() ? 1 : i;
        out << kRowStart;
        for (const std::string& cell : rows[r]) {
            std::string text = cell;
            MakeHTMLLinks(text);
            out << kCellStart << (r == 1 ? "command" : "description") << kCellMiddle << text << kCellEnd;
            LineEnd(out);
        }
        out << kRowEnd;
        LineEnd(out);
    }
    out << kTableEnd;
}
