// The index, the cache and the refusals of the resource-file manager.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "LargestAllocation.h"
#include "PrayTestSupport.h"
#include "pray/PrayLimits.h"

namespace fs = std::filesystem;

// A name has one place in the index whatever its type. Here y is an AGNT chunk in b.agents and a
// CREA chunk in c.creature, and the last one scanned takes over both the parent file and the type
// it is listed under.
TEST(PrayManager, LaterFileWinsAcrossExtensionsAndDirectories) {
    PrayFolders f;
    const std::string resources = f.Write("Resource Files/a.agents", PrayFileWriter().Chunk("AGNT", "x", "1").bytes());
    const std::string exported = f.Write("Exported Rudedevav/b.agents",
                                         PrayFileWriter().Chunk("AGNT", "x", "2").Chunk("AGNT", "y", "y").bytes());
    // A later extension wins over an earlier one, whatever the directory.
    const std::string creature = f.Write("Resource Files/c.creature", PrayFileWriter().Chunk("CREA", "y", "3").bytes());
    // Within one file the later chunk of a name wins.
    f.Write("Resource Files/d.agents",
            PrayFileWriter().Chunk("AGNT", "z", "first").Chunk("DSAG", "z", "second").bytes());
    // The contents are a well-formed resource file, so only the extension can keep w out of the
    // index.
    f.Write("Resource Files/ignored.txt", PrayFileWriter().Chunk("AGNT", "w", "?").bytes());
    f.manager.RescanFolders();

    EXPECT_EQ(f.manager.GetChunkParentFile("x"), exported);
    EXPECT_EQ(f.manager.GetChunkParentFile("y"), creature);
    PrayChunkPtr z = f.manager.GetChunk("z");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(z->GetData()), z->GetSize()), "second");
    // Status 0 means the name is unknown. The tests below also meet 1 for a cached chunk, 2 for
    // one lying uncompressed in its file and 3 for one lying compressed there.
    EXPECT_EQ(f.manager.GetChunkStatus("w"), 0);

    // The list starts with a leftover entry to show that GetChunksOfType replaces what the caller
    // passes in instead of adding to it.
    std::vector<std::string> names{"stale"};
    f.manager.GetChunksOfType("AGNT", names);
    // Only x is left under AGNT: y now counts as CREA, and the later z in d.agents made that name
    // a DSAG.
    EXPECT_EQ(names, (std::vector<std::string>{"x"}));
    f.manager.GetChunksOfType("DSAG", names);
    EXPECT_EQ(names, (std::vector<std::string>{"z"}));
    // Types are compared whole. AGN is a prefix of AGNT and still matches nothing, and the list
    // comes back empty instead of keeping the z of the previous call.
    f.manager.GetChunksOfType("AGN", names);
    EXPECT_TRUE(names.empty());

    // A rescan forgets what the files no longer hold.
    fs::remove(resources);
    // With a.agents gone and b.agents rewritten, x has no file left that holds it, so a rescan
    // that merely added to the old index would still report it.
    f.Write("Exported Rudedevav/b.agents", PrayFileWriter().Chunk("AGNT", "v", "").bytes());
    f.manager.RescanFolders();
    EXPECT_EQ(f.manager.GetChunkStatus("x"), 0);
    // The handle z is still alive in this test, so the status follows the cache and not the
    // handles that callers hold.
    EXPECT_EQ(f.manager.GetChunkStatus("z"), 2);  // no longer cached
    f.manager.GetChunksOfType("AGNT", names);
    EXPECT_EQ(names, (std::vector<std::string>{"v"}));
}

// Names are ordered as unsigned bytes: "B" (0x42) comes before "a" (0x61), a prefix such as "a"
// comes before "ab", and "a\xff" comes after "ab" because 0xFF is above 0x62. A comparison of
// signed characters would put "a\xff" before "ab".
TEST(PrayManager, TypesListNamesInByteOrder) {
    PrayFolders f;
    PrayFileWriter file;
    // The names go into the file out of order, so the sorted result cannot simply be the order of
    // the chunks in the file.
    for (const char* name : {"b", "B", "a\xff", "ab", "a", "\x01"})
        file.Chunk("TYPE", name, name);
    // TYPX differs from TYPE in its last letter only, and its chunk must stay out of the list.
    file.Chunk("TYPX", "c", "");
    f.Write("Resource Files/t.agents", file.bytes());
    f.manager.RescanFolders();
    std::vector<std::string> names;
    f.manager.GetChunksOfType("TYPE", names);
    EXPECT_EQ(names, (std::vector<std::string>{"\x01", "B", "a", "ab", "a\xff", "b"}));
}

