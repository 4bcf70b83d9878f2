// The archive, digest, identifier and fault subcommands of ombtool, run as
// the separate program they are.
#include <gtest/gtest.h>

#include <sstream>

#include "common/OmbrelianArchive.h"
#include "support/OmbtoolRun.h"
#include "support/TempDir.h"

namespace {

using ToolRun = ombtool_run::Result;

// Each test runs ombtool as a child process and judges it by exit status and text alone. Error
// text arrives in the same string as output, so the checks on messages read out as well.
class OmbtoolArchive : public ::testing::Test {
protected:
    // Standard error and output together, as a user sees them.
    ToolRun Ombtool(const std::string& arguments) {
        return ombtool_run::Run(arguments, ombtool_run::Options().MergingErrors());
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        m_dir.Write(name, bytes);
        // Returning the full path lets a test write the file and name it in one command line.
        return m_dir / name;
    }

    TempDir m_dir;
};

}  // namespace

TEST_F(OmbtoolArchive, DumpPrintsTheInflatedStreamOrTheArchiveError) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        // The inner scope ends the archive's life before the stream is read, so anything it still
        // writes on destruction is in the bytes.
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        archive.WriteString("ab");
        archive.WriteByte('\xff');
    }
    const std::string good = stream.str();
    ToolRun run = Ombtool("archive dump " + WriteFile("good", good));
    EXPECT_EQ(run.status, 0);
    // The tail is the string length 2 as a little-endian int, the letters 61 62, then the byte ff.
    EXPECT_EQ(run.out, "0c000000020000006162ff\n");

    const std::string cut = WriteFile("cut", good.substr(0, good.size() - 5));
    run = Ombtool("archive dump " + cut);
    EXPECT_EQ(run.status, 1);
    // The 10 is the length of ": OBQ0004:", so the line must open with the path and that code.
    EXPECT_EQ(run.out.substr(0, cut.size() + 10), cut + ": OBQ0004:") << run.out;

    run = Ombtool("archive dump " + WriteFile("text", "hello"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("text is not an archive file"), std::string::npos) << run.out;

    EXPECT_EQ(Ombtool("archive list x").status, 2);
}

TEST_F(OmbtoolArchive, DigestAndIdentifier) {
    ToolRun run = Ombtool("md5 abc");
    EXPECT_EQ(run.status, 0);
    // The digest is that of the three letters themselves, so the argument is hashed as text and
    // not opened as a file.
    EXPECT_EQ(run.out, "900150983cd24fb0d6963f7d28e17f72\n");
    const ToolRun first = Ombtool("uid"), second = Ombtool("uid");
    EXPECT_EQ(first.out.size(), 24u);
    EXPECT_NE(first.out, second.out);
}

TEST_F(OmbtoolArchive, FaultPrintsTheTranslatedException) {
    const ToolRun run = Ombtool("fault null-read");
    EXPECT_EQ(run.status, 1);
    // The prefix stops after "0x" because the address that follows can differ between builds and
    // runs.
    EXPECT_EQ(run.out.substr(0, 50), "CSE0001: Caught C-style structured exception at 0x");
    EXPECT_NE(run.out.find("EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Attempt was to read from address 0x00000000"), std::string::npos) << run.out;
    const ToolRun divide = Ombtool("fault divide");
    EXPECT_EQ(divide.status, 1);
    EXPECT_NE(divide.out.find("EXCEPTION_INT_DIVIDE_BY_ZERO"), std::string::npos) << divide.out;
    EXPECT_EQ(Ombtool("fault sideways").status, 2);
}
