/*
 * Reads Effect blocks into a singly linked chain of stages and walks that chain to give each
 * stage's volume, pan and delay. The small helpers consume a token only when it matches, so
 * parsing stops with the first unexpected token still current. MusicEffect::Parse builds the chain
 * by handing the lexer to MusicEffectStage::Parse for each stage. In playback Begin must come
 * before NextStage. The cursor and the beat length sit in the effect itself, so one effect can
 * serve only one walk at a time.
 */
#include "sound/MusicEffect.h"

#include <string>

#include "common/RuntimeRandom.h"
#include "sound/MngLexer.h"

namespace {

// The scale from the random source's 0..32767 to 0..1, held as a float.
constexpr float kRandomScale = 1.0f / 32767.0f;

// Steps past a token of the expected type; false when the current one is another.
bool Expect(MngLexer& lexer, MngTokenType type) {
    if (lexer.GetTokenType() != type)
        return false;
    lexer.NextToken();
    return true;
}

// The type is tested as well as the text, and the comparison is exact, so "random" does not pass
// for "Random".
bool ExpectWord(MngLexer& lexer, const char* word) {
    if (lexer.GetTokenType() != MngTokenType::Word || lexer.GetTokenText() != word)
        return false;
    lexer.NextToken();
    return true;
}

// A literal number: its value, stepping past it.
bool ExpectNumber(MngLexer& lexer, float& value) {
    if (lexer.GetTokenType() != MngTokenType::Number)
        return false;
    value = lexer.GetTokenNumber();
    lexer.NextToken();
    return true;
}

// A Number n (base n, width 0) or "Random" "(" lo "," hi ")" (base lo,
// width hi - lo).
bool ParseRangedValue(MngLexer& lexer, float& base, float& width) {
    if (lexer.GetTokenType() == MngTokenType::Number) {
        base = lexer.GetTokenNumber();
        width = 0.0f;
        lexer.NextToken();
        return true;
    }
    // Read into locals first, so that base and width change only once the closing parenthesis has
    // been found.
    float low = 0.0f;
    float high = 0.0f;
    if (!ExpectWord(lexer, "Random") || !Expect(lexer, MngTokenType::OpenParen) || !ExpectNumber(lexer, low) ||
        !Expect(lexer, MngTokenType::Comma) || !ExpectNumber(lexer, high) || !Expect(lexer, MngTokenType::CloseParen))
        return false;
    base = low;
    // Random(2, 5) gives base 2 and width 3. Bounds in reverse order give a negative width, and
    // Draw then goes down from base.
    width = high - low;
    return true;
}

// base plus a fresh draw over width; nothing is drawn for a width of 0.
float Draw(float base, float width) {
    if (width == 0.0f)
        return base;
    // With base 2 and width 3, a draw of 0 gives 2 and a draw of 32767 gives about 5, so both ends
    // can occur.
    const float u = static_cast<float>(RuntimeRandom()) * kRandomScale;
    return base + u * width;
}

}  // namespace

// The move assignment takes the successor out of the old link before deleting that link, so each
// deleted stage has an empty m_next and its own destructor does not recurse.
MusicEffectStage::~MusicEffectStage() {
    // One link at a time, so that a long chain cannot exhaust the stack.
    while (m_next)
        m_next = std::move(m_next->m_next);
}

// Clauses may come in any order and repeat, the last one winning. Those left out keep the member
// defaults, so "Stage { }" plays at full volume, centred, and waits one beat.
int MusicEffectStage::Parse(MngLexer& lexer) {
    if (!ExpectWord(lexer, "Stage") || !Expect(lexer, MngTokenType::OpenBrace))
        return 1;
    while (!Expect(lexer, MngTokenType::CloseBrace)) {
        if (lexer.GetTokenType() != MngTokenType::Word)
            return 1;
        // Copied, because the lexer returns a reference to text that NextToken replaces, and the
        // clause name is needed again below.
        const std::string clause = lexer.GetTokenText();
        float* base = nullptr;
        float* width = nullptr;
        if (clause == "Pan") {
            base = &m_pan;
            width = &m_panRange;
        } else if (clause == "Volume") {
            base = &m_volume;
            width = &m_volumeRange;
        } else if (clause == "Delay" || clause == "TempoDelay") {
            // Both spellings fill the same field; m_delayInBeats, set once the value is read,
            // tells the unit.
            base = &m_delay;
            width = &m_delayRange;
        } else {
            return 1;
        }
        lexer.NextToken();
        float value = 0.0f;
        float range = 0.0f;
        if (!Expect(lexer, MngTokenType::OpenParen) || !ParseRangedValue(lexer, value, range) ||
            !Expect(lexer, MngTokenType::CloseParen))
            return 1;
        *base = value;
        *width = range;
        if (clause == "Delay")
            m_delayInBeats = false;
        else if (clause == "TempoDelay")
            m_delayInBeats = true;
    }
    return 0;
}

void MusicEffectStage::Evaluate(float beatLength, float& volume, float& pan, float& delay) const {
    volume = Draw(m_volume, m_volumeRange);
    pan = Draw(m_pan, m_panRange);
    delay = Draw(m_delay, m_delayRange);
    // Scaling follows the draw, so the random part counts in beats too: base 1, width 1 and a beat
    // of 0.5 s give 0.5 to 1 s.
    if (m_delayInBeats)
        delay *= beatLength;
}

void MusicEffectStage::Append(std::unique_ptr<MusicEffectStage> stage) {
    MusicEffectStage* last = this;
    while (last->m_next)
        last = last->m_next.get();
    last->m_next = std::move(stage);
}

MusicEffect::MusicEffect() = default;

MusicEffect::~MusicEffect() = default;

int MusicEffect::Parse(MngLexer& lexer) {
    if (!ExpectWord(lexer, "Effect") || !Expect(lexer, MngTokenType::OpenParen) ||
        lexer.GetTokenType() != MngTokenType::Word)
        return 1;
    SetName(lexer.GetTokenText());
    lexer.NextToken();
    if (!Expect(lexer, MngTokenType::CloseParen) || !Expect(lexer, MngTokenType::OpenBrace))
        return 1;
    MusicEffectStage* last = nullptr;
    // An empty block is accepted and leaves no stages. At the end of the text the stage's Parse
    // fails on its keyword, which ends the loop.
    while (lexer.GetTokenType() != MngTokenType::CloseBrace) {
        auto stage = std::make_unique<MusicEffectStage>();
        if (const int error = stage->Parse(lexer); error != 0)
            return error;
        // Taken before the move below empties stage; the object itself stays where it is.
        MusicEffectStage* added = stage.get();
        // Linking behind the last one keeps a long chain linear to build.
        if (last != nullptr)
            last->m_next = std::move(stage);
        else
            m_stages = std::move(stage);
        last = added;
    }
    lexer.NextToken();
    return 0;
}

bool MusicEffect::Begin(float beatLength) {
    m_currentStage = m_stages.get();
    m_beatLength = beatLength;
    return m_stages != nullptr;
}

// Past the last stage the three outputs are left untouched.
bool MusicEffect::NextStage(float& volume, float& pan, float& delay) {
    if (m_currentStage == nullptr)
        return false;
    m_currentStage->Evaluate(m_beatLength, volume, pan, delay);
    m_currentStage = m_currentStage->m_next.get();
    return true;
}
