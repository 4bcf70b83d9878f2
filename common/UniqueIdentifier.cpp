/*
 * Hashes the clock, the two given texts, the user and version line, the engine's state, random
 * bytes, a UUID and the performance counter into one MD5 digest, then writes the digest as a text
 * of 23 characters. Both generating functions share Digest and AppendFormatted and differ only in
 * where the text goes. The engine's state comes through a provider, which has to be installed
 * beforehand to have any effect.
 */
#include "common/UniqueIdentifier.h"

#include "common/MD5.h"
#include "common/Random.h"
#include "common/Version.h"
#include "platform/RandomBytes.h"
#include "platform/Time.h"

namespace {

// A static inside the function is set up at the first call, so a provider can be installed even
// while other globals are still being initialised.
UniqueIdentifierStateProvider& StateProvider() {
    static UniqueIdentifierStateProvider provider = nullptr;
    return provider;
}

// Numbers go in as their bytes in memory order.
template <class T>
void Feed(MD5Context& context, const T& value) {
    MD5Update(context, &value, static_cast<int>(sizeof value));
}

void FeedText(MD5Context& context, const std::string& text) {
    // The length is passed as an int, so a text beyond 0x7FFFFFFF bytes is cut there instead of
    // overflowing the cast.
    MD5Update(context, text.data(), static_cast<int>(text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : text.size()));
}

}  // namespace

void SetUniqueIdentifierStateProvider(UniqueIdentifierStateProvider provider) { StateProvider() = provider; }

namespace {

constexpr std::size_t kGroups = 4;
constexpr std::size_t kGroupSize = 5;
constexpr std::size_t kIdentifierSize = kGroups * kGroupSize + kGroups - 1;
constexpr char kAlphabet[] = "abcdefghjklmnpqrstuvwxyz23456789";

void AppendFormatted(std::string& text, const unsigned char digest[16]) {
    for (int w = 0; w < 4; ++w) {
        uint32_t word = uint32_t(digest[4 * w]) | uint32_t(digest[4 * w + 1]) << 8 | uint32_t(digest[4 * w + 2]) << 16 |
                        uint32_t(digest[4 * w + 3]) << 24;
        if (w > 0)
            text.push_back('-');
        // Each character takes the word modulo 31, then five bits are dropped: a word of 100 gives
        // index 7, 'h', then 100 >> 5 = 3, 'd', then 0 three times, so "hdaaa".
        for (int k = 0; k < 5; ++k) {
            text.push_back(kAlphabet[word % 31]);
            word >>= 5;
        }
    }
}

void Digest(const std::string& text1, const std::string& text2, unsigned char digest[16]);

}  // namespace

std::string FormatUniqueIdentifier(const unsigned char digest[16]) {
    std::string text;
    text.reserve(kIdentifierSize);
    AppendFormatted(text, digest);
    return text;
}

std::string GenerateUniqueIdentifier(const std::string& text1, const std::string& text2) {
    unsigned char digest[16];
    Digest(text1, text2, digest);
    return FormatUniqueIdentifier(digest);
}

void AppendUniqueIdentifier(std::string& out, const std::string& text1, const std::string& text2) {
    unsigned char digest[16];
    // The digest is finished before out changes, so out may itself be one of the two texts.
    Digest(text1, text2, digest);
    out.reserve(out.size() + kIdentifierSize);
    AppendFormatted(out, digest);
}

namespace {

void Digest(const std::string& text1, const std::string& text2, unsigned char digest[16]) {
    MD5Context context;
    MD5Init(context);

    Feed(context, platform::timeGetTime());
    FeedText(context, text1);
    FeedText(context, text2);
    // The time, user and version line, fed in its two parts.
    char time[64];
    MD5Update(context, time, static_cast<int>(FormatTimeOfLine(time, sizeof time)));
    FeedText(context, UserAndVersionOfLine());

    UniqueIdentifierState state;
    // Without a provider the state keeps its zeros, and the same number of bytes goes in.
    if (UniqueIdentifierStateProvider provider = StateProvider())
        state = provider();
    Feed(context, state.agentCount);
    Feed(context, state.applicationTicks);
    Feed(context, state.worldTicks);
    Feed(context, state.mouseX);
    Feed(context, state.mouseY);
    Feed(context, state.mouseVelocityX);
    Feed(context, state.mouseVelocityY);
    Feed(context, state.tickRateFactor);

    // 200 to 300 bytes of the shared generator; the bound is drawn afresh at
    // every step.
    for (int i = 0;; ++i) {
        const int bound = 200 + static_cast<int>(RandomDraw(101));
        if (i >= bound)
            break;
        const unsigned char byte = static_cast<unsigned char>(RandomStep() >> 24);
        Feed(context, byte);
    }

    unsigned char uuid[16];
    platform::UuidCreate(uuid);
    MD5Update(context, uuid, 16);
    Feed(context, static_cast<int64_t>(platform::QueryPerformanceCounter()));

    MD5Final(context, digest);
}

}  // namespace

bool IsUniqueIdentifierForm(std::string_view text) {
    if (text.size() != kIdentifierSize)
        return false;
    const std::string_view alphabet(kAlphabet);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The size check has fixed 4 * 5 + 3 = 23 characters, so the dashes stand at indexes 5, 11
        // and 17.
        const bool dash = (i + 1) % (kGroupSize + 1) == 0;
        if (dash ? text[i] != '-' : alphabet.find(text[i]) == std::string_view::npos)
            return false;
    }
    return true;
}