// A file with a wrong or incomplete signature adds nothing. A header cut off at the end of a file
// costs only itself, while a negative stored size costs the whole file, including the chunks read
// before it.
TEST(PrayManager, ScanSkipsForeignFilesAndKeepsChunksBeforeACutHeader) {
    PrayFolders f;
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<const char*> indexed;
    };
    const std::string good = PrayFileWriter().Chunk("AGNT", "a", "data").bytes();
    const Case cases[] = {
        {"lower.agents", PrayFileWriter("pray").Chunk("AGNT", "lower", "x").bytes(), {}},
        {"short.agents", "PRA", {}},
        {"empty.agents", "PRAY", {}},
        {"cut.agents", PrayFileWriter().Chunk("AGNT", "kept", "x").Bytes(std::string(143, 'h')).bytes(), {"kept"}},
        {"negative.agents",
         PrayFileWriter().Chunk("AGNT", "dropped", "x").Raw("AGNT", "neg", -1, 0, 0, "").bytes(),
         {}},
        // A stored size past the end is indexed; loading refuses it.
        {"past.agents", PrayFileWriter().Raw("AGNT", "past", 100, 100, 0, "xx").bytes(), {"past"}},
    };
    for (const auto& c : cases)
        f.Write(std::string("Resource Files/") + c.file, c.bytes);
    // A folder may carry the extension of a resource file. The scan has to pass over it and go on
    // to the real files.
    fs::create_directory(f.dir / "Resource Files/folder.agents");
    f.manager.RescanFolders();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* name : c.indexed)
            EXPECT_EQ(f.manager.GetChunkStatus(name), 2) << name;
    }
    // The loop above only proves that names are present, so the absent ones are asked for here.
    // The chunk "dropped" is well formed, but it stands before the negative size in its file and
    // is lost with it.
    for (const char* name : {"lower", "dropped", "neg"})
        EXPECT_EQ(f.manager.GetChunkStatus(name), 0) << name;
}

// Follows one compressed and one plain chunk through loading, sharing and both kinds of
// collection. The reference count is the cache's own handle plus those of the callers, and a count
// of one is what lets GarbageCollect(false) drop a chunk.
TEST(PrayManager, CacheSharesOneBufferAndCollectsWhatOnlyItHolds) {
    PrayFolders f;
    f.Write(
        "Resource Files/a.agents",
        PrayFileWriter().Chunk("AGNT", "plain", "abc").Chunk("AGNT", "packed", std::string(5000, 'q'), true).bytes());
    f.manager.RescanFolders();
    EXPECT_EQ(f.manager.GetChunkStatus("plain"), 2);
    EXPECT_EQ(f.manager.GetChunkStatus("packed"), 3);
    // The size comes from the header alone: nothing enters the cache.
    EXPECT_EQ(f.manager.GetChunkSize("packed"), 5000);
    EXPECT_EQ(f.manager.GetChunkStatus("packed"), 3);

    {
        PrayChunkPtr first = f.manager.GetChunk("packed");
        // One reference belongs to the cache and one to first. The second request below adds a
        // third without inflating the data again, which the equal data pointers show.
        EXPECT_EQ(first->GetReferenceCount(), 2);
        PrayChunkPtr second = f.manager.GetChunk("packed");
        EXPECT_EQ(first->GetData(), second->GetData());
        EXPECT_EQ(first->GetReferenceCount(), 3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(first->GetData()), first->GetSize()), std::string(5000, 'q'));
        EXPECT_EQ(first->GetOwner(), &f.manager);
        EXPECT_EQ(f.manager.GetChunkStatus("packed"), 1);
        EXPECT_EQ(f.manager.GetChunkSize("packed"), 5000);

        f.manager.GarbageCollect(false);  // held by callers: kept
        EXPECT_EQ(f.manager.GetChunkStatus("packed"), 1);
    }
    f.manager.GarbageCollect(false);  // held by the cache alone: dropped
    EXPECT_EQ(f.manager.GetChunkStatus("packed"), 3);

    PrayChunkPtr held = f.manager.GetChunk("plain");
    // With true the cache lets go of chunks that callers still hold. The buffer itself lives on
    // through held, whose count falls from 2 to 1, so its bytes can still be read.
    f.manager.GarbageCollect(true);
    EXPECT_EQ(f.manager.GetChunkStatus("plain"), 2);
    EXPECT_EQ(held->GetReferenceCount(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(held->GetData()), held->GetSize()), "abc");

    // The cache answers even when the file changed since the chunk was loaded.
    PrayChunkPtr again = f.manager.GetChunk("plain");
    // The file now holds nothing but its signature and no rescan follows, so a request that went
    // back to the file would fail instead of giving the same pointer.
    f.Write("Resource Files/a.agents", "PRAY");
    EXPECT_EQ(f.manager.GetChunk("plain")->GetData(), again->GetData());
}

