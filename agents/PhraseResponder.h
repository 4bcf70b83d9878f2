#pragma once
// Canned answers for a fixed text part given a text in double quotes.
#include <string>

namespace PhraseResponder {

// Replaces a quoted text by an answer from the table (a random one among
// several), or leaves it as it was. "***" and "###" switch the display's
// circular view off and on and answer "It isn't!".
void Respond(std::string& text);

}  // namespace PhraseResponder
