#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include "ArchiveTestClasses.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "support/ArchiveBytes.h"
#include "support/SmallStack.h"

using namespace archive_test;

namespace {

const char kArchiveErrors[] =
    "TAG \"archive_error\"\n"
    "\"target written twice\"\n"
    "\"unknown target index\"\n"
    "\"cannot read\"\n"
    "\"cannot save\"\n"
    "\"cannot load\"\n"
    "\"not a target\"\n"
    "\"wrong version\"\n";

class Archive : public ::testing::Test {
protected:
    void SetUp() override {
        theCatalogue().Clear();
        std::istringstream text(kArchiveErrors);
        theCatalogue().ReadStream(text, "archive-test.catalogue");
    }
    void TearDown() override {
        DestroyAllTestObjects();
        OmbrelianArchive::SetCompressionLevelProvider(nullptr);
        OmbrelianArchive::SetAgentIdentity({});
        theCatalogue().Clear();
    }

    // Writes with fn into a fresh archive and answers the whole archive.
    template <class F>
    static std::string Written(F fn) {
        return archive_bytes::Saved(fn);
    }

    // The message of the exception that reading bytes with fn raises.
    template <class F>
    static std::string ReadError(const std::string& bytes, F fn) {
        try {
            archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
                fn(archive);
                return true;
            });
        } catch (const OmbrelianArchive::Exception& e) {
            return e.what();
        }
        return "no error";
    }
};

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// The whole archive a fresh zlib state with its own allocation makes of the
// plain body, given to deflate in the pieces the archive stages.
std::string FreshArchive(const std::string& body, int level) {
    std::string plain(4, '\0');
    plain[0] = static_cast<char>(OmbrelianArchive::kCurrentVersion);
    plain += body;
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    std::string packed(compressBound(static_cast<uLong>(plain.size())) + 64, '\0');
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const size_t piece = OmbrelianArchive::kBufferSize;
    size_t at = 0;
    // The archive compresses each full staging buffer, then the rest.
    while (plain.size() - at >= piece) {
        z.next_in = reinterpret_cast<Bytef*>(plain.data() + at);
        z.avail_in = static_cast<uInt>(piece);
        deflate(&z, Z_NO_FLUSH);
        at += piece;
    }
    z.next_in = reinterpret_cast<Bytef*>(plain.data() + at);
    z.avail_in = static_cast<uInt>(plain.size() - at);
    const int result = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return std::string(OmbrelianArchive::HeaderText(), OmbrelianArchive::kHeaderSize) + packed;
}

std::string Noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t k = 0; k < size; ++k)
        bytes[k] = static_cast<char>((k + seed) * 2654435761u >> 13);
    return bytes;
}

// Records much like a creature's history: repeats that deflate finds in its
// window, across several staging buffers.
std::string Records(int count, const std::string& word) {
    std::string bytes;
    for (int k = 0; k < count; ++k)
        bytes += word + std::to_string(k * 37 % 1000) + '\0' + std::string(static_cast<size_t>(k % 7), 'x');
    return bytes;
}

}  // namespace

TEST_F(Archive, EmptyArchiveIsHeaderAndVersionStreamAtEveryLevel) {
    const std::string header = Header();
    ASSERT_EQ(header.size(), 79u);
    EXPECT_EQ(header.substr(0, 77), "Ombrelian Evolution Engine - Archived information file. zLib 1.13 compressed.");
    EXPECT_EQ(header.substr(77), Bytes({0x1a, 0x04}));

    const std::string version = Bytes({0x0c, 0, 0, 0});
    for (int level : {6, 1, 9}) {
        SCOPED_TRACE(level);
        static int current;
        current = level;
        OmbrelianArchive::SetCompressionLevelProvider([] { return current; });
        EXPECT_EQ(Written([](OmbrelianArchive&) {}), header + Compress(version, level));
    }
    // Without an installed level the archive compresses at 6.
    OmbrelianArchive::SetCompressionLevelProvider(nullptr);
    EXPECT_EQ(Written([](OmbrelianArchive&) {}), header + Compress(version, 6));
    EXPECT_NE(Compress(version, 1), Compress(version, 6));
}

