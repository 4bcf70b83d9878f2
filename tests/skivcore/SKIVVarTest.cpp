// Script values: kinds and the stale rule, copies, text and archive forms.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "agentvalues/AgentHandle.h"
#include "common/OmbrelianArchive.h"
#include "skiv/SKIVVar.h"
#include "support/ArchiveBytes.h"

namespace {

// Returns the address of the string the variable holds, so a test can tell whether storage was
// reused or shared, which comparing text cannot show. The pointer stays null if Get writes nothing
// to it.
std::string* HeldString(const SKIVVar& variable) {
    std::string* text = nullptr;
    variable.Get(SKIVVar::typeString, &text);
    return text;
}

TEST(SKIVVar, SetChangesKindAndReleasesWhatItHeld) {
    SKIVVar variable;
    EXPECT_EQ(variable.GetType(), SKIVVar::typeInteger);
    EXPECT_EQ(variable.GetInteger(), 0);
    EXPECT_FALSE(variable.IsStale());

    variable.SetString("first");
    // The address is kept from before the second SetString, because equal text alone would not
    // show whether the string was assigned into or replaced.
    std::string* held = HeldString(variable);
    variable.SetString("second");
    EXPECT_EQ(HeldString(variable), held) << "a string is assigned into the string already held";
    EXPECT_EQ(variable.GetString(), "second");

    // The integer takes the string's place, so the SetString after it finds no held string to
    // assign into and has to make one.
    variable.SetInteger(5);
    EXPECT_EQ(variable.GetType(), SKIVVar::typeInteger);
    variable.SetString("again");
    EXPECT_EQ(variable.GetString(), "again");

    // Type 3 on a string yields an agent variable with a null handle.
    variable.Set(SKIVVar::typeAgent, nullptr);
    EXPECT_EQ(variable.GetType(), SKIVVar::typeAgent);
    EXPECT_TRUE(variable.GetAgent().IsNull());

    // An unknown type changes nothing; Set never touches the stale flag.
    variable.SetStale(true);
    int value = 7;
    variable.Set(9, &value);
    EXPECT_EQ(variable.GetType(), SKIVVar::typeAgent);
    // A known type goes through the path that stores a value, and the flag set before both calls
    // must outlast that as well.
    variable.Set(SKIVVar::typeInteger, &value);
    EXPECT_TRUE(variable.IsStale());
}

// All a variable asks of an agent is in HandledAgent: the core is tested
// without the agents.
class CountedAgent : public HandledAgent {};

TEST(SKIVVar, AgentsAreHeldOnlyWhileTheVariableHoldsThem) {
    CountedAgent* agent = new CountedAgent;
    AgentHandle handle(agent);
    // The one reference is the handle's own, so each count below is one plus the number of
    // variables that hold the agent.
    EXPECT_EQ(agent->referenceCount, 1);
    {
        SKIVVar variable;
        variable.SetAgent(handle);
        EXPECT_EQ(agent->referenceCount, 2);
        SKIVVar copy(variable);
        EXPECT_EQ(agent->referenceCount, 3);
        // Overwriting the copy gives back only the copy's reference, 3 to 2. The variable it was
        // copied from still holds the agent.
        copy.SetInteger(1);
        EXPECT_EQ(agent->referenceCount, 2);
        // A stale agent variable read as an agent is integer 0, not stale.
        variable.SetStale(true);
        // This read changes the variable: it drops the reference and resets kind and flag. It must
        // therefore come before the three checks that follow.
        EXPECT_TRUE(variable.GetAgent().IsNull());
        EXPECT_EQ(variable.GetType(), SKIVVar::typeInteger);
        EXPECT_FALSE(variable.IsStale());
        EXPECT_EQ(agent->referenceCount, 1);
    }
    // A garbaged agent reads as no agent from a variable.
    SKIVVar variable;
    variable.SetAgent(handle);
    // The handle and the variable both still refer to the agent, and the variable is not stale.
    // The flag on the agent alone makes the read come back null.
    agent->garbaged = true;
    EXPECT_TRUE(variable.GetAgent().IsNull());
}

TEST(SKIVVar, CopiesCarryTheStaleFlagAndOwnTheirStrings) {
    SKIVVar original;
    original.SetString("text");
    original.SetStale(true);
    SKIVVar copy(original);
    EXPECT_TRUE(copy.IsStale());
    EXPECT_EQ(copy.GetString(), "text");
    // Equal text at different addresses shows that the copy owns its string. With a shared one, a
    // change or release through one variable would reach the other.
    EXPECT_NE(HeldString(copy), HeldString(original));

    SKIVVar assigned;
    assigned = original;
    EXPECT_TRUE(assigned.IsStale());
    EXPECT_EQ(assigned.GetString(), "text");
    // An assignment that released the held string before copying from its source would lose the
    // text here, since both sides are the same variable.
    assigned = assigned;
    EXPECT_EQ(assigned.GetString(), "text");
}

TEST(SKIVVar, TextForm) {
    struct Case {
        int type;
        std::string written;
    };
    SKIVVar integer;
    integer.SetInteger(5);
    SKIVVar floating;
    floating.SetFloat(2.5f);
    SKIVVar text;
    text.SetString("word");
    SKIVVar agent;
    agent.Set(SKIVVar::typeAgent, nullptr);
    // The written form is the digit of the kind with the value straight after it: 05 is kind 0 and
    // value 5, 12.5 is kind 1 and value 2.5. An agent writes its kind and nothing more.
    const std::pair<const SKIVVar*, std::string> cases[] = {
        {&integer, "05"}, {&floating, "12.5"}, {&text, "2word"}, {&agent, "3"}};
    for (const auto& [variable, expected] : cases) {
        std::ostringstream out;
        variable->WriteText(out);
        EXPECT_EQ(out.str(), expected);
    }

    SKIVVar read;
    std::istringstream in("0 42 1 1.5 2 two words 3 99");
    read.ReadText(in);
    EXPECT_EQ(read.GetInteger(), 42);
    read.ReadText(in);
    EXPECT_FLOAT_EQ(read.GetFloat(), 1.5f);
    read.ReadText(in);
    EXPECT_EQ(read.GetString(), "two");
    // Reading a string stops at the blank, so "words" is still in the stream. It is taken out by
    // hand, or the next ReadText would meet it where a kind should stand.
    std::string rest;
    in >> rest;
    read.ReadText(in);
    EXPECT_EQ(read.GetString(), "two") << "type 3 leaves the variable as it was";
}

TEST(SKIVVar, ArchiveRoundTripKeepsBitsStringsAndStaleFlags) {
    SKIVVar variables[5];
    variables[0].SetInteger(-123456);
    // A NaN is unequal even to itself, so this value is made from its bits and compared as bits
    // after reading.
    variables[1].SetFloat(std::bit_cast<float>(std::uint32_t{0x7fc01234}));  // a NaN with payload
    // The length is passed because a string built from the bare literal would end at the zero
    // byte. The 9 is 4 + 1 + 4.
    variables[2].SetString(std::string("with\0zero", 9));
    variables[2].SetStale(true);
    variables[3].Set(SKIVVar::typeAgent, nullptr);
    variables[4].SetFloat(-0.0f);

    const std::string bytes = archive_bytes::Saved([&](OmbrelianArchive& archive) {
        for (const SKIVVar& variable : variables)
            variable.Write(archive);
    });
    SKIVVar read[5];
    // The slot that will receive the agent starts out as a string, so Read has to replace a kind
    // already held, not just fill a fresh variable.
    read[3].SetString("replaced");
    archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
        for (SKIVVar& variable : read)
            EXPECT_TRUE(variable.Read(archive));
        return true;
    });
    EXPECT_EQ(read[0].GetInteger(), -123456);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read[1].GetFloat()), 0x7fc01234u);
    EXPECT_EQ(read[2].GetString(), std::string("with\0zero", 9));
    EXPECT_TRUE(read[2].IsStale());
    EXPECT_EQ(read[3].GetType(), SKIVVar::typeAgent);
    EXPECT_TRUE(read[3].GetAgent().IsNull());
    // Negative zero compares equal to zero, so only the sign bit shows that it came through.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read[4].GetFloat()), 0x80000000u);
}

}  // namespace
