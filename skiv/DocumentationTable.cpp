/*
 * Keeps one process-wide list of documentation tables: registration appends to it, and lookup
 * scans it from the front, so the first of two equal titles wins.
 */
#include "skiv/DocumentationTable.h"

const std::string& DocumentationTableEntry::GetTitle() const {
    static const std::string none;
    if (rows == nullptr || rowCount < 1 || rows[0].empty())
        return none;
    return rows[0][0];
}

int RegisterDocumentationTable(const DocumentationRow* rows, int rowCount) {
    // Only the pointer is stored, so the rows must outlive the registry.
    if (rows != nullptr && rowCount > 2)
        GetDocumentationTables().push_back(DocumentationTableEntry{rows, rowCount});
    return 0;
}

std::vector<DocumentationTableEntry>& GetDocumentationTables() {
    // Made by whichever static initialiser registers first.
    static std::vector<DocumentationTableEntry> tables;
    return tables;
}

bool CompareDocumentationTables(const DocumentationTableEntry& a, const DocumentationTableEntry& b) {
    return a.GetTitle() < b.GetTitle();
}

const DocumentationTableEntry* FindDocumentationTable(const std::string& title) {
    for (const auto& entry : GetDocumentationTables()) {
        // The result points into the vector, so a later registration or sort can invalidate it or
        // change its table.
        if (entry.GetTitle() == title)
            return &entry;
    }
    return nullptr;
}
