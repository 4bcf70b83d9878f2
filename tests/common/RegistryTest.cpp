/*
 * Runs a Registry on store files in a temporary folder: values go in through typed setters and
 * come back through typed getters, by the same object, by a second one on the same folder and
 * after several threads have written at once. The root picks the file, HKEY_CURRENT_USER standing
 * for user.reg and HKEY_LOCAL_MACHINE for machine.reg. A getter takes the default in its in-out
 * argument and returns whether a fitting value was stored. The fixture supplies a folder, a
 * registry on it and the key path passed to the calls.
 */
#include "common/Registry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
// The order of the members matters: registry needs the folder's path, and the initialiser of key
// calls registry.
struct RegistryFixture : ::testing::Test {
    TempDir tmp;
    Registry registry{tmp.dir()};
    // The name has to be set before the path is asked for, since it becomes the path's last part.
    std::string key = [this] {
        registry.SetGameName("Test");
        return registry.GetGameKeyPath();
    }();
};
}  // namespace

TEST(Registry, GameKeyPath) {
    Registry r("/unused");
    EXPECT_EQ(r.GetGameKeyPath(), "Software\\Quenlore Technology\\Zq9");
    r.SetGameName("My Game");
    EXPECT_EQ(r.GetGameKeyPath(), "Software\\Quenlore Technology\\My Game");
}

TEST_F(RegistryFixture, MissingValueGivesTheDefaultAndStoresIt) {
    std::string language = "en";
    EXPECT_FALSE(registry.GetString(key, "Language", language, HKEY_CURRENT_USER));
    EXPECT_EQ(language, "en");
    std::uint32_t mask = 1;
    EXPECT_FALSE(registry.GetDword(key, "FlightRecorderMask", mask, HKEY_CURRENT_USER));
    bool full = false;
    EXPECT_FALSE(registry.GetBool(key, "FullScreen", full, HKEY_CURRENT_USER));
    EXPECT_FALSE(full);

    // A second engine now reads what the first wrote back.
    Registry other(tmp.dir());
    // These start out different from the stored values, so a getter that left them alone would be
    // noticed.
    std::string l2 = "xx";
    std::uint32_t m2 = 0;
    bool f2 = true;
    EXPECT_TRUE(other.GetString(key, "Language", l2, HKEY_CURRENT_USER));
    EXPECT_TRUE(other.GetDword(key, "FlightRecorderMask", m2, HKEY_CURRENT_USER));
    EXPECT_TRUE(other.GetBool(key, "FullScreen", f2, HKEY_CURRENT_USER));
    EXPECT_EQ(l2, "en");
    EXPECT_EQ(m2, 1u);
    EXPECT_FALSE(f2);
    // Values stand in the order they were first written, and a bool is kept as a dword of 0 or 1.
    EXPECT_EQ(tmp.Read("user.reg"),
              "[Software\\Quenlore Technology\\Test]\n"
              "\"Language\"=sz:en\n"
              "\"FlightRecorderMask\"=dword:00000001\n"
              "\"FullScreen\"=dword:00000000\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "machine.reg"));
}

TEST_F(RegistryFixture, TypedReadsOfStoredValues) {
    ASSERT_TRUE(registry.SetDword(key, "Five", 5, HKEY_LOCAL_MACHINE));
    bool flag = false;
    // Any number but zero reads as true, so 5 will do.
    EXPECT_TRUE(registry.GetBool(key, "Five", flag, HKEY_LOCAL_MACHINE));
    EXPECT_TRUE(flag);
    // The other root is another store.
    flag = true;
    EXPECT_FALSE(registry.GetBool(key, "Five", flag, HKEY_CURRENT_USER));
    EXPECT_TRUE(flag);

    ASSERT_TRUE(registry.SetBool(key, "Off", false, HKEY_LOCAL_MACHINE));
    flag = true;
    EXPECT_TRUE(registry.GetBool(key, "Off", flag, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(flag);

    const std::string long_text(1000, 'q');
    ASSERT_TRUE(registry.SetString(key, "Long", long_text, HKEY_LOCAL_MACHINE));
    std::string back = "default";
    EXPECT_TRUE(registry.GetString(key, "Long", back, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(back, long_text);

    // A stored empty text counts as found and replaces the default.
    ASSERT_TRUE(registry.SetString(key, "Empty", "", HKEY_LOCAL_MACHINE));
    back = "default";
    EXPECT_TRUE(registry.GetString(key, "Empty", back, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(back, "");

    // A text where a number is asked for counts as missing and is replaced.
    std::uint32_t n = 7;
    EXPECT_FALSE(registry.GetDword(key, "Long", n, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(n, 7u);
    // Set to zero so that the 7 can only come from the store, where the failed read put it.
    n = 0;
    EXPECT_TRUE(registry.GetDword(key, "Long", n, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(n, 7u);
}

// Each thread's numbers are its own: thread 3 stores 324 as t3_24. An engine that saved the file
// from a stale copy would drop values of the others.
TEST_F(RegistryFixture, EnginesWritingSideBySideLoseNothing) {
    const int kThreads = 4, kValues = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Registry own(tmp.dir());  // each engine has its own object
            for (int i = 0; i < kValues; ++i)
                own.SetDword(key, "t" + std::to_string(t) + "_" + std::to_string(i),
                             static_cast<std::uint32_t>(t * 100 + i), HKEY_CURRENT_USER);
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i) {
            std::uint32_t n = 0;
            // This registry is older than the threads' writes and must still see them.
            ASSERT_TRUE(
                registry.GetDword(key, "t" + std::to_string(t) + "_" + std::to_string(i), n, HKEY_CURRENT_USER));
            EXPECT_EQ(n, static_cast<std::uint32_t>(t * 100 + i));
        }
}

TEST(Registry, WithoutAFixedFolderFollowsTheEnvironment) {
    TempDir a, b;
    const char* old = std::getenv("OMB_REGISTRY_DIR");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    Registry r;
    // The registry exists before either change, so the folder must be looked up at each call.
    setenv("OMB_REGISTRY_DIR", a.path().c_str(), 1);
    EXPECT_TRUE(r.SetDword(r.GetGameKeyPath(), "V", 1, HKEY_LOCAL_MACHINE));
    setenv("OMB_REGISTRY_DIR", b.path().c_str(), 1);
    EXPECT_TRUE(r.SetDword(r.GetGameKeyPath(), "V", 2, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(r.GetStorePath(HKEY_CURRENT_USER), b.path().string() + "/user.reg");
    if (old)
        setenv("OMB_REGISTRY_DIR", saved.c_str(), 1);
    else
        unsetenv("OMB_REGISTRY_DIR");
    EXPECT_NE(a.Read("machine.reg").find("=dword:00000001"), std::string::npos);
    EXPECT_NE(b.Read("machine.reg").find("=dword:00000002"), std::string::npos);
}
