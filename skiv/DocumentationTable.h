#pragma once
// Numbered vocabularies that the script language relies on (script numbers,
// message numbers, game variables ...) are written down next to the code
// that gives them meaning, as static tables of text rows, and register
// themselves before start-up. The HTML documentation lists them after the
// commands; the dictionary takes the event names from "Script Numbers".
#include <iosfwd>
#include <string>
#include <vector>

// One row of a documentation table: its cells. Row 0 holds the title in its
// first cell (also the table's anchor name), row 1 the column headings, the
// rest the data; an empty row stands for the heading row again.
using DocumentationRow = std::vector<std::string>;

// A registered table: the owner's static array of rows and its row count.
struct DocumentationTableEntry {
    const DocumentationRow* rows = nullptr;
    int rowCount = 0;

    // The first cell of row 0, or an empty text.
    const std::string& GetTitle() const;
};

// Registers the table when it has more than two rows (a title and headings
// alone are ignored); returns 0, for the owner's static initialiser.
int RegisterDocumentationTable(const DocumentationRow* rows, int rowCount);

// The registry, in registration order until a writer sorts it.
std::vector<DocumentationTableEntry>& GetDocumentationTables();

// a's title before b's, comparing bytes.
bool CompareDocumentationTables(const DocumentationTableEntry& a, const DocumentationTableEntry& b);

// The registered table of that title, or null.
const DocumentationTableEntry* FindDocumentationTable(const std::string& title);

// The HTML page's parts for the tables, in title order (the registry is
// sorted in place): the index of links, all tables, and one table.
void WriteDocumentationTableIndex(std::ostream& out);
void WriteDocumentationTables(std::ostream& out);
void WriteDocumentationTable(std::ostream& out, const DocumentationRow* rows, int rowCount);