TEST_F(Archive, PrimitivesHaveTheirByteFormsAndReadBack) {
    SYSTEMTIME time;
    time.wYear = 1999, time.wMonth = 3, time.wDayOfWeek = 2, time.wDay = 2;
    time.wHour = 13, time.wMinute = 4, time.wSecond = 5, time.wMilliseconds = 6;
    FloatRect rect;
    rect.left = 1.0f, rect.top = 2.0f, rect.right = 3.0f, rect.bottom = 4.0f;
    const unsigned char raw[3] = {0xde, 0xad, 0x00};

    const std::string archive = Written([&](OmbrelianArchive& a) {
        a.WriteInt32(int32_t{-2});
        a.WriteInt32(1.0f);
        a.WriteInt32(true);
        a.WriteInt16(int16_t{-3});
        a.WriteByte('A');
        a.WriteByte(true);
        a.WriteString("");
        a.WriteString("hi");
        a.WriteCString("OBST");
        a.WriteSystemTime(time);
        a.WriteVector2D(Vector2D(0.5f, -1.0f));
        a.WriteFloatRect(rect);
        a.WriteIntRect(IntRect(5, 6, 7, 8));
        WriteIntPoint(a, IntPoint(-1, 9));
        a.WriteBytes(raw, sizeof raw);
    });

    std::string expected = I32(12) + I32(-2) + Bytes({0, 0, 0x80, 0x3f}) + I32(1) + Bytes({0xfd, 0xff}) + "A" +
                           Bytes({1}) + Bytes({0, 0, 0, 0}) + Str("hi") + Str("OBST");
    for (int v : {2, 2, 13, 6, 4, 3, 5, 1999})
        expected += Bytes({v & 0xff, v >> 8});
    expected += Bytes({0, 0, 0, 0x3f, 0, 0, 0x80, 0xbf});
    expected += Bytes({0, 0, 0x80, 0x3f, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40});
    expected += I32(5) + I32(6) + I32(7) + I32(8) + I32(-1) + I32(9) + Bytes({0xde, 0xad, 0x00});
    EXPECT_EQ(BodyOf(archive), expected);

    std::stringstream in(archive, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    EXPECT_EQ(a.GetFileVersion(), 12);
    int32_t i;
    float f;
    bool b;
    int16_t s;
    char c;
    bool byteFlag;
    std::string empty = "x", text, marker;
    SYSTEMTIME readTime;
    Vector2D vector;
    FloatRect readRect;
    IntRect intRect;
    IntPoint point;
    unsigned char readRaw[3];
    a.ReadInt32(i);
    a.ReadInt32(f);
    a.ReadInt32(b);
    a.ReadInt16(s);
    a.ReadByte(c);
    a.ReadByte(byteFlag);
    a.ReadString(empty);
    a.ReadString(text);
    a.ReadString(marker);
    a.ReadSystemTime(readTime);
    a.ReadVector2D(vector);
    a.ReadFloatRect(readRect);
    a.ReadIntRect(intRect);
    ReadIntPoint(a, point);
    a.ReadBytes(readRaw, sizeof readRaw);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(c, 'A');
    EXPECT_TRUE(byteFlag);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(marker, "OBST");
    EXPECT_EQ(std::memcmp(&readTime, &time, sizeof time), 0);
    EXPECT_EQ(vector, Vector2D(0.5f, -1.0f));
    EXPECT_EQ(readRect, rect);
    EXPECT_EQ(intRect, IntRect(5, 6, 7, 8));
    EXPECT_EQ(point, IntPoint(-1, 9));
    EXPECT_EQ(std::memcmp(readRaw, raw, 3), 0);
    // Nothing more was written: the next read is refused, not waited for.
    EXPECT_THROW(a.ReadInt32(i), OmbrelianArchive::Exception);
}

TEST_F(Archive, DataCrossingManyBuffersRoundTrips) {
    // Pieces of odd sizes straddle the 16,384-byte staging buffers on both sides.
    std::string big(100000, '\0');
    for (size_t k = 0; k < big.size(); ++k)
        big[k] = static_cast<char>((k * 7919u) >> 3);
    const std::string archive = Written([&](OmbrelianArchive& a) {
        for (int32_t k = 0; k < 20000; ++k)
            a.WriteInt32(k);
        a.WriteString(big);
        a.WriteByte('z');
    });
    std::stringstream in(archive, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    for (int32_t k = 0; k < 20000; ++k) {
        int32_t v;
        a.ReadInt32(v);
        ASSERT_EQ(v, k);
    }
    std::string text;
    a.ReadString(text);
    EXPECT_EQ(text, big);
    char z;
    a.ReadByte(z);
    EXPECT_EQ(z, 'z');
}

// Small fields are staged apart from the bytes written in bulk, but the
// compressor must see the same pieces either way: an archive written field
// by field (fields and strings of every length straddling the staging
// buffer's ends) holds the very bytes of the same body written in one piece,
// at every level. Writing after Finish stays refused on either path.
TEST_F(Archive, FieldByFieldWritesCompressLikeOneBulkWrite) {
    std::string body;
    const auto fields = [&body](OmbrelianArchive* a) {
        for (int32_t k = 0; k < 9000; ++k) {
            const std::string text(static_cast<size_t>(k % 23), static_cast<char>('a' + k % 26));
            const int16_t shortValue = static_cast<int16_t>(k * -31);
            const unsigned char byte = static_cast<unsigned char>(k * 13);
            if (a) {
                a->WriteInt32(k * 7919);
                a->WriteInt16(shortValue);
                a->WriteByte(byte);
                a->WriteString(text);
                a->WriteInt32(static_cast<float>(k) * 0.25f);
            } else {
                const uint32_t number = static_cast<uint32_t>(k * 7919);
                const uint32_t length = static_cast<uint32_t>(text.size());
                const uint32_t floating = std::bit_cast<uint32_t>(static_cast<float>(k) * 0.25f);
                for (int i = 0; i < 4; ++i)
                    body.push_back(static_cast<char>(number >> (8 * i)));
                body.push_back(static_cast<char>(shortValue & 0xFF));
                body.push_back(static_cast<char>((shortValue >> 8) & 0xFF));
                body.push_back(static_cast<char>(byte));
                for (int i = 0; i < 4; ++i)
                    body.push_back(static_cast<char>(length >> (8 * i)));
                body += text;
                for (int i = 0; i < 4; ++i)
                    body.push_back(static_cast<char>(floating >> (8 * i)));
            }
        }
    };
    fields(nullptr);
    static_assert(OmbrelianArchive::kBufferSize < 9000 * 11);
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        static int chosen;
        chosen = level;
        OmbrelianArchive::SetCompressionLevelProvider([] { return chosen; });
        const std::string byField = Written([&](OmbrelianArchive& a) { fields(&a); });
        const std::string inBulk = Written([&](OmbrelianArchive& a) { a.WriteBytes(body.data(), body.size()); });
        EXPECT_EQ(byField, inBulk);
        EXPECT_EQ(archive_bytes::PlainBody(byField).substr(4), body);
    }

    std::ostringstream out(std::ios::binary);
    OmbrelianArchive finished(out, OmbrelianArchive::Save);
    finished.Finish();
    EXPECT_THROW(finished.WriteInt32(1), OmbrelianArchive::Exception);
    EXPECT_THROW(finished.WriteString("late"), OmbrelianArchive::Exception);
    EXPECT_THROW(finished.WriteByte('x'), OmbrelianArchive::Exception);
}

// Each archive compresses as a zlib state of its own: written one after
// another, after a writer given up when its caller threw, and while a second
// archive is open, archives hold the bytes of a fresh state given the same
// pieces, at every level.
TEST_F(Archive, ArchivesInARowCompressAsFreshZlibStates) {
    const std::string noise = Noise(100000, 7);
    const std::string history = Records(3000, "Exported event ");
    const std::string creature = Records(5000, "organ lobe ") + Noise(9000, 3);
    const auto write = [](const std::string& body) {
        std::ostringstream out(std::ios::binary);
        {
            OmbrelianArchive archive(out, OmbrelianArchive::Save);
            archive.WriteBytes(body.data(), body.size());
            archive.Finish();
        }
        return out.str();
    };
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        static int chosen;
        chosen = level;
        OmbrelianArchive::SetCompressionLevelProvider([] { return chosen; });

        EXPECT_EQ(write(noise), FreshArchive(noise, level));
        try {
            std::ostringstream out(std::ios::binary);
            OmbrelianArchive archive(out, OmbrelianArchive::Save);
            archive.WriteBytes(noise.data(), noise.size() / 2);
            throw std::runtime_error("the caller gave up");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(write(history), FreshArchive(history, level));
        EXPECT_EQ(write(creature), FreshArchive(creature, level));
        EXPECT_EQ(write(std::string()), FreshArchive(std::string(), level));

        // Two open at once, their writes interleaved.
        std::ostringstream outA(std::ios::binary), outB(std::ios::binary);
        {
            OmbrelianArchive a(outA, OmbrelianArchive::Save);
            OmbrelianArchive b(outB, OmbrelianArchive::Save);
            size_t at = 0;
            for (; at < history.size(); at += 1000) {
                a.WriteBytes(history.data() + at, std::min<size_t>(1000, history.size() - at));
                b.WriteBytes(creature.data() + at, 1000);
            }
            b.WriteBytes(creature.data() + at, creature.size() - at);
            a.Finish();
            b.Finish();
        }
        EXPECT_EQ(outA.str(), FreshArchive(history, level));
        EXPECT_EQ(outB.str(), FreshArchive(creature, level));
    }
    OmbrelianArchive::SetCompressionLevelProvider(nullptr);

    // What was written reads back whole.
    const std::string bytes = write(creature);
    std::istringstream in(bytes, std::ios::binary);
    OmbrelianArchive reader(in, OmbrelianArchive::Load);
    std::string read(creature.size(), '\0');
    reader.ReadBytes(read.data(), read.size());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read, creature);
}

