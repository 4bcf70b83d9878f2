// How a creature puts its words together: what it is doing, what it needs
// and what it thinks of another agent, each by a pattern of one letter per
// word in the word order of the user's language.
#include <algorithm>

#include "agents/Agent.h"
#include "agentvalues/AgentHandle.h"
#include "agents/PointerAgent.h"
#include "common/Catalogue.h"
#include "common/Random.h"
#include "creature/LinguisticFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/brain/ActionScriptMappings.h"

namespace {

// Made once: the catalogue looks tags up by string, and a hearer
// translates every sentence it understands.
const std::string kBaseSyntax = "Base Syntax";
const std::string kLocalisedSyntax = "Localised Syntax";

// The specials that composition says.
constexpr int kNothingNeeded = 4;
constexpr int kLike = 5;
constexpr int kDislike = 6;
constexpr int kLikeStrongly = 7;
constexpr int kDislikeStrongly = 8;
constexpr int kFeelingChemicals = 11;

// Chemicals 82-89 above this make the creature speak of them first.
constexpr int kFirstFeelingChemical = 82;
constexpr int kLastFeelingChemical = 89;
constexpr float kFeelingThreshold = 0.2f;
constexpr float kFeelingScale = 1.25f;
// Drives from this level are needs; below it they are satisfied.
constexpr float kNeedThreshold = 0.25f;
constexpr float kNeedScale = 1.3333334f;
constexpr float kSatisfiedScale = 4.0f;

// Opinions: states of the friend-or-foe neuron.
constexpr float kMildOpinion = 0.1f;
constexpr float kStrongOpinion = 0.7f;
// Rudedevav of this genus like only their own kind and never strongly.
constexpr int kShyGenus = 2;
// Drives a liking or disliking without conviction speaks of instead.
constexpr int kLikingDrives[2] = {10, 12};
constexpr int kDislikingDrives[2] = {8, 13};

// Whether the catalogue has both syntax tags, asked again only when the
// catalogue changes: most have neither, and every sentence heard asks.
bool HasSyntaxTags() {
    static std::uint64_t revision = 0;
    static bool present = false;
    const Catalogue& catalogue = theCatalogue();
    if (revision != catalogue.GetRevision()) {
        present = catalogue.TagPresent(kBaseSyntax) && catalogue.TagPresent(kLocalisedSyntax);
        revision = catalogue.GetRevision();
    }
    return present;
}

// The pattern's entry in `to` at the position where `from` holds it.
std::string Translate(const std::string& pattern, const std::string& from, const std::string& to) {
    const Catalogue& catalogue = theCatalogue();
    if (!HasSyntaxTags())
        return pattern;
    const int count = catalogue.GetTagCount(from);
    for (int i = 0; i < count; ++i) {
        if (pattern == catalogue.Get(from, i))
            return catalogue.GetTagCount(to) > i ? std::string(catalogue.Get(to, i)) : pattern;
    }
    return pattern;
}

}  // namespace

std::string LinguisticFaculty::ToLocalisedSyntax(const std::string& pattern) const {
    return Translate(pattern, kBaseSyntax, kLocalisedSyntax);
}

std::string LinguisticFaculty::ToBaseSyntax(const std::string& pattern) const {
    return Translate(pattern, kLocalisedSyntax, kBaseSyntax);
}

std::string LinguisticFaculty::ChooseQualifier(float intensity) const {
    const int n = static_cast<int>(static_cast<float>(GetEntryCount(kQualifier)) * intensity);
    if (n <= 0)
        return std::string();
    return GetSpokenWord(kQualifier, n - 1) + " ";
}

std::string_view LinguisticFaculty::DefaultName() {
    // Asked for every sentence heard: looked up again only when the
    // catalogue changes.
    static std::uint64_t revision = 0;
    static std::string_view name;
    const Catalogue& catalogue = theCatalogue();
    if (revision != catalogue.GetRevision()) {
        name = catalogue.Get(kPersonalsTag, 0);
        revision = catalogue.GetRevision();
    }
    return name;
}

bool LinguisticFaculty::IsNamed() const {
    const LearntWord* name = Entry(kPersonal, 0);
    return name && name->word != DefaultName();
}

std::string LinguisticFaculty::NameWord() {
    const LearntWord* name = Entry(kPersonal, 0);
    if (!name)
        return std::string();
    // Saying its given name is how a creature learns to say it.
    if (name->word != DefaultName()) {
        LearntWord* practised = MutableEntry(kPersonal, 0);
        practised->Reinforce(std::string(practised->word));
    }
    return name->spoken + " ";
}

void LinguisticFaculty::QueueSentence(std::string sentence, int countdown, int verb, int noun) {
    // A pattern that gave no word at all says nothing.
    if (sentence.empty())
        return;
    sentence.pop_back();
    QueueSpeech(sentence, true, countdown, verb, noun);
}