// The cache keeps no more bytes than its limit: the chunk used least
// recently goes first and is read again from its file when asked for, and
// a chunk larger than the limit is handed out without being kept.
TEST(PrayManager, TheCacheKeepsNoMoreBytesThanItsLimit) {
    PrayFolders f;
    // Each chunk inflates to 400 bytes. Under the limit of 1000 set below, two fit with 800 and a
    // third would make 1200. They are stored compressed, so status 3 tells a dropped chunk from a
    // cached one.
    for (const char* name : {"a", "b", "c"})
        f.Write(std::string("Resource Files/") + name + ".agents",
                PrayFileWriter().Chunk("AGNT", name, std::string(400, *name), true).bytes());
    // One byte more than the limit, the smallest chunk that can never be kept.
    f.Write("Resource Files/big.agents", PrayFileWriter().Chunk("AGNT", "big", std::string(1001, 'z')).bytes());
    f.manager.RescanFolders();
    f.manager.SetCacheLimit(1000);
    const auto text = [](const PrayChunkPtr& chunk) {
        return std::string(reinterpret_cast<const char*>(chunk->GetData()), static_cast<size_t>(chunk->GetSize()));
    };

    f.manager.GetChunk("a");
    f.manager.GetChunk("b");
    f.manager.GetChunk("a");  // now the more recent of the two
    // The count is in inflated bytes, 2 * 400, and the repeated request for a adds nothing to it.
    EXPECT_EQ(f.manager.GetCachedBytes(), 800);
    EXPECT_EQ(text(f.manager.GetChunk("c")), std::string(400, 'c'));
    EXPECT_EQ(f.manager.GetCachedBytes(), 800);
    EXPECT_EQ(f.manager.GetChunkStatus("a"), 1);
    // Loading c would have made 1200 bytes. Although a was loaded first, b was the one used least
    // recently, so b went.
    EXPECT_EQ(f.manager.GetChunkStatus("b"), 3);
    EXPECT_EQ(f.manager.GetChunkStatus("c"), 1);
    // Read again when asked for, pushing out the least recent (a).
    EXPECT_EQ(text(f.manager.GetChunk("b")), std::string(400, 'b'));
    EXPECT_EQ(f.manager.GetChunkStatus("a"), 3);

    {
        // Too large to keep: handed out whole, and nothing is pushed out.
        const PrayChunkPtr big = f.manager.GetChunk("big");
        EXPECT_EQ(text(big), std::string(1001, 'z'));
        // Status 2 instead of 1 shows that the chunk did not enter the cache although its handle
        // is still held here, and the 800 bytes show that b and c kept their places.
        EXPECT_EQ(f.manager.GetChunkStatus("big"), 2);
        EXPECT_EQ(f.manager.GetCachedBytes(), 800);
    }

    // A caller's handle outlives its chunk's place in the cache.
    const PrayChunkPtr held = f.manager.GetChunk("c");
    // Lowering the limit takes effect at once and not at the next load: a limit of 0 empties the
    // cache even while held keeps the bytes of c alive.
    f.manager.SetCacheLimit(0);
    EXPECT_EQ(f.manager.GetCachedBytes(), 0);
    EXPECT_EQ(text(held), std::string(400, 'c'));
    f.manager.SetCacheLimit(1000);
    f.manager.GetChunk("a");
    // The chunk a has no caller left, so the collection drops it. The byte count must fall with
    // it, or later loads would push chunks out too early.
    f.manager.GarbageCollect(false);
    EXPECT_EQ(f.manager.GetCachedBytes(), 0);

    // The manager's own limit: large chunks read one after another never
    // hold more than it together.
    PrayFolders large;
    constexpr int kChunks = 3;
    // Two such chunks take the limit less 2 bytes (or 3 if the limit is odd) and fit together,
    // while a third does not.
    const std::int64_t each = PrayLimits::kMostCachedBytes / 2 - 1;
    // One compressed file, its chunk renamed for each copy ("l0", "l1" ...).
    std::string file = PrayFileWriter().Chunk("AGNT", "l0", std::string(static_cast<size_t>(each), '\0'), true).bytes();
    // The name begins at byte 8, after the signature and the type, so byte 9 is the digit that
    // follows the "l". Patching that one byte spares compressing the large buffer again for each
    // copy, and works for at most ten chunks.
    constexpr size_t kNameDigit = 4 + 4 + 1;  // signature, type, "l"
    for (int i = 0; i < kChunks; ++i) {
        file[kNameDigit] = static_cast<char>('0' + i);
        large.Write("Resource Files/l" + std::to_string(i) + ".agents", file);
    }
    large.manager.RescanFolders();
    for (int i = 0; i < kChunks; ++i) {
        EXPECT_EQ(large.manager.GetChunk("l" + std::to_string(i))->GetSize(), each);
        // Checked after each load, so a passing excess would be seen too and not only a wrong
        // final total.
        EXPECT_LE(large.manager.GetCachedBytes(), PrayLimits::kMostCachedBytes);
    }
    // Exactly two remain: the third load pushed out one chunk and not the whole cache.
    EXPECT_EQ(large.manager.GetCachedBytes(), 2 * each);
}