// Fixed-size fields are read straight from the inflated buffer while it
// holds them, and piece by piece across its end. Records of 11 bytes behind
// leads of 0 to 3 bytes put fields of every size across the ends of the
// inflated buffers at several offsets.
TEST_F(Archive, FixedSizeFieldsAcrossBufferEndsReadBack) {
    constexpr int32_t kRecords = 100000;
    static_assert(kRecords * 11 > 4 * OmbrelianArchive::kPlainReadSize);
    for (int lead = 0; lead < 4; ++lead) {
        SCOPED_TRACE(lead);
        const std::string archive = Written([&](OmbrelianArchive& a) {
            for (int k = 0; k < lead; ++k)
                a.WriteByte(static_cast<unsigned char>(0xA0 + k));
            for (int32_t k = 0; k < kRecords; ++k) {
                a.WriteInt32(k * 7919);
                a.WriteInt16(static_cast<int16_t>(k * -31));
                a.WriteByte(k % 3 == 0);
                a.WriteInt32(static_cast<float>(k) * 0.5f);
            }
        });
        std::stringstream in(archive, std::ios::in | std::ios::binary);
        OmbrelianArchive a(in, OmbrelianArchive::Load);
        for (int k = 0; k < lead; ++k) {
            unsigned char byte = 0;
            a.ReadByte(byte);
            ASSERT_EQ(byte, 0xA0 + k);
        }
        for (int32_t k = 0; k < kRecords; ++k) {
            int32_t integer = 0;
            int16_t shortValue = 0;
            bool flag = false;
            float floating = 0.0f;
            a.ReadInt32(integer);
            a.ReadInt16(shortValue);
            a.ReadByte(flag);
            a.ReadInt32(floating);
            ASSERT_EQ(integer, k * 7919) << k;
            ASSERT_EQ(shortValue, static_cast<int16_t>(k * -31)) << k;
            ASSERT_EQ(flag, k % 3 == 0) << k;
            ASSERT_EQ(floating, static_cast<float>(k) * 0.5f) << k;
        }
        EXPECT_TRUE(a.AtEnd());
        int32_t beyond = 0;
        EXPECT_THROW(a.ReadInt32(beyond), OmbrelianArchive::Exception);
    }
}

