// Tint tables: the values the five settings give, in 565 and 555, and the
// archive form that keeps a stored table or rebuilds it from the settings.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include <zlib.h>

#include "SpriteTestSupport.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "display/TintManager.h"
#include "support/ArchiveBytes.h"

namespace {

class TintManagerTest : public SpriteTest {};

// 128 is the neutral value of each setting; five of them leave a pixel as it is.
struct Setting {
    int red, green, blue, rotation, swap;
};

}  // namespace

// The table is indexed by the pixel and holds the tinted one. With red at 255, 0x8410 (red 16,
// green 32, blue 16) becomes 0xFC0F (31, 32, 15): red gains 15 and blue loses a little. Rotation
// 129 is one step from neutral, and moves one unit of pure blue into green: 0x001F becomes 0x003E,
// green 1 and blue 30.
TEST_F(TintManagerTest, SettingsGiveTheirTableValues) {
    struct Case {
        Setting setting;
        int format;
        std::uint16_t pixel, expected;
    };
    const Case cases[] = {
        {{128, 128, 128, 128, 128}, 2, 0x0000, 0x0000},
        {{128, 128, 128, 128, 128}, 2, 0x1234, 0x1234},
        {{128, 128, 128, 128, 128}, 1, 0xFFFF, 0xFFFF},
        {{255, 128, 128, 128, 128}, 2, 0x0000, 0x0000},
        {{255, 128, 128, 128, 128}, 2, 0xFFFF, 0xFFFE},
        {{255, 128, 128, 128, 128}, 2, 0xF800, 0xF800},
        {{255, 128, 128, 128, 128}, 2, 0x001F, 0x781E},
        {{255, 128, 128, 128, 128}, 2, 0x8410, 0xFC0F},
        {{0, 0, 0, 128, 128}, 2, 0x0020, 0x0001},  // packs to 0: stored as 1
        {{0, 0, 0, 128, 128}, 2, 0x8410, 0x0001},
        {{0, 0, 0, 128, 128}, 2, 0xFFFF, 0x7BEE},
        {{128, 128, 128, 129, 128}, 2, 0xF800, 0xF000},
        {{128, 128, 128, 129, 128}, 2, 0x07E0, 0x07C0},
        {{128, 128, 128, 129, 128}, 2, 0x001F, 0x003E},
        // Rotation 0 mixes with the weights 65535 and 128: saturated channels.
        {{128, 128, 128, 0, 128}, 2, 0x0821, 0xFFFF},
    };
    for (const Case& c : cases) {
        TintManager tint;
        tint.BuildTintTable(c.setting.red, c.setting.green, c.setting.blue, c.setting.rotation, c.setting.swap,
                            c.format);
        EXPECT_EQ(tint.GetTable()[c.pixel], c.expected)
            << std::hex << c.pixel << " with " << std::dec << c.setting.red << "," << c.setting.green << ","
            << c.setting.blue << "," << c.setting.rotation << "," << c.setting.swap;
    }
}

// A 555 pixel has 15 bits, so a build writes entries below 0x8000 and the rest keeps what the
// manager held, here the identity table. No format is passed, so the 555 set for the display has
// to be picked up by BuildTintTable itself.
TEST_F(TintManagerTest, In555OnlyTheLowerHalfIsBuiltAndTheDisplayFormatIsUsed) {
    Use555(true);
    TintManager tint;
    tint.BuildTintTable(255, 128, 128, 128, 128);
    EXPECT_EQ(tint.GetTable()[0x8000], 0x8000);  // kept from before
    EXPECT_EQ(tint.GetTable()[0xFFFF], 0xFFFF);
    EXPECT_EQ(tint.GetTable()[0x001F], (15 << 10) | 0x1E);  // red shifted up, blue scaled by 127/128
    // An entry of 0 would make a visible pixel transparent, so pixels from 1 up must map to
    // something else. Entry 0 is left out of the loop.
    for (std::uint32_t p = 1; p < 0x8000; ++p)
        ASSERT_NE(tint.GetTable()[p], 0) << p;
}

