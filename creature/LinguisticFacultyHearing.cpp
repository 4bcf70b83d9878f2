// What a creature does with a sentence it hears: learning commands, then
// what the sentence teaches, then obeying or judging the user's commands,
// answering questions, waking when called and repeating nouns; finally the
// recognised noun and verb reach the brain, by how well they are known.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/PointerAgent.h"
#include "common/AsciiCase.h"
#include "common/Catalogue.h"
#include "common/Random.h"
#include "creature/LinguisticFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"

namespace {

// Stimuli raised by speech.
constexpr int kGobbledygook = 9;
constexpr int kPointerWord = 10;
constexpr int kCreatureWord = 11;
constexpr int kPointerYes = 40;
constexpr int kPointerNo = 42;

// Specials with a role in what is heard.
constexpr int kAttentionSpecial = 2;
constexpr int kActionQuestion = 3;
constexpr int kWeakDegree = 9;
constexpr int kStrongDegree = 10;

constexpr int kAsleep = 2;
constexpr int kDreaming = 3;
constexpr int kHearingShyGenus = 2;

constexpr float kBaseStrength = 0.7f;
constexpr float kWeakCommand = 0.3f;
constexpr float kStrongCommand = 1.1f;
constexpr float kPlainCommand = 0.9f;
constexpr float kHearingMildOpinion = 0.1f;
// Decisions recalled for a drive: not worth an answer, barely, surely.
constexpr float kNoDecision = 0.001f;
constexpr float kUnsureDecision = 0.05f;
constexpr float kSureDecision = 0.8f;
// Answers and opinions for other rudedevav wait longer than for the user.
constexpr int kCreatureCountdown = 9;
constexpr int kPointerCountdown = 4;

// Patterns are a few letters: compared in place, without a library call
// for each pattern of the same length.
bool OneOf(const std::string& pattern, std::initializer_list<std::string_view> patterns) {
    for (const std::string_view candidate : patterns) {
        if (candidate.size() != pattern.size())
            continue;
        size_t i = 0;
        while (i < candidate.size() && candidate[i] == pattern[i])
            ++i;
        if (i == candidate.size())
            return true;
    }
    return false;
}

// Whether a catalogue list of action scripts holds the verb; the first
// equal entry decides.
bool ListsAction(const char* tag, int verb) {
    const Catalogue& catalogue = theCatalogue();
    const int count = catalogue.GetTagCount(tag);
    for (int i = 0; i < count; ++i)
        if (std::strtol(catalogue.Get(tag, i), nullptr, 10) == verb)
            return true;
    return false;
}

}  // namespace