void LinguisticFaculty::DescribeAction(int) {
    const int action = CreatureDecision();
    if (action < 0 || action >= GetEntryCount(kVerb))
        return;
    int noun = -1;
    std::string sentence;
    for (const char letter : ToLocalisedSyntax("pvn")) {
        if (letter == 'p') {
            if (RandomInt(0, 2) == 0)
                sentence += NameWord();
        } else if (letter == 'v') {
            sentence += GetSpokenWord(kVerb, action) + " ";
        } else if (letter == 'n' && ActionScriptNeedsIt(action)) {
            noun = CreatureAttention();
            if (Entry(kNoun, noun))
                sentence += GetSpokenWord(kNoun, noun) + " ";
        }
    }
    QueueSentence(std::move(sentence), 4, action, noun);
}

void LinguisticFaculty::ExpressNeed(int drive, int countdown) {
    float strongest = kFeelingThreshold;
    for (int chemical = kFirstFeelingChemical; chemical <= kLastFeelingChemical; ++chemical)
        strongest = std::max(strongest, CreatureChemical(chemical));
    std::string qualifier;
    std::string need;
    if (strongest > kFeelingThreshold) {
        qualifier = ChooseQualifier((strongest - kFeelingThreshold) * kFeelingScale);
        need = GetSpokenWord(kSpecial, kFeelingChemicals);
    } else {
        float level = 0.0f;
        int which = drive;
        if (drive == -1) {
            which = 0;
            level = CreatureDriveLevel(0);
            for (int d = 1; d < kDriveCount; ++d) {
                if (CreatureDriveLevel(d) > level) {
                    which = d;
                    level = CreatureDriveLevel(d);
                }
            }
        } else {
            level = CreatureDriveLevel(drive);
        }
        if (level >= kNeedThreshold) {
            qualifier = ChooseQualifier((level - kNeedThreshold) * kNeedScale);
            need = GetSpokenWord(kDrive, which);
        } else if (drive == -1) {
            need = GetSpokenWord(kSpecial, kNothingNeeded);
        } else {
            qualifier = ChooseQualifier((kNeedThreshold - level) * kSatisfiedScale);
            need = GetSpokenWord(kNiceDrive, which);
        }
    }
    std::string sentence;
    for (const char letter : ToLocalisedSyntax("pqd")) {
        if (letter == 'p')
            sentence += NameWord();
        else if (letter == 'q')
            sentence += qualifier;
        else if (letter == 'd')
            sentence += need + " ";
    }
    QueueSentence(std::move(sentence), countdown, -1, -1);
}

int LinguisticFaculty::CategoryOf(const AgentHandle& agent) const {
    AgentHandle other = agent;
    return other.IsValid() ? SensoryFaculty::GetCategoryOfClassifier(other.GetAgent().classifier) : -1;
}

std::string LinguisticFaculty::WordForAgent(AgentHandle& about) const {
    if (about.IsCreature()) {
        if (const LinguisticFaculty* other = FacultyOf(about)) {
            const std::string name = other->GetWord(kPersonal, 0);
            const std::string spoken = other->GetSpokenWord(kPersonal, 0);
            if (!spoken.empty() && name != DefaultName() && name != GetWord(kPersonal, 0))
                return spoken + " ";
        }
        const int category = CategoryOf(about);
        return Entry(kNoun, category) ? GetSpokenWord(kNoun, category) + " " : std::string();
    }
    if (about.IsPointerAgent()) {
        const int category = CategoryOf(about);
        return Entry(kNoun, category) ? GetSpokenWord(kNoun, category) + " " : std::string();
    }
    return std::string();
}

void LinguisticFaculty::ExpressOpinion(AgentHandle about, int countdown) {
    if (about.IsInvalid())
        return;
    const Opinion opinion = CreatureOpinionOf(about);
    const bool shy = CreatureGenus() == kShyGenus;
    const bool aboutOwnKind = about.IsCreature() && static_cast<int>(about.GetAgent().classifier.Genus()) == kShyGenus;
    int word = -1;
    if (opinion.like > kMildOpinion && (!shy || aboutOwnKind)) {
        if (opinion.second < kMildOpinion) {
            const int d = CreatureDriveLevel(kLikingDrives[0]) >= CreatureDriveLevel(kLikingDrives[1])
                              ? kLikingDrives[0]
                              : kLikingDrives[1];
            ExpressNeed(d, countdown);
            return;
        }
        word = opinion.like > kStrongOpinion && !shy ? kLikeStrongly : kLike;
    } else if (opinion.like < -kMildOpinion) {
        if (opinion.second > -kMildOpinion) {
            const int d = CreatureDriveLevel(kDislikingDrives[0]) >= CreatureDriveLevel(kDislikingDrives[1])
                              ? kDislikingDrives[0]
                              : kDislikingDrives[1];
            ExpressNeed(d, countdown);
            return;
        }
        word = opinion.like < -kStrongOpinion ? kDislikeStrongly : kDislike;
    } else {
        return;
    }
    std::string sentence;
    for (const char letter : ToLocalisedSyntax("poc")) {
        if (letter == 'p')
            sentence += NameWord();
        else if (letter == 'o')
            sentence += GetSpokenWord(kSpecial, word) + " ";
        else if (letter == 'c')
            sentence += WordForAgent(about);
    }
    QueueSentence(std::move(sentence), countdown, -1, -1);
}