// A new manager holds the identity table, whatever the managers before it
// held when they went.
TEST_F(TintManagerTest, ANewManagerStartsFromTheIdentityTable) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        {
            // The inner scope ends both managers before the fresh one is made. If table storage
            // were handed on without being reset, their 565 and 555 contents would show up in it.
            // The rotation changes with the round, so each round builds a table from new settings.
            TintManager gone[2];
            gone[0].BuildTintTable(255, 0, 30, 200 - round, 90, 2);
            gone[1].BuildTintTable(10, 250, 128, 60, 200, 1);
        }
        TintManager fresh;
        for (std::uint32_t p = 0; p < TintManager::kEntries; ++p)
            ASSERT_EQ(fresh.GetTable()[p], p);
        EXPECT_EQ(fresh.GetRed(), TintManager::kNeutral);
    }
}

// Settings built before give the same table again, whatever the manager
// held: a 565 table whole, a 555 one in its lower half with the upper half
// left as the manager had it.
TEST_F(TintManagerTest, SettingsBuiltAgainGiveTheSameTable) {
    const Setting settings[] = {{200, 90, 30, 140, 100}, {10, 250, 128, 60, 200}};
    for (int format : {2, 1}) {
        for (const Setting& s : settings) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", red " << s.red);
            TintManager first;
            first.BuildTintTable(s.red, s.green, s.blue, s.rotation, s.swap, format);
            // A copy is needed because first is rebuilt with other settings below, and its table
            // pointer would then show those values.
            const std::vector<std::uint16_t> expected(first.GetTable(), first.GetTable() + TintManager::kEntries);
            // Another manager that held another table (built in 565) first.
            TintManager again;
            // Building other settings in 565 fills the whole table, so the upper half differs from
            // a new manager's and shows whether a later 555 build leaves it alone.
            again.BuildTintTable(128, 40, 220, 100, 30, 2);
            const std::vector<std::uint16_t> before(again.GetTable(), again.GetTable() + TintManager::kEntries);
            first.BuildTintTable(128, 40, 220, 100, 30, 2);  // other settings between
            again.BuildTintTable(s.red, s.green, s.blue, s.rotation, s.swap, format);
            // In 565 all 65,536 entries must equal the first build. In 555 that holds for the
            // first 32,768, and the others must equal what this manager held before, not what the
            // first one held.
            const std::size_t built = format == 2 ? TintManager::kEntries : 0x8000;
            for (std::size_t p = 0; p < TintManager::kEntries; ++p)
                ASSERT_EQ(again.GetTable()[p], p < built ? expected[p] : before[p]) << p;
        }
    }
}

namespace {

using archive_bytes::Saved;
// The result is the one Read gives, so a caller can tell a refused record from one that was
// rebuilt.
bool ReadBack(const std::string& bytes, TintManager& tint) {
    return archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) { return tint.Read(archive); });
}

// The settings are one byte each, in the order red, green, blue, rotation, swap. They close the
// record with a stored table as well as the one without, so a changed order here would break the
// tests of both.
void WriteSettings(OmbrelianArchive& archive, const Setting& s) {
    for (int v : {s.red, s.green, s.blue, s.rotation, s.swap})
        archive.WriteByte(static_cast<unsigned char>(v));
}

}  // namespace