TEST(PrayManager, ChunkHandlesCountTheirReferences) {
    // A handle made without a chunk still points at one, with size 0 and null data, so it can be
    // asked for its size or count without a test for null first.
    PrayChunkPtr empty;
    EXPECT_EQ(empty->GetReferenceCount(), 1);
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(empty->GetData(), nullptr);
    PrayChunkPtr other(new PrayChunk(3, nullptr));
    PrayChunkPtr copy = other;
    EXPECT_EQ(other->GetReferenceCount(), 2);
    PrayChunkPtr& alias = copy;
    copy = alias;  // assigning a handle to itself frees nothing
    EXPECT_EQ(other->GetReferenceCount(), 2);
    // The assignment gives up one reference and takes another: the count of other falls from 2 to
    // 1 and that of empty rises from 1 to 2.
    copy = empty;
    EXPECT_EQ(other->GetReferenceCount(), 1);
    EXPECT_EQ(empty->GetReferenceCount(), 2);
}

// AddChunkToFile writes to the file but leaves the index alone, so the chunk cannot be loaded
// before a rescan. A name has to be new to the whole index and not just to the file written to.
TEST(PrayManager, AppendedChunksAppearAfterARescanAndKnownNamesAreRefused) {
    PrayFolders f;
    const std::string target = f.dir / "Resource Files/new.agents";
    f.Write("Exported Rudedevav/old.creature", PrayFileWriter().Chunk("CREA", "known", "k").bytes());
    f.manager.RescanFolders();

    f.manager.AddChunkToFile("fresh", "AGNT", target, 2, "hi", true);
    // The chunk is in the file by now, yet asking for it gives error 0, not found, because
    // requests go by the index.
    EXPECT_EQ(CaughtPrayException([&] { f.manager.GetChunk("fresh"); }).eid, 0);
    f.manager.RescanFolders();
    PrayChunkPtr fresh = f.manager.GetChunk("fresh");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fresh->GetData()), fresh->GetSize()), "hi");

    // Known in any file, or only in the cache: refused, and nothing written.
    const auto before = fs::file_size(target);
    // The name is known from old.creature, a different file of a different type, and the append to
    // new.agents is refused all the same.
    EXPECT_EQ(CaughtPrayException([&] { f.manager.AddChunkToFile("known", "AGNT", target, 1, "x", false); }).eid, 7);
    EXPECT_EQ(CaughtPrayException([&] { f.manager.AddChunkToFile("fresh", "AGNT", target, 1, "x", false); }).eid, 7);
    EXPECT_EQ(fs::file_size(target), before);
}

