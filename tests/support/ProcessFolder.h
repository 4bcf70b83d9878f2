#pragma once
// Each test program has a folder of its own in the system's temporary
// folder, made as its tests start: the working folder (where the engine
// writes its log file) and the registry stores of every test that names
// none itself, so that no test writes where the program was started or into
// the user's own settings. It goes when the process ends, passed or failed.
#include <filesystem>

namespace test_support {

// The process's folder; made on first use.
const std::filesystem::path& ProcessFolder();

}  // namespace test_support
