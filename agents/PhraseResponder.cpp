/*
 * Replaces a text in double quotes by a reply from a fixed table, and two of the replies switch
 * the display's circular view instead of being shown. The table is held in scrambled form, so the
 * question is lowered and scrambled the same way and compared in that form. Only the chosen entry
 * is turned back into plain text. A text without quotes or without a match stays as it was.
 */
#include "agents/PhraseResponder.h"

#include <utility>
#include <vector>

#include "common/Random.h"
#include "display/DisplayEngine.h"

namespace {

// The table is kept scrambled: each character of alphabet A is stored as
// its counterpart in alphabet B. Characters of neither stay as they are.
const std::string kAlphabetA = "abcdefghijklmnopqrstuvwxyz0123456789 ,.!?'-";
// Both alphabets must have the same length and hold the same characters once each, so that
// swapping the arguments of Substitute undoes it. For example "hello" becomes "itssg" and back.
const std::string kAlphabetB = "qwertyuiopasdfghjklzxcvbnm9876543210-'?!., ";

constexpr const char* kCircleOff = "***";
constexpr const char* kCircleOn = "###";
constexpr const char* kDenial = "It isn't!";

std::string Substitute(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    for (char& c : out) {
        const size_t at = from.find(c);
        if (at != std::string::npos)
            c = to[at];
    }
    return out;
}

using Entry = std::pair<std::string, std::string>;

// Phrase and reply, plain, in table order; scrambled once at start.
std::vector<Entry> ScrambledTable() {
    const Entry plain[] = {
        {"hello", "hello to you too."},
        {"hello", "well, hello there!"},
        {"who are you?", "just a part of something bigger."},
        {"what is this?", "a text that answers."},
        {"flat", kCircleOff},
        {"round", kCircleOn},
        {"", "you said nothing at all."},
        {"", "silence is golden."},
        {"help", "try asking nicely."},
        {"thank you", "you are welcome."},
        {"goodbye", "see you soon."},
        {"why?", "because."},
    };
    std::vector<Entry> table;
    for (const Entry& entry : plain)
        table.emplace_back(Substitute(entry.first, kAlphabetA, kAlphabetB),
                           Substitute(entry.second, kAlphabetA, kAlphabetB));
    return table;
}

const std::vector<Entry>& Table() {
    static const std::vector<Entry> table = ScrambledTable();
    return table;
}

// Forces the table to be built at start. It must stay below the two alphabets, because globals in
// one file are initialised in order of definition and the table needs both.
const std::vector<Entry>& tableAtStart = Table();

std::string Lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

void PhraseResponder::Respond(std::string& text) {
    // The length test keeps a single quote character from passing as both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return;
    const std::string inner = text.substr(1, text.size() - 2);
    // Three quote characters in a row leave one as the inner text. That draws from the whole table
    // and answers with an entry's phrase instead of its reply.
    const bool anyEntry = inner == "\"";
    const std::string key = anyEntry ? std::string() : Substitute(Lowered(inner), kAlphabetA, kAlphabetB);
    std::vector<const Entry*> candidates;
    for (const Entry& entry : Table())
        if (anyEntry || entry.first == key)
            candidates.push_back(&entry);
    if (candidates.empty())
        return;
    // The bounds are those of the candidate list: "hello" has two entries, so the index is drawn
    // from 0 to 1.
    const Entry& chosen = *candidates[static_cast<size_t>(RandomInt(0, static_cast<int>(candidates.size()) - 1))];
    text = Substitute(anyEntry ? chosen.first : chosen.second, kAlphabetB, kAlphabetA);
    // The marker characters are in neither alphabet and so pass through Substitute unchanged.
    // Asking "flat" yields "***", which switches the view off, and the denial takes the marker's
    // place in the text.
    if (text == kCircleOff) {
        theDisplayEngine().SetCircularView(false);
        text = kDenial;
    }
    if (text == kCircleOn) {
        theDisplayEngine().SetCircularView(true);
        text = kDenial;
    }
}