// Provokes the errors 0 to 11 and compares number and full text, including the chunk name and
// path. Errors 2 and 10 are thrown straight from PrayErrors, so for these two only the number and
// the wording are checked.
TEST(PrayManager, EveryRefusalCarriesItsNumberAndText) {
    PrayFolders f;
    const std::string dir = f.dir.dir() + PrayFolders::kResources;
    const std::string packed = PrayFileWriter::Deflate("hello");
    std::string damaged = packed;
    damaged[4] ^= 0x55;
    // The two sizes given to Raw are the stored and the inflated one. An uncompressed chunk must
    // have them equal, so "uneven" with 3 and 2 is refused. The packed text inflates to 5 bytes,
    // so "longer" claims one too many and "shorter" one too few. The chunk "past" has to come
    // last, since bytes of a following chunk would otherwise count as its data.
    f.Write("Resource Files/a.agents",
            PrayFileWriter()
                .Chunk("AGNT", "good", "good")
                .Raw("AGNT", "uneven", 3, 2, 0, "abc")
                .Raw("AGNT", "shrunk", 5, 4, 1, packed.substr(0, 5))
                .Raw("AGNT", "damaged", static_cast<std::int32_t>(packed.size()), 5, 1, damaged)
                .Raw("AGNT", "longer", static_cast<std::int32_t>(packed.size()), 6, 1, packed)
                .Raw("AGNT", "shorter", static_cast<std::int32_t>(packed.size()), 4, 1, packed)
                .Raw("AGNT", "past", 50, 50, 0, "")
                .bytes());
    // This chunk needs a file of its own because its stored size also reaches past the end of the
    // file, and a.agents can have only one such chunk, its last.
    f.Write("Resource Files/b.agents", PrayFileWriter().Raw("AGNT", "packedpast", 60, 5, 1, "").bytes());
    f.Write("Resource Files/c.agents", PrayFileWriter().Chunk("AGNT", "gone", "x").bytes());
    f.Write("Resource Files/d.agents", PrayFileWriter().Chunk("AGNT", "cut", "x").bytes());
    f.manager.RescanFolders();
    // Both files were whole when they were scanned. Now the index points at a file that is gone
    // and at an offset past the end of a shorter one, which gives errors 1 and 3.
    fs::remove(dir + "c.agents");
    f.Write("Resource Files/d.agents", "PRAYxx");
    // These are written after the scan and serve only as targets for AddChunkToFile. Two bytes
    // cannot hold a signature, which is error 8, while a longer file with other leading bytes is
    // error 9.
    f.Write("Resource Files/foreign.agents", "not a resource file");
    f.Write("Resource Files/tiny.agents", "PR");
    fs::create_directory(dir + "folder.agents");

    const std::string a = dir + "a.agents";
    struct Case {
        std::function<void()> request;
        std::int32_t eid;
        std::string message;
    };
    const Case cases[] = {
        {[&] { f.manager.GetChunk("nothing"); }, 0, "Chunk not found in PrayManager::GetChunk - nothing"},
        {[&] { f.manager.GetChunkSize("nothing"); }, 0, "Chunk not found in PrayManager::GetChunk - nothing"},
        {[&] { f.manager.GetChunkParentFile("nothing"); }, 0,
         "Chunk not found in PrayManager::GetChunkParentFile - nothing"},
        {[&] { f.manager.GetChunk("gone"); }, 1,
         "Error Opening file in PrayManager::GetChunk - gone @ " + dir + "c.agents"},
        {[&] { f.manager.GetChunkSize("gone"); }, 1,
         "Error Opening file in PrayManager::GetChunk - gone @ " + dir + "c.agents"},
        {[&] { throw PrayErrors::LoadFailed(PrayErrors::kSeekFailed, "n", "p"); }, 2,
         "File seek failed in PrayManager::GetChunk - n @ p"},
        {[&] { f.manager.GetChunk("cut"); }, 3,
         "File too short in PrayManager::GetChunk (Reading Chunk Header) - cut @ " + dir + "d.agents"},
        {[&] { f.manager.GetChunkSize("cut"); }, 3,
         "File too short in PrayManager::GetChunk (Reading Chunk Header) - cut @ " + dir + "d.agents"},
        {[&] { f.manager.GetChunk("past"); }, 4,
         "File to short in PrayManager::GetChunk (Reading uncompressed Data) - past @ " + a},
        {[&] { f.manager.GetChunk("uneven"); }, 4,
         "File to short in PrayManager::GetChunk (Reading uncompressed Data) - uneven @ " + a},
        {[&] { f.manager.GetChunk("packedpast"); }, 5,
         "File to short in PrayManager::GetChunk (Reading compressed Data) - packedpast @ " + dir + "b.agents"},
        {[&] { f.manager.GetChunk("shrunk"); }, 6,
         "Data size mismatch after decompress in PrayManager::GetChunk (Checking uncompressed data) - shrunk @ " + a},
        {[&] { f.manager.GetChunk("damaged"); }, 6,
         "Data size mismatch after decompress in PrayManager::GetChunk (Checking uncompressed data) - damaged @ " + a},
        {[&] { f.manager.GetChunk("longer"); }, 6,
         "Data size mismatch after decompress in PrayManager::GetChunk (Checking uncompressed data) - longer @ " + a},
        {[&] { f.manager.GetChunk("shorter"); }, 6,
         "Data size mismatch after decompress in PrayManager::GetChunk (Checking uncompressed data) - shorter @ " + a},
        {[&] { f.manager.AddChunkToFile("good", "AGNT", "x", 0, "", false); }, 7,
         "Chunk already exists in PrayManager::AddChunkToFile - good"},
        {[&] { f.manager.AddChunkToFile("n", "AGNT", dir + "tiny.agents", 0, "", false); }, 8,
         "File " + dir + "tiny.agents is _not_ a prayfile in PrayManager::AddChunkToFile"},
        {[&] { f.manager.AddChunkToFile("n", "AGNT", dir + "foreign.agents", 0, "", false); }, 9,
         "File " + dir + "foreign.agents does not look like a prayfile to me. (PrayManager::AddChunkToFile)"},
        {[&] { throw PrayErrors::CompressFailed(); }, 10,
         "Oh Pants! The compress failed!!!! (PrayManager::AddChunkToFile)"},
        {[&] { f.manager.AddChunkToFile("n", "AGNT", dir + "none/x.agents", 0, "", false); }, 11,
         "File " + dir + "none/x.agents could not be opened in PrayManager::AddChunkToFile"},
        {[&] { f.manager.AddChunkToFile("n", "AGNT", dir + "folder.agents", 0, "", false); }, 11,
         "File " + dir + "folder.agents could not be opened in PrayManager::AddChunkToFile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const PrayException e = CaughtPrayException(c.request);
        EXPECT_EQ(e.eid, c.eid);
        EXPECT_EQ(e.message, c.message);
    }
    // Nothing refused entered the cache; the refused files are unchanged.
    for (const char* name : {"uneven", "past"})
        EXPECT_EQ(f.manager.GetChunkStatus(name), 2);
    // Status 3 and not 1: a chunk whose inflating failed is not left in the cache, where the next
    // request would get it without an error.
    for (const char* name : {"shrunk", "damaged"})
        EXPECT_EQ(f.manager.GetChunkStatus(name), 3);
    EXPECT_EQ(f.dir.Read("Resource Files/tiny.agents"), "PR");
    EXPECT_EQ(f.dir.Read("Resource Files/foreign.agents"), "not a resource file");
    // A missing folder in the target path is an error, and AddChunkToFile does not create it.
    EXPECT_FALSE(fs::exists(dir + "none"));
}

// A size read from a file must be checked before it is used to reserve memory. The largest single
// allocation is measured, because an error that came only after reserving two gigabytes would
// carry the same number.
TEST(PrayManager, SizesFromTheFileAreRefusedBeforeAllocating) {
    PrayFolders f;
    // All ten stored bytes are really there, so "huge" and "negative" have a true stored size and
    // only the inflated size is wrong. Otherwise they would end with error 5, too short, before
    // that size mattered.
    const std::string tenBytes = PrayFileWriter::Deflate("0123456789").substr(0, 10);
    f.Write("Resource Files/a.agents", PrayFileWriter()
                                           .Raw("AGNT", "huge", 10, 0x7FFFFFFF, 1, tenBytes)
                                           .Raw("AGNT", "negative", 10, -5, 1, tenBytes)
                                           .Raw("AGNT", "far", 0x7FFFFFF0, 0x7FFFFFF0, 0, "")
                                           .bytes());
    f.manager.RescanFolders();
    struct Case {
        const char* name;
        std::int32_t eid;
    };
    for (const Case& c : {Case{"huge", 6}, Case{"negative", 6}, Case{"far", 4}}) {
        // Reset for each case, so one large allocation is blamed on the chunk that caused it.
        largest_allocation::Reset();
        EXPECT_EQ(CaughtPrayException([&] { f.manager.GetChunk(c.name); }).eid, c.eid) << c.name;
        EXPECT_LT(largest_allocation::Largest(), 64u * 1024) << c.name;
    }
}
