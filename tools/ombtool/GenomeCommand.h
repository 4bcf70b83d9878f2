#pragma once
// Shared by the parts of "ombtool genome": its arguments and the store
// operations, which live in a file of their own.
#include "tools/ombtool/Subcommand.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace ombtool {

// "--name VALUE" options (each at most once) and the other words in order.
struct GenomeArgs {
    std::string catalogue;
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;

    bool Parse(const std::vector<std::string>& args);
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    const std::string* Get(const std::string& name) const;
    // Leave value as it is when the option is absent; false when malformed.
    bool Int(const std::string& name, int& value) const;
    bool Ints(const std::string& name, std::vector<int>& values, std::size_t count) const;
    bool OnlyOptions(std::initializer_list<const char*> allowed) const;
};

// A whole decimal number.
bool ParseInt(const std::string& text, int& value);

// ombtool genome store; kUsage for bad usage.
int RunGenomeStore(const GenomeArgs& args);

}  // namespace ombtool