TEST_F(TintManagerTest, AStoredTableIsKeptAndASettingsRecordIsRebuilt) {
    // A table saved under 555 is read back as it was, even on the 565 display.
    Use555(true);
    TintManager saved;
    saved.BuildTintTable(200, 100, 50, 140, 90);
    const std::string bytes = Saved([&](OmbrelianArchive& a) { WriteTintManager(a, saved); });
    Use555(false);
    TintManager read;
    ASSERT_TRUE(ReadBack(bytes, read));
    EXPECT_EQ(std::vector<std::uint16_t>(read.GetTable(), read.GetTable() + 65536),
              std::vector<std::uint16_t>(saved.GetTable(), saved.GetTable() + 65536));
    EXPECT_EQ(read.GetRotation(), 140);

    // Tag 1: the settings, built for the current display (565).
    TintManager expected;
    expected.BuildTintTable(255, 128, 128, 128, 128, 2);
    // A record with tag 1 has no table: the five settings follow the tag directly, and the table
    // has to be built while reading.
    const std::string settingsOnly = Saved([](OmbrelianArchive& a) {
        a.WriteInt32(std::int32_t{1});
        WriteSettings(a, {255, 128, 128, 128, 128});
    });
    TintManager rebuilt;
    ASSERT_TRUE(ReadBack(settingsOnly, rebuilt));
    EXPECT_EQ(rebuilt.GetTable()[0x8410], 0xFC0F);
    EXPECT_EQ(rebuilt.GetRed(), 255);
}

TEST_F(TintManagerTest, BadStoredTablesAreRebuiltAndUnknownTagsRefused) {
    const Setting red{255, 128, 128, 128, 128};
    std::vector<std::uint16_t> halfTable(1000, 7);
    std::vector<Bytef> shortTable(4096);
    uLongf shortLength = shortTable.size();
    // The 1,000 entries make 2,000 bytes that unpack without an error, but a whole table needs
    // 131,072. The call replaces shortLength, the room in the buffer, with the length really used,
    // which is what the record must state.
    compress(shortTable.data(), &shortLength, reinterpret_cast<const Bytef*>(halfTable.data()), 2000);
    struct Case {
        const char* name;
        std::function<void(OmbrelianArchive&)> write;
    };
    const Case cases[] = {
        {"not zlib",
         [&](OmbrelianArchive& a) {
             // Tag 2 is followed by the length of the packed table, its bytes and then the
             // settings. The four bytes of junk must still be consumed, or the settings would be
             // read from the wrong place.
             a.WriteInt32(std::int32_t{2});
             a.WriteInt32(std::int32_t{4});
             a.WriteBytes("junk", 4);
             WriteSettings(a, red);
         }},
        {"too few bytes",
         [&](OmbrelianArchive& a) {
             a.WriteInt32(std::int32_t{2});
             a.WriteInt32(static_cast<std::int32_t>(shortLength));
             a.WriteBytes(shortTable.data(), shortLength);
             WriteSettings(a, red);
         }},
        {"negative length",
         [&](OmbrelianArchive& a) {
             // No table bytes are written for this length or for the one past the limit, so the
             // reader has to find the settings directly after the number instead of trying to skip
             // a table.
             a.WriteInt32(std::int32_t{2});
             a.WriteInt32(std::int32_t{-5});
             WriteSettings(a, red);
         }},
        {"length past the limit",
         [&](OmbrelianArchive& a) {
             a.WriteInt32(std::int32_t{2});
             // This is one more than 262,144, twice the size of an unpacked table.
             a.WriteInt32(std::int32_t{262145});
             WriteSettings(a, red);
         }},
    };
    for (const Case& c : cases) {
        TintManager tint;
        // Reading must succeed although the table is useless, and the value checked next is the
        // one red 255 gives in 565, so it proves a rebuild: the identity table would hold 0x8410
        // there.
        ASSERT_TRUE(ReadBack(Saved(c.write), tint)) << c.name;
        EXPECT_EQ(tint.GetTable()[0x8410], 0xFC0F) << c.name;
    }
    TintManager unknown;
    // The archive ends after the tag, and a tag of 3 is refused, unlike a bad table.
    EXPECT_FALSE(ReadBack(Saved([](OmbrelianArchive& a) { a.WriteInt32(std::int32_t{3}); }), unknown));
    // The registry must know the class by the name stored for it; the pointer returned is owned
    // here.
    std::unique_ptr<PersistantObject> made(ClassRegistry::Create("TintManager"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TintManager");
}
