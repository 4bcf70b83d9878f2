#pragma once
// The lines of the dictionary sweep, made from the dictionary's own tables:
// every command and function (the second words of two-word commands each
// as a row of their own) is written out with its arguments, first all
// plain, then each argument in turn at each edge value of its type while
// the others stay plain, then all of them at their edge values at once.
// Functions are read through the command that takes their type, variables
// both read and written, and the flow commands inside the block they open
// or close.
//
// The edge values: integers 0, -1, 2^31 - 1, -2^31 and 65536, and floats
// (1e40, -1e30) where an integer is expected; floats +-1e30, +-infinity
// and NaN, and the integers -2^31 and 2^31 - 1 where a float is expected;
// the empty string, one of 100,000 characters, names with "/" and "../",
// format directives, line breaks and control bytes, and names of 255 and
// 256 bytes; NULL, a killed agent, the pointer, a creature, a creature
// that does not collide and a simple agent. What cannot be written as a
// literal is held in a variable that the script's prefix sets (see
// Prefix).
#include <algorithm>
#include <string>
#include <vector>

#include "skiv/SKIVDescription.h"

namespace dictionary_sweep {

// The agents that live through the sweep, by id.
struct SharedAgents {
    int creature = 0;
    int looseCreature = 0;  // a creature with collisions and physics off
    int simpleAgent = 0;
};

// What the prefix of every line leaves in the variables the edge values
// name.
inline std::string Prefix(const SharedAgents& agents) {
    return "setv va90 -2147483648 setv va91 2147483647 setv va92 10000000000000000000000000000000000000000.0 "
           "setv va95 va92 subv va95 va92 sets va93 \"\" seta va96 agnt " +
           std::to_string(agents.creature) + " seta va94 agnt " + std::to_string(agents.looseCreature) +
           " seta va98 agnt " + std::to_string(agents.simpleAgent) +
           " new: simp 9 9 9 \"ball\" 12 0 500 seta va97 targ kill va97 ";
}

// The targets a line runs with, as the words after TARG.
inline const std::vector<std::string>& AllTargets() {
    static const std::vector<std::string> targets{"null", "va97", "pntr", "va96", "va94", "va98"};
    return targets;
}
// Those that the rows with one argument at its edge run with: the two that
// most handlers act on.
inline const std::vector<std::string>& AgentTargets() {
    static const std::vector<std::string> targets{"va96", "va98"};
    return targets;
}

inline const std::string& LongString() {
    static const std::string text = "\"" + std::string(100000, 'x') + "\"";
    return text;
}

// A name as long as a file name may be, and one byte longer.
inline std::string NameOfLength(std::size_t length) { return "\"" + std::string(length, 'n') + "\""; }

struct Values {
    std::string plain;
    std::vector<std::string> edges;
};

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

inline const std::vector<std::string>& IntegerEdges() {
    static const std::vector<std::string> edges{
        "0", "-1", "2147483647", "-2147483648", "65536", "va92", "-1000000000000000000000000000000.0"};
    return edges;
}
inline const std::vector<std::string>& FloatEdges() {
    static const std::vector<std::string> edges{"1000000000000000000000000000000.0",
                                                "-1000000000000000000000000000000.0",
                                                "10000000000000000000000000000000000000000.0",
                                                "-10000000000000000000000000000000000000000.0",
                                                "va95",
                                                "va90",
                                                "va91"};
    return edges;
}
inline const std::vector<std::string>& StringEdges() {
    static const std::vector<std::string> edges{
        "\"\"",         LongString(),          "\"a/b\"",         "\"../x\"",
        "\"%d%s%n%%\"", "\"a\\nb\\r\\t\\0z\"", NameOfLength(255), NameOfLength(256)};
    return edges;
}
inline const std::vector<std::string>& AgentEdges() {
    static const std::vector<std::string> edges{"null", "va97", "pntr", "va96", "va94", "va98"};
    return edges;
}

// Empty, the one byte that loops an animation, and a long run of bytes.
inline const std::vector<std::string>& ByteStringEdges() {
    static const std::vector<std::string> edges = [] {
        std::string many = "[";
        for (int i = 0; i < 1000; ++i)
            many += std::to_string(i % 256) + " ";
        return std::vector<std::string>{"[]", "[255]", "[0 255]", many + "]"};
    }();
    return edges;
}

// The plain value and the edge values of a parameter letter.
inline Values ValuesOf(char letter) {
    switch (letter) {
    case 'i': return {"1", IntegerEdges()};
    case 'f': return {"1.0", FloatEdges()};
    case 'd': return {"1", Join({IntegerEdges(), FloatEdges()})};
    case 's': return {"\"a\"", StringEdges()};
    case 'a': return {"va98", AgentEdges()};
    case 'm': return {"1", Join({IntegerEdges(), FloatEdges(), StringEdges(), AgentEdges()})};
    case 'v': return {"va50", {"va90", "va91", "va92", "va95", "va93", "va97", "va96"}};
    case 'b': return {"[1 2]", ByteStringEdges()};
    case 'c':
        return {"1 eq 1",
                {"va95 eq va95", "va90 lt va91", "\"\" ne " + LongString(), "va97 eq null", "va92 ge -2147483648"}};
    default: return {"", {}};
    }
}

// One row of the dictionary as the sweep writes it.
struct Row {
    std::string name;     // the full name, "NEW: SIMP" for a second word
    std::string letters;  // its parameter letters without '-'
    std::string pattern;  // the statement, each '@' standing for the next argument
};

// The statement that uses a row of the table, its arguments as '@'.
inline std::string Pattern(const std::string& name, const std::string& letters, int table) {
    static const struct {
        const char* name;
        const char* pattern;
    } kFlow[] = {
        {"DOIF", "doif @ endi"},
        {"ELIF", "doif 0 eq 1 elif @ endi"},
        {"ELSE", "doif 0 eq 1 else endi"},
        {"ENDI", "doif 1 eq 1 endi"},
        {"ENUM", "enum @ @ @ next"},
        {"ESEE", "esee @ @ @ next"},
        {"ETCH", "etch @ @ @ next"},
        {"EPAS", "epas @ @ @ next"},
        {"ECON", "econ @ next"},
        {"NEXT", "enum 0 0 0 next"},
        {"REPS", "reps @ repe"},
        {"REPE", "reps 2 repe"},
        {"LOOP", "loop untl 1 eq 1"},
        {"UNTL", "loop untl @"},
        {"EVER", "setv va80 0 loop addv va80 1 doif va80 gt 2 stop endi ever"},
        {"SUBR", "gsub sw stop subr sw retn"},
        {"GSUB", "gsub sw stop subr sw retn"},
        {"RETN", "gsub sw stop subr sw retn"},
        {"GOTO", "goto sw stop subr sw"},
    };
    if (table == SKIVDescription::tableCommands)
        for (const auto& flow : kFlow)
            if (name == flow.name)
                return flow.pattern;
    std::string use = name;
    for (std::size_t i = 0; i < letters.size(); ++i)
        use += " @";
    switch (table) {
    case SKIVDescription::tableIntegerRVs:
    case SKIVDescription::tableFloatRVs: return "outv " + use;
    case SKIVDescription::tableStringRVs: return "outs " + use;
    case SKIVDescription::tableAgentRVs: return "seta va99 " + use;
    default: return use;
    }
}

// What the sweep leaves out: what ends the world on purpose; and of the
// numbered variables, which share one handler per family, all but the
// first and the last of each.
inline bool LeftOut(const std::string& name, int table) {
    if (table == SKIVDescription::tableCommands)
        return name == "QUIT" || name == "LOAD" || name == "DELW";
    if (table == SKIVDescription::tableVariables && name.size() == 4 &&
        (name.starts_with("VA") || name.starts_with("OV") || name.starts_with("MV")))
        return name.substr(2) != "00" && name.substr(2) != "99";
    return false;
}

inline std::string WithoutDashes(const std::string& letters) {
    std::string kept;
    for (char c : letters)
        if (c != '-' && c != '#')
            kept += c;
    return kept;
}

// Every row the sweep writes, in table order.
inline std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int table :
         {SKIVDescription::tableCommands, SKIVDescription::tableIntegerRVs, SKIVDescription::tableVariables,
          SKIVDescription::tableFloatRVs, SKIVDescription::tableStringRVs, SKIVDescription::tableAgentRVs}) {
        for (const OpSpec& spec : SKIVDescription::GetTable(table)) {
            if (LeftOut(spec.GetName(), table))
                continue;
            if (spec.GetParameters() == "*") {
                for (const OpSpec& sub : SKIVDescription::GetTable(spec.GetSubTableId())) {
                    const std::string name = spec.GetName() + " " + sub.GetName();
                    const std::string letters = WithoutDashes(sub.GetParameters());
                    rows.push_back({name, letters, Pattern(name, letters, table)});
                }
                continue;
            }
            const std::string letters = WithoutDashes(spec.GetParameters());
            if (table == SKIVDescription::tableVariables) {
                std::string use = spec.GetName();
                for (std::size_t i = 0; i < letters.size(); ++i)
                    use += " @";
                rows.push_back({spec.GetName(), letters, "outv type " + use});
                rows.push_back({spec.GetName(), letters, "setv " + use + " 1"});
                continue;
            }
            rows.push_back({spec.GetName(), letters, Pattern(spec.GetName(), letters, table)});
        }
    }
    return rows;
}

