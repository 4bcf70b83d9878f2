// ombtool md5 TEXT: the MD5 digest of TEXT as lower-case hex.
#include <cstdio>

#include "common/MD5.h"
#include "tools/ombtool/Subcommand.h"

namespace ombtool {

static int RunMD5(const std::vector<std::string>& args);
static const Subcommand kMD5{"md5", "md5 TEXT", RunMD5};
static SubcommandRegistrar md5Command(kMD5);

static int RunMD5(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return UsageError(kMD5);
    std::printf("%s\n", MD5HexDigest(args[0]).c_str());
    return kOk;
}

}  // namespace ombtool
