#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <sstream>

#include "common/OutOfMemory.h"
#include "support/TempDir.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(OutOfMemoryDeathTest, LogsAndEndsWithTheOutOfMemoryText) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const TempDir temp;
    const std::filesystem::path& dir = temp.path();

    // The default text, then the one that replaces it once the catalogue is read.
    EXPECT_STREQ(GetOutOfMemoryText(), "Out of memory launching Ombrelian 3");
    EXPECT_EXIT(
        {
            std::filesystem::current_path(dir);
            SetOutOfMemoryFullScreenExit([] { std::fputs("left-full-screen\n", stderr); });
            SetOutOfMemoryText("No more memory");
            // What operator new calls when an allocation fails.
            std::set_new_handler(OutOfMemoryHandler);
            std::get_new_handler()();
        },
        ::testing::ExitedWithCode(1), "left-full-screen[^@]*No more memory");
    EXPECT_NE(ReadFile(dir / "ombrelian_engine_logfile.txt").find("Memory allocation failed"), std::string::npos);

    // Running out again while leaving full screen (operator new calls the
    // handler again) goes straight on to the end instead of starting over.
    EXPECT_EXIT(
        {
            std::filesystem::current_path(dir);
            SetOutOfMemoryFullScreenExit([] {
                std::fputs("leaving-full-screen\n", stderr);
                std::get_new_handler()();
            });
            SetOutOfMemoryText("Still no memory");
            std::set_new_handler(OutOfMemoryHandler);
            std::get_new_handler()();
        },
        ::testing::ExitedWithCode(1), "^leaving-full-screen\n[^@]*Still no memory");
}