// One line: the row it sweeps, the statement and the target it runs with.
struct Line {
    std::string row;
    std::string statement;
    std::string target;
};

inline std::string Fill(const std::string& pattern, const std::vector<std::string>& arguments) {
    std::string text;
    std::size_t next = 0;
    for (char c : pattern) {
        if (c == '@' && next < arguments.size())
            text += arguments[next++];
        else
            text += c;
    }
    return text;
}

// The lines of one row: all plain, and all at their k-th edge value, with
// every target; each argument in turn at each of its edge values with the
// targets most handlers act on.
inline void AddLines(const Row& row, std::vector<Line>& lines) {
    std::vector<Values> values;
    for (char letter : row.letters)
        values.push_back(ValuesOf(letter));
    std::vector<std::string> plain;
    for (const Values& v : values)
        plain.push_back(v.plain);
    const auto add = [&](const std::vector<std::string>& arguments, const std::vector<std::string>& targets) {
        const std::string statement = Fill(row.pattern, arguments);
        for (const std::string& target : targets)
            lines.push_back({row.name, statement, target});
    };
    add(plain, AllTargets());
    std::size_t mostEdges = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        mostEdges = std::max(mostEdges, values[i].edges.size());
        for (const std::string& edge : values[i].edges) {
            std::vector<std::string> arguments = plain;
            arguments[i] = edge;
            add(arguments, AgentTargets());
        }
    }
    // Past one argument, every argument at an edge at once.
    if (values.size() < 2)
        return;
    constexpr std::size_t kAllEdgeRows = 6;
    for (std::size_t k = 0; k < std::min(mostEdges, kAllEdgeRows); ++k) {
        std::vector<std::string> arguments;
        for (const Values& v : values)
            arguments.push_back(v.edges.empty() ? v.plain : v.edges[k % v.edges.size()]);
        add(arguments, AllTargets());
    }
}

inline std::vector<Line> AllLines() {
    std::vector<Line> lines;
    for (const Row& row : Rows())
        AddLines(row, lines);
    return lines;
}

}  // namespace dictionary_sweep