TEST_F(Archive, SharedAndCyclicObjectsAreStoredOnceAndRebuiltAsOneGraph) {
    TestNode first, second;
    first.value = 7;
    first.text = "first";
    second.value = 8;
    first.links = {&first, &second, nullptr};  // itself, another, null
    second.links = {&first};

    const std::string archive = Written([&](OmbrelianArchive& a) {
        a.WriteObject(&first);
        a.WriteObject(&second);
        a.WriteObject(&first);
    });
    // The class name is written once; later references are bare identifiers.
    const std::string expected = I32(12) +
                                 // first: id 0, class 0 by name, its data
                                 I32(0) + I32(0) + Str("TestNode") + Str("OBST") + I32(7) + Str("first") + I32(3) +
                                 I32(0) +  // itself
                                 I32(1) + I32(0) + Str("OBST") + I32(8) + Str("") + I32(1) + I32(0) + Str("OBEN") +
                                 I32(-2) + Str("OBEN") + I32(1) + I32(0);  // second and first again
    EXPECT_EQ(BodyOf(archive), expected);

    std::stringstream in(archive, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    TestNode *readFirst = nullptr, *readSecond = nullptr, *readAgain = nullptr;
    ReadObjectPointer(a, readFirst);
    ReadObjectPointer(a, readSecond);
    ReadObjectPointer(a, readAgain);
    ASSERT_NE(readFirst, nullptr);
    EXPECT_EQ(readAgain, readFirst);
    EXPECT_EQ(readFirst->value, 7);
    EXPECT_EQ(readFirst->text, "first");
    ASSERT_EQ(readFirst->links.size(), 3u);
    EXPECT_EQ(readFirst->links[0], readFirst);
    EXPECT_EQ(readFirst->links[1], readSecond);
    EXPECT_EQ(readFirst->links[2], nullptr);
    ASSERT_EQ(readSecond->links.size(), 1u);
    EXPECT_EQ(readSecond->links[0], readFirst);

    // Writing what was read gives the same bytes.
    EXPECT_EQ(Written([&](OmbrelianArchive& out) {
                  out.WriteObject(readFirst);
                  out.WriteObject(readSecond);
                  out.WriteObject(readAgain);
              }),
              archive);
}

TEST_F(Archive, FloatReferencesPointIntoTargetsReadEarlier) {
    float targets[2] = {1.5f, 2.5f};
    const std::string archive = Written([&](OmbrelianArchive& a) {
        a.WriteFloatRefTarget(targets[0]);
        a.WriteFloatRefTarget(targets[1]);
        a.WriteFloatRef(&targets[1]);
        a.WriteFloatRef(nullptr);
        a.WriteFloatRef(&targets[0]);
    });
    EXPECT_EQ(BodyOf(archive).substr(12), I32(1) + I32(-1) + I32(0));

    std::stringstream in(archive, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    float read[2];
    float *p1, *p2, *p3;
    a.ReadFloatRefTarget(read[0]);
    a.ReadFloatRefTarget(read[1]);
    a.ReadFloatRef(p1);
    a.ReadFloatRef(p2);
    a.ReadFloatRef(p3);
    EXPECT_EQ(p1, &read[1]);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(p3, &read[0]);
    EXPECT_EQ(read[1], 2.5f);
}

TEST_F(Archive, FloatReferenceErrorsCarryTheCatalogueTexts) {
    float target = 1.0f, stranger = 2.0f;
    std::stringstream sink(std::ios::out | std::ios::in | std::ios::binary);
    OmbrelianArchive out(sink, OmbrelianArchive::Save);
    out.WriteFloatRefTarget(target);
    try {
        out.WriteFloatRefTarget(target);
        ADD_FAILURE() << "a target written twice was accepted";
    } catch (const OmbrelianArchive::Exception& e) {
        EXPECT_STREQ(e.what(), "OmbrelianArchive::WriteFloatRef\n\ntarget written twice");
    }
    try {
        out.WriteFloatRef(&stranger);
        ADD_FAILURE() << "a reference to no target was accepted";
    } catch (const OmbrelianArchive::Exception& e) {
        EXPECT_STREQ(e.what(), "OmbrelianArchive::WriteFloatRef\n\nnot a target");
    }

    // An index equal to the number of targets read is out of range.
    const std::string bytes = ArchiveOf(I32(12) + I32(0) + I32(1));
    EXPECT_EQ(ReadError(bytes,
                        [](OmbrelianArchive& a) {
                            float value;
                            float* pointer;
                            a.ReadFloatRefTarget(value);
                            a.ReadFloatRef(pointer);
                        }),
              "OmbrelianArchive::ReadFloatRef\n\nunknown target index");
}

TEST_F(Archive, CloneModesWriteTheRootOnceAndOtherAgentsByMode) {
    TestAgent root, other;
    root.value = 1;
    other.value = 2;
    root.links = {&root, &other};

    // Mode 1: the root in full, -4 for itself, -2 for the other agent.
    const std::string mode1 = Written([&](OmbrelianArchive& a) {
        a.SetCloneMode(1);
        a.WriteObject(&root);
    });
    EXPECT_EQ(BodyOf(mode1), I32(12) + I32(0) + I32(0) + Str("TestAgent") + Str("OBST") + I32(1) + Str("") + I32(2) +
                                 I32(-4) + I32(-2) + Str("OBEN"));
    {
        std::stringstream in(mode1, std::ios::in | std::ios::binary);
        OmbrelianArchive a(in, OmbrelianArchive::Load);
        a.SetCloneMode(1);
        TestAgent* copy = nullptr;
        ReadObjectPointer(a, copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &root);
        EXPECT_EQ(copy->links[0], copy);
        EXPECT_EQ(copy->links[1], nullptr);
    }

    // Mode 2: the other agent is named by its unique id and found again.
    static TestAgent* known;
    known = &other;
    OmbrelianArchive::SetAgentIdentity(
        {[](const PersistantObject& agent) { return static_cast<const TestAgent&>(agent).value * 100; },
         [](int id) -> PersistantObject* { return id == 200 ? known : nullptr; }});
    const std::string mode2 = Written([&](OmbrelianArchive& a) {
        a.SetCloneMode(2);
        a.WriteObject(&root);
    });
    const std::string tail = I32(-4) + I32(-3) + I32(200) + Str("OBEN");
    const std::string body2 = BodyOf(mode2);
    EXPECT_EQ(body2.substr(body2.size() - tail.size()), tail);
    std::stringstream in(mode2, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    a.SetCloneMode(2);
    TestAgent* copy = nullptr;
    ReadObjectPointer(a, copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->links[0], copy);
    EXPECT_EQ(copy->links[1], &other);
}

TEST_F(Archive, DamagedOrHostileInputIsRefusedWithItsText) {
    const std::string v = I32(12);
    const std::string node = I32(0) + I32(0) + Str("TestNode") + Str("OBST");
    const std::string good = ArchiveOf(v + node + I32(5) + Str("x") + I32(0) + Str("OBEN"));
    const auto readNode = [](OmbrelianArchive& a) {
        TestNode* n = nullptr;
        ReadObjectPointer(a, n);
    };
    const auto readOther = [](OmbrelianArchive& a) {
        TestOther* o = nullptr;
        ReadObjectPointer(a, o);
    };
    const auto readString = [](OmbrelianArchive& a) {
        std::string s;
        a.ReadString(s);
    };
    const auto readTwo = [](OmbrelianArchive& a) {
        PersistantObject* o;
        a.ReadObject(o);
        a.ReadObject(o);
    };
    std::string wrongHeader = good;
    wrongHeader[10] = 'X';
    std::string damaged = good;
    damaged[damaged.size() - 2] ^= 0x55;  // the checksum

    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(OmbrelianArchive&)> read;
        std::string expected;  // the start of the message
    };
    const Case cases[] = {
        {"good archive", good, readNode, "no error"},
        {"wrong header", wrongHeader, readNode, "OBQ0002: Not a ombrelian archive"},
        {"short header", Header().substr(0, 50), readNode, "OBQ0002: Not a ombrelian archive"},
        {"empty stream", "", readNode, "OBQ0002: Not a ombrelian archive"},
        {"version 11", ArchiveOf(I32(11)), readNode, "OmbrelianArchive::OmbrelianArchive\n\nwrong version"},
        {"version 13", ArchiveOf(I32(13)), readNode, "OmbrelianArchive::OmbrelianArchive\n\nwrong version"},
        {"no body", Header(), readNode, "OBQ0004"},
        {"cut stream", good.substr(0, good.size() - 12), readNode, "OBQ0004"},
        {"damaged stream", damaged, readNode, "OBQ0006"},
        {"negative length", ArchiveOf(v + I32(-1)), readString, "OBQ0007"},
        {"huge length", ArchiveOf(v + I32(0x7fffffff) + "abc"), readString, "OBQ0004"},
        {"unknown class", ArchiveOf(v + I32(0) + I32(0) + Str("Nobody") + Str("OBST")), readNode, "OBQ0014"},
        {"class index gap", ArchiveOf(v + I32(0) + I32(1) + Str("TestNode")), readNode, "OBQ0013"},
        {"negative class index", ArchiveOf(v + I32(0) + I32(-7)), readNode, "OBQ0013"},
        {"identifier ahead", ArchiveOf(v + I32(1)), readNode, "OBQ0012"},
        {"other negative code", ArchiveOf(v + I32(-9)), readNode, "OBQ0012"},
        {"agent id outside mode 2", ArchiveOf(v + I32(-3) + I32(0)), readNode, "OBQ0012"},
        {"clone root outside clone mode", ArchiveOf(v + I32(-4)), readNode, "OBQ0012"},
        {"wrong class", good, readOther,
         "OBQ0008: Archive holds an object of class TestNode where archive_test::TestOther"},
        {"object list runs out", good, readTwo, "OBQ0004"},
        {"huge link count", ArchiveOf(v + node + I32(5) + Str("") + I32(0x40000000) + I32(-2)), readNode, "OBQ0004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadError(c.bytes, c.read).substr(0, c.expected.size()), c.expected);
        DestroyAllTestObjects();
    }
}

// A holder that frees what it reads takes it through the owning read: a
// second owner of the same object (a hostile archive's reference back) is
// refused and given nothing, so that the object is freed once. References
// that own nothing may share it freely.
TEST_F(Archive, OwningReadsGiveEachObjectOneOwner) {
    const std::string v = I32(12);
    const std::string node = I32(0) + I32(0) + Str("TestNode") + Str("OBST") + I32(5) + Str("x") + I32(0) + Str("OBEN");
    const auto owned = [](OmbrelianArchive& a) {
        TestNode* n = nullptr;
        ReadOwnedObjectPointer(a, n);
        return n;
    };
    const auto shared = [](OmbrelianArchive& a) {
        TestNode* n = nullptr;
        ReadObjectPointer(a, n);
        return n;
    };
    struct Case {
        const char* name;
        std::function<TestNode*(OmbrelianArchive&)> first, second;
        std::string expected;  // the start of the message
    };
    const Case cases[] = {
        {"owned, then shared", owned, shared, "no error"},
        {"shared, then owned", shared, owned, "no error"},
        {"owned twice", owned, owned, "OBQ0017: Archive gives one object of class TestNode two owners"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode* second = reinterpret_cast<TestNode*>(1);
        EXPECT_EQ(ReadError(ArchiveOf(v + node + I32(0)),
                            [&](OmbrelianArchive& a) {
                                c.first(a);
                                second = nullptr;
                                second = c.second(a);
                            })
                      .substr(0, c.expected.size()),
                  c.expected);
        // The refused owner is left without the object.
        EXPECT_EQ(second == nullptr, c.expected != "no error");
        DestroyAllTestObjects();
    }

    // An owning read of another class refuses the object it made, and the
    // archive frees it.
    EXPECT_EQ(ReadError(ArchiveOf(v + node),
                        [](OmbrelianArchive& a) {
                            TestOther* other = nullptr;
                            ReadOwnedObjectPointer(a, other);
                        })
                  .substr(0, 7),
              "OBQ0008");
    EXPECT_EQ(LiveTestObjects(), 0u);
}

// A reader may free an object it was given (to put one of its own in its
// place); a damaged archive that refers to it again must not hand out the
// freed object.
TEST_F(Archive, ReferencesToObjectsFreedWhileReadingAreRefused) {
    const std::string v = I32(12);
    const std::string node = I32(0) + I32(0) + Str("TestNode") + Str("OBST") + I32(5) + Str("x") + I32(0) + Str("OBEN");
    const std::string agent =
        I32(0) + I32(0) + Str("TestAgent") + Str("OBST") + I32(5) + Str("x") + I32(0) + Str("OBEN");
    const auto readFreeAndReadAgain = [](OmbrelianArchive& a) {
        PersistantObject* first = nullptr;
        a.ReadObject(first);
        delete first;
        PersistantObject* again = nullptr;
        a.ReadObject(again);
    };
    EXPECT_EQ(ReadError(ArchiveOf(v + node + I32(0)), readFreeAndReadAgain).substr(0, 7), "OBQ0015");

    // Objects read after the first one was freed are forgotten too when
    // they are freed in turn.
    const std::string second = I32(1) + I32(0) + Str("OBST") + I32(6) + Str("y") + I32(0) + Str("OBEN");
    const auto readTwoFreeingEach = [](OmbrelianArchive& a) {
        for (int k = 0; k < 2; ++k) {
            PersistantObject* object = nullptr;
            a.ReadObject(object);
            delete object;
        }
        PersistantObject* again = nullptr;
        a.ReadObject(again);
    };
    EXPECT_EQ(ReadError(ArchiveOf(v + node + second + I32(1)), readTwoFreeingEach).substr(0, 7), "OBQ0015");

    // The clone root freed: a later reference to it is refused the same way.
    std::stringstream stream(ArchiveOf(v + agent + I32(-4)), std::ios::in | std::ios::binary);
    OmbrelianArchive a(stream, OmbrelianArchive::Load);
    a.SetCloneMode(1);
    EXPECT_THROW(readFreeAndReadAgain(a), OmbrelianArchive::Exception);
}

namespace {
// A node that the archive makes where the test says: on the heap or in the
// test's own stack frame, far apart in the address space.
class PlacedNode : public PersistantObject {
public:
    const char* GetClassName() const override { return "PlacedNode"; }
    bool Write(OmbrelianArchive& archive) const override {
        archive.WriteInt32(value);
        archive.WriteInt32(static_cast<int32_t>(links.size()));
        for (const PersistantObject* link : links)
            archive.WriteObject(link);
        return true;
    }
    bool Read(OmbrelianArchive& archive) override {
        archive.ReadInt32(value);
        int32_t count = 0;
        archive.ReadInt32(count);
        links.resize(static_cast<size_t>(count));
        for (PersistantObject*& link : links)
            archive.ReadObject(link);
        return true;
    }

    int32_t value = 0;
    std::vector<PersistantObject*> links;
};

// Handed out first to last by the factory.
std::deque<PlacedNode*> placesToHandOut;

const int placedRegistration = ClassRegistry::Register("PlacedNode", []() -> PersistantObject* {
    if (placesToHandOut.empty())
        return nullptr;
    PlacedNode* next = placesToHandOut.front();
    placesToHandOut.pop_front();
    return next;
});
}  // namespace

// References back find their objects wherever those live, from inside one
// inflated buffer or across its end, before and after objects made far
// elsewhere in memory.
TEST_F(Archive, ReferencesBackFindObjectsAnywhereInMemory) {
    // Enough objects, each referring to four earlier ones, that references
    // straddle the ends of the inflated buffers.
    constexpr int kObjects = 12000;
    std::vector<std::unique_ptr<PlacedNode>> originals;
    for (int k = 0; k < kObjects; ++k) {
        auto node = std::make_unique<PlacedNode>();
        node->value = k;
        for (int j = 1; j <= 4 && j <= k; ++j)
            node->links.push_back(originals[static_cast<size_t>((k * 7 + j * 2003) % k)].get());
        originals.push_back(std::move(node));
    }
    const std::string archive = Written([&](OmbrelianArchive& a) {
        a.WriteInt32(static_cast<int32_t>(3 * kObjects));
        for (int round = 0; round < 3; ++round)
            for (const auto& node : originals)
                a.WriteObject(node.get());
    });

    // Some objects are made in this frame, the rest on the heap.
    PlacedNode onStack[3];
    const std::set<int> stackAt = {1, 2, 5000};
    std::vector<PlacedNode*> heapMade;
    for (int k = 0; k < kObjects; ++k) {
        if (stackAt.count(k)) {
            placesToHandOut.push_back(&onStack[placesToHandOut.size() - heapMade.size()]);
        } else {
            heapMade.push_back(new PlacedNode);
            placesToHandOut.push_back(heapMade.back());
        }
    }
    std::vector<PersistantObject*> read;
    std::stringstream in(archive, std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load);
    int32_t count = 0;
    a.ReadInt32(count);
    for (int32_t k = 0; k < count; ++k) {
        PersistantObject* object = nullptr;
        a.ReadObject(object);
        read.push_back(object);
    }
    EXPECT_TRUE(placesToHandOut.empty());
    for (int k = 0; k < kObjects; ++k) {
        ASSERT_EQ(read[static_cast<size_t>(k)], read[static_cast<size_t>(k + kObjects)]) << k;
        ASSERT_EQ(read[static_cast<size_t>(k)], read[static_cast<size_t>(k + 2 * kObjects)]) << k;
        const auto* node = static_cast<const PlacedNode*>(read[static_cast<size_t>(k)]);
        ASSERT_EQ(node->value, k);
        const auto& links = originals[static_cast<size_t>(k)]->links;
        ASSERT_EQ(node->links.size(), links.size());
        for (size_t j = 0; j < links.size(); ++j)
            ASSERT_EQ(node->links[j], read[static_cast<size_t>(static_cast<const PlacedNode*>(links[j])->value)]);
    }
    EXPECT_EQ(read[1], &onStack[0]);
    EXPECT_EQ(read[5000], &onStack[2]);

    for (PlacedNode* node : heapMade)
        delete node;
}

TEST_F(Archive, SkippingTheVersionCheckReadsOtherVersions) {
    std::stringstream in(ArchiveOf(I32(13) + I32(4)), std::ios::in | std::ios::binary);
    OmbrelianArchive a(in, OmbrelianArchive::Load, true);
    EXPECT_EQ(a.GetFileVersion(), 13);
    int32_t v;
    a.ReadInt32(v);
    EXPECT_EQ(v, 4);
}

// The plain body of a chain of TestNodes each holding the next, written at
// their first references: every node nests inside the one before.
std::string ChainBody(int depth) {
    std::string body = I32(12);
    for (int k = 0; k < depth; ++k) {
        body += I32(k) + I32(0);
        if (k == 0)
            body += Str("TestNode");
        body += Str("OBST") + I32(k) + Str("") + I32(1);
    }
    body += I32(-2);
    for (int k = 0; k < depth; ++k)
        body += Str("OBEN");
    return body;
}

TEST_F(Archive, ObjectsNestedBeyondTheLimitAreRefused) {
    const OmbrelianArchive::Limits limits = OmbrelianArchive::kDownloadLimits;
    const auto read = [&](const std::string& body) {
        return ReadError(ArchiveOf(body), [&](OmbrelianArchive& a) {
            a.SetLimits(limits);
            PersistantObject* o = nullptr;
            a.ReadObject(o);
        });
    };
    EXPECT_EQ(read(ChainBody(limits.mostNesting)), "no error");
    EXPECT_EQ(read(ChainBody(limits.mostNesting + 1)).substr(0, 8), "OBQ0011:");
    DestroyAllTestObjects();

    std::vector<TestNode> chain(static_cast<size_t>(limits.mostNesting) + 1);
    for (size_t k = 0; k + 1 < chain.size(); ++k)
        chain[k].links = {&chain[k + 1]};
    std::stringstream sink(std::ios::out | std::ios::in | std::ios::binary);
    OmbrelianArchive out(sink, OmbrelianArchive::Save);
    out.SetLimits(limits);
    EXPECT_THROW(out.WriteObject(&chain[0]), OmbrelianArchive::Exception);
    OmbrelianArchive fits(sink, OmbrelianArchive::Save);
    fits.SetLimits(limits);
    EXPECT_NO_THROW(fits.WriteObject(&chain[1]));
}

// A chain of objects far longer than a thread's stack could hold one frame
// of each is written and read back whole on a thread with a small stack;
// the same chain cut short ends in the archive's error with every object
// the read made freed, from wherever in the chain the read stopped.
TEST_F(Archive, AChainOfObjectsNestsWithoutTheThreadsStack) {
    constexpr int kDepth = 5000;
    constexpr size_t kStackBytes = 256 * 1024;
    std::string bytes;
    small_stack::Run(kStackBytes, [&] {
        std::vector<TestNode> chain(kDepth);
        for (int k = 0; k < kDepth; ++k) {
            chain[k].value = k;
            chain[k].links = {k + 1 < kDepth ? &chain[k + 1] : nullptr};
        }
        bytes = Written([&](OmbrelianArchive& a) { a.WriteObject(&chain[0]); });
    });
    // The form is the one every chain had: each node inside the one before.
    EXPECT_EQ(BodyOf(bytes), ChainBody(kDepth));

    small_stack::Run(kStackBytes, [&] {
        TestNode* first = nullptr;
        archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& a) {
            ReadObjectPointer(a, first);
            return true;
        });
        int length = 0;
        for (const TestNode* node = first; node; node = static_cast<const TestNode*>(node->links.at(0))) {
            EXPECT_EQ(node->value, length);
            ++length;
        }
        EXPECT_EQ(length, kDepth);
    });
    DestroyAllTestObjects();

    const std::string cut = bytes.substr(0, bytes.size() / 2);
    small_stack::Run(kStackBytes, [&] {
        const std::string error = ReadError(cut, [](OmbrelianArchive& a) {
            PersistantObject* o = nullptr;
            a.ReadObject(o);
        });
        EXPECT_EQ(error.substr(0, 8), "OBQ0004:") << error;
    });
    EXPECT_EQ(LiveTestObjects(), 0u);
}

// What a download carries inflates to no more than its limit, and no string
// in it is longer than its limit: beyond either the read stops with the
// archive's error, having inflated no more than one byte past the limit.
TEST_F(Archive, ReadsStayWithinTheirLimits) {
    OmbrelianArchive::Limits small = {4096, 100, 8};
    const auto readString = [](OmbrelianArchive& a) {
        std::string s;
        a.ReadString(s);
    };
    const auto readBytes = [](size_t count) {
        return [count](OmbrelianArchive& a) {
            std::vector<unsigned char> v;
            a.ReadBytes(v, count);
            EXPECT_TRUE(a.AtEnd());
        };
    };
    // A count of items of five bytes each.
    const auto readCount = [](OmbrelianArchive& a) {
        int32_t count = 0;
        a.ReadInt32(count);
        a.RequireDataFor(static_cast<uint64_t>(count), 5);
    };
    struct Case {
        const char* name;
        std::string body;
        std::function<void(OmbrelianArchive&)> read;
        const char* refusal;
    } cases[] = {
        {"a string at the limit", I32(12) + Str(std::string(100, 'x')), readString, ""},
        {"a string past the limit", I32(12) + I32(101) + std::string(101, 'x'), readString, "OBQ0007:"},
        {"a marker past the limit", I32(12) + I32(0) + I32(0) + Str("TestNode") + I32(101) + std::string(101, 'O'),
         [](OmbrelianArchive& a) {
             PersistantObject* o = nullptr;
             a.ReadObject(o);
         },
         "OBQ0007:"},
        {"data at the limit", I32(12) + std::string(4092, 'y'), readBytes(4092), ""},
        {"data past the limit", I32(12) + std::string(4093, 'y'), readBytes(4093), "OBQ0018:"},
        {"a count that the limit leaves no data for", I32(12) + I32(1000), readCount, "OBQ0018:"},
        {"a count that fits", I32(12) + I32(800), readCount, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ReadError(ArchiveOf(c.body), [&](OmbrelianArchive& a) {
            a.SetLimits(small);
            c.read(a);
        });
        if (*c.refusal)
            EXPECT_EQ(error.substr(0, 8), c.refusal) << error;
        else
            EXPECT_EQ(error, "no error");
    }
    DestroyAllTestObjects();

    // Gigabytes of zeros in a few kilobytes: refused once the limit is
    // passed, long before they are all inflated.
    const std::string zeros(size_t{16} << 20, '\0');
    const std::string bomb = ArchiveOf(I32(12) + zeros, 9);
    EXPECT_LT(bomb.size(), size_t{32} << 10);
    const std::string error = ReadError(bomb, [&](OmbrelianArchive& a) {
        a.SetLimits({size_t{1} << 20, 100, 8});
        std::vector<unsigned char> v;
        a.ReadBytes(v, zeros.size());
    });
    EXPECT_EQ(error.substr(0, 8), "OBQ0018:") << error;

    // A writer keeps to the string limit of its readers.
    std::stringstream sink(std::ios::out | std::ios::in | std::ios::binary);
    OmbrelianArchive out(sink, OmbrelianArchive::Save);
    out.SetLimits(small);
    EXPECT_NO_THROW(out.WriteString(std::string(100, 'x')));
    EXPECT_THROW(out.WriteString(std::string(101, 'x')), OmbrelianArchive::Exception);
}

namespace {
// A stream buffer that takes a fixed number of bytes and then fails.
class FullDisk : public std::streambuf {
public:
    explicit FullDisk(size_t room) : m_room(room) {}

protected:
    int_type overflow(int_type c) override {
        if (m_room == 0)
            return traits_type::eof();
        --m_room;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        std::streamsize taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(m_room));
        m_room -= static_cast<size_t>(taken);
        return taken;
    }

private:
    size_t m_room;
};
}  // namespace

TEST_F(Archive, FinishReportsAWriteThatFailed) {
    FullDisk disk(100);
    std::ostream stream(&disk);
    OmbrelianArchive archive(stream, OmbrelianArchive::Save);
    std::string noise(50000, '\0');
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = static_cast<char>(k * 2654435761u >> 13);
    archive.WriteString(noise);
    try {
        archive.Finish();
        ADD_FAILURE() << "a failed write was reported as success";
    } catch (const OmbrelianArchive::Exception& e) {
        EXPECT_STREQ(e.what(), "OBQ0005: Archive could not be written");
    }
    EXPECT_THROW(archive.WriteInt32(int32_t{1}), OmbrelianArchive::Exception);

    // A destructor that finishes a failed write stays quiet.
    FullDisk tiny(10);
    std::ostream small(&tiny);
    EXPECT_NO_THROW({ OmbrelianArchive quiet(small, OmbrelianArchive::Save); });
}

TEST(ClassRegistry, CreatesByExactNameNewestEntryFirst) {
    PersistantObject* node = ClassRegistry::Create("TestNode");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetClassName(), "TestNode");
    delete node;
    EXPECT_EQ(ClassRegistry::Create("testnode"), nullptr);
    EXPECT_EQ(ClassRegistry::Create("TestNode "), nullptr);
    EXPECT_EQ(ClassRegistry::Create(""), nullptr);
    EXPECT_NE(ClassRegistry::Find("TestNode"), nullptr);
    EXPECT_EQ(ClassRegistry::Find("testnode"), nullptr);
    EXPECT_EQ(ClassRegistry::Find(nullptr), nullptr);

    // A second registration under the same name wins.
    EXPECT_EQ(ClassRegistry::Register("TestOtherTwice", [] { return static_cast<PersistantObject*>(new TestNode); }),
              0);
    EXPECT_EQ(ClassRegistry::Register("TestOtherTwice", [] { return static_cast<PersistantObject*>(new TestOther); }),
              0);
    PersistantObject* twice = ClassRegistry::Create("TestOtherTwice");
    EXPECT_STREQ(twice->GetClassName(), "TestOther");
    delete twice;
    PersistantObject* found = ClassRegistry::Find("TestOtherTwice")();
    EXPECT_STREQ(found->GetClassName(), "TestOther");
    delete found;
}

TEST(PersistantObject, BaseAnswersItsNameAndTouchesNoArchive) {
    PersistantObject base;
    EXPECT_STREQ(base.GetClassName(), "PersistantObject");
    EXPECT_FALSE(base.IsAgent());
    const std::string bytes =
        archive_bytes::Saved([&](OmbrelianArchive& archive) { EXPECT_TRUE(base.Write(archive)); });
    EXPECT_EQ(BodyOf(bytes), I32(12));
    EXPECT_TRUE(archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) { return base.Read(archive); }));
}