void LinguisticFaculty::Hear(AgentHandle speaker, const std::string& said, int verb, int noun) {
    if (speaker.IsInvalid() || said.empty() || speaker == m_creature)
        return;
    const size_t first = said.find_first_not_of(' ');
    if (first == std::string::npos)
        return;
    // Lower case and trimmed, with one blank after the last word, in one
    // buffer that keeps its room and that every hearer of a sentence finds
    // warm: nothing that could hear again runs while the text is read
    // (speech is queued, and a stimulus heard on the way has no text).
    const size_t length = said.find_last_not_of(' ') - first + 1;
    static std::string heard;
    std::string& text = heard;
    text.assign(said, first, length);
    // The program keeps the "C" character classes, where only A-Z fold.
    LowerAsciiInPlace(text);
    text += ' ';

    if (HandleLearningCommand(text))
        return;
    std::string pattern;
    int slots[8];
    const bool recognised = ParseSentence(speaker, text, pattern, slots, verb, noun);
    const bool fromPointer = speaker.IsPointerAgent();
    const bool fromCreature = speaker.IsCreature();

    if (!recognised) {
        // An object that speaks teaches its name, and so does a creature
        // that says the name of its own kind; the user's words teach nothing.
        const std::string word = text.substr(0, text.size() - 1);
        const int category = CategoryOf(speaker);
        if ((!fromCreature && !fromPointer) || (fromCreature && word == SensoryFaculty::GetCategoryName(category))) {
            if (LearntWord* entry = MutableEntry(kNoun, category)) {
                entry->Reinforce(word);
                QueueSpeech(entry->spoken, false, 4, -1, -1);
            }
        }
        StimulateFrom(speaker, kGobbledygook);
        return;
    }

    AgentHandle pointer = thePointer();
    const int pointerCategory = pointer.IsPointerAgent() ? CategoryOf(pointer) : -1;
    AgentManager& manager = theAgentManager();
    int nounInput = -1, verbInput = -1;
    float nounStrength = kBaseStrength, verbStrength = kBaseStrength;
    const std::string p = ToBaseSyntax(pattern);
    // A creature's question or opinion is left unanswered now and then.
    const auto ignored = [&](int chances) {
        if (!fromCreature)
            return false;
        const int r = RandomInt(0, chances - 1);
        return r == 0 || r == chances - 1;
    };

    if (p == "p") {
        if (fromPointer)
            nounInput = pointerCategory;
        else if (fromCreature)
            nounInput = AttendToCreature(speaker);
        const int state = CreatureLifeState();
        if (state == kAsleep || state == kDreaming)
            WakeUp();
    } else if (p == "n") {
        nounInput = slots[kNoun];
        const LearntWord* said = Entry(kNoun, slots[kNoun]);
        const bool alreadySaysIt = said && said->spoken == said->word;
        if (said && !(fromCreature && alreadySaysIt && slots[kNoun] != CreatureAttention()))
            QueueSpeech(said->spoken, false, 4, -1, -1);
    } else if (p == "c") {
        slots[kNoun] = nounInput = AttendToCreatureByIndex(slots[kOtherCreature]);
    } else if (fromPointer && OneOf(p, {"pg", "gp", "g"})) {
        StimulateFrom(speaker, kPointerYes);
    } else if (fromPointer && OneOf(p, {"pb", "bp", "b"})) {
        StimulateFrom(speaker, kPointerNo);
    } else if (fromPointer && OneOf(p, {"pv", "vnp", "1vnp", "2vnp", "pvn", "pvc", "1vcp", "2vcp", "vn", "vc", "v",
                                        "1vc", "2vc", "1vn", "2vn"})) {
        // A command: it reaches the brain below; the creature may first say
        // what it thinks of doing it.
        AgentHandle it;
        if (p.find('c') != std::string::npos) {
            slots[kNoun] = nounInput = AttendToCreatureByIndex(slots[kOtherCreature]);
            if (slots[kOtherCreature] >= 0)
                it = manager.GetCreatureByIndex(static_cast<unsigned>(slots[kOtherCreature]));
        } else if (slots[kNoun] != -1 && slots[kNoun] == pointerCategory) {
            it = pointer;
            nounInput = slots[kNoun];
        } else if (slots[kNoun] != -1) {
            nounInput = slots[kNoun];
        } else if (slots[kSpecial] != kAttentionSpecial) {
            nounInput = CreatureAttention();
        }
        const bool live = it.IsValid();
        if (live && CreatureGenus() != kHearingShyGenus && ListsAction("Bad Action Script", slots[kVerb]) &&
            CreatureOpinionOf(it).like > kHearingMildOpinion)
            ExpressOpinion(it, 4);
        const float like = live ? CreatureOpinionOf(it).like : 0.0f;
        if (ListsAction("Good Action Script", slots[kVerb]) && like < -kHearingMildOpinion)
            ExpressOpinion(it, 4);
        verbInput = GetDecisionForActionScript(slots[kVerb]);
        const float degree = p.find('1') != std::string::npos   ? kWeakCommand
                             : p.find('2') != std::string::npos ? kStrongCommand
                                                                : kPlainCommand;
        nounStrength = verbStrength = degree;
    } else if (fromPointer && OneOf(p, {"pd", "dp", "ph", "hp", "d", "h"})) {
        ExpressNeed(slots[kDrive], 4);
    } else if (fromPointer && OneOf(p, {"pz", "zp", "z"})) {
        ExpressNeed(slots[kNiceDrive], 4);
    } else if (fromCreature && OneOf(p, {"cd", "d"})) {
        // What the hearer would do about that drive.
        const int r = RandomInt(0, 4);
        if (r == 0 || r == 4)
            return;
        const DriveDecision recalled = RecalledDecision(slots[kDrive]);
        if (recalled.attention == -1 || recalled.decision == -1 || recalled.value <= kNoDecision)
            return;
        const LinguisticFaculty* asker = FacultyOf(speaker);
        std::string answer;
        for (const char letter : ToLocalisedSyntax("1vnc")) {
            if (letter == '1' || letter == '2') {
                if (recalled.value < kUnsureDecision)
                    answer += GetSpokenWord(kSpecial, kWeakDegree) + " ";
                else if (recalled.value > kSureDecision)
                    answer += GetSpokenWord(kSpecial, kStrongDegree) + " ";
            } else if (letter == 'n') {
                answer += GetSpokenWord(kNoun, recalled.attention) + " ";
            } else if (letter == 'v') {
                answer += GetSpokenWord(kVerb, GetActionScriptForDecision(recalled.decision)) + " ";
            } else if (letter == 'c' && asker && asker->IsNamed()) {
                answer += asker->GetSpokenWord(kPersonal, 0) + " ";
            }
        }
        QueueSentence(std::move(answer), kCreatureCountdown, -1, -1);
    } else if ((fromCreature || fromPointer) && OneOf(p, {"poc", "coc", "cop", "oc", "op"})) {
        if (ignored(7))
            return;
        const int countdown = fromCreature ? kCreatureCountdown : kPointerCountdown;
        if (slots[kOtherCreature] == -1) {
            ExpressOpinion(speaker, countdown);
            nounInput = slots[kNoun];
        } else {
            ExpressOpinion(manager.GetCreatureByIndex(static_cast<unsigned>(slots[kOtherCreature])), countdown);
            slots[kNoun] = nounInput = AttendToCreatureByIndex(slots[kOtherCreature]);
        }
    } else if ((fromCreature || fromPointer) && slots[kNoun] != -1 && slots[kNoun] == pointerCategory &&
               OneOf(p, {"on", "nop", "noc", "con"})) {
        if (ignored(7))
            return;
        if (p == "noc" && slots[kOtherCreature] >= 0) {
            ExpressOpinion(manager.GetCreatureByIndex(static_cast<unsigned>(slots[kOtherCreature])), 4);
            slots[kNoun] = nounInput = AttendToCreatureByIndex(slots[kOtherCreature]);
        } else {
            ExpressOpinion(pointer, 4);
            nounInput = slots[kNoun];
        }
    }

    if (fromPointer) {
        if (slots[kSpecial] == kAttentionSpecial) {
            AgentHandle under = pointer.GetAgent().FindAgentUnderneath(0, 0);
            if (nounInput == -1)
                nounInput = under.IsValid() ? AttendToAgent(under) : pointerCategory;
            else if (under.IsValid() && CategoryOf(under) == nounInput && CategoryAgent(nounInput) != under)
                AttendToAgent(under);
        } else if (slots[kSpecial] == kActionQuestion) {
            DescribeAction(0);
        }
        StimulateFrom(speaker, kPointerWord);
    } else if (fromCreature) {
        StimulateFrom(speaker, kCreatureWord);
    }
    if (nounInput != -1)
        AddBrainInput("noun", nounInput, nounStrength * GetWordStrength(kNoun, nounInput));
    // The heard verb's entry: the vocabulary is indexed by action script.
    if (verbInput != -1)
        AddBrainInput("verb", verbInput, verbStrength * GetWordStrength(kVerb, slots[kVerb]));
}
