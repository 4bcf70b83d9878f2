// Pose strings, the step from the current pose towards the target, gaits
// and reaching for the attention agent (IT).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "creature/body/Skeleton.h"

namespace {

constexpr float kMuscleStep = 1.0f / 256.0f;
constexpr char kRepeat = 'R';
constexpr int kPoseNumberDigits = 3;
constexpr int kAnimationEnd = 255;
// Where each chain's characters begin in a pose string, and its length.
constexpr int kChainStart[Skeleton::kChainCount] = {1, 3, 6, 9, 11, 13};
constexpr int kBodyCharacter = 2;
// The chains' parts in chain order, each with its character in a pose.
struct ChainPart {
    int part;
    int character;
};
constexpr int kChainPartCount = [] {
    int count = 0;
    for (int length : Skeleton::kChainLength)
        count += length;
    return count;
}();
constexpr std::array<ChainPart, kChainPartCount> kChainParts = [] {
    std::array<ChainPart, kChainPartCount> parts{};
    int n = 0;
    for (int chain = 0; chain < Skeleton::kChainCount; ++chain)
        for (int i = 0; i < Skeleton::kChainLength[chain]; ++i)
            parts[n++] = {Skeleton::kChainFirstPart[chain] + i, kChainStart[chain] + i};
    return parts;
}();
// Turning: the (direction, head) pair by row and the direction asked for.
constexpr const char* kTurns[6][4] = {
    {"25", "24", "21", "24"}, {"05", "14", "21", "14"}, {"35", "34", "34", "31"},
    {"05", "14", "14", "31"}, {"05", "14", "21", "31"}, {"05", "14", "21", "31"},
};
// Looking at IT: the head character by height row and distance column.
constexpr const char kLook[10][5] = {"3333", "3332", "3322", "3222", "2222", "1222", "0122", "0112", "0011", "0011"};
constexpr int kNearIt = 16;
constexpr int kLookColumnWidth = 32;
constexpr int kLookColumns = 4;
constexpr float kLookScale = 0.125f;
constexpr float kLookOffset = 5.0f;
constexpr float kHorizontalReachShare = 0.8f;
constexpr float kVerticalReachShare = 1.25f;
constexpr float kApproachShare = 0.7f;
constexpr float kReachRowShare = 0.25f;
constexpr float kReachColumnShare = 0.33333334f;
constexpr int kReachRows = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Byte-wise tests of a word read from text, each answering in the top bit
// of every byte (0x80 for yes) with no carry from one byte into the next.
constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kLow7 = 0x7F * kEveryByte;
constexpr std::uint64_t kHigh = 0x80 * kEveryByte;
// The bytes that are zero.
constexpr std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; }
// The bytes below n (n at most 0x80).
constexpr std::uint64_t BytesBelow(std::uint64_t x, unsigned n) {
    return ~(((x & kLow7) + (0x80 - n) * kEveryByte) | x) & kHigh;
}
bool IsTurnedHead(char c) { return c == '4' || c == '5'; }

// Rounded to the nearest integer and held to lo..hi; a value that is no
// number (a division by a zero reach) counts as lo.
int RoundHeld(float value, int lo, int hi) {
    if (std::isnan(value))
        return lo;
    if (value <= static_cast<float>(lo))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(std::lround(value));
}

// The pose number at text[at], or -1 when three digits do not stand there.
int PoseNumberAt(const char* text, int at) {
    int number = 0;
    for (int i = 0; i < kPoseNumberDigits; ++i) {
        const char c = text[at + i];
        if (!IsDigit(c))
            return -1;
        number = number * 10 + (c - '0');
    }
    return number < Skeleton::kPoseCount ? number : -1;
}

}  // namespace

void Skeleton::ApplyPose(const char* pose) {
    ShowPose(pose);
    for (int i = 0; i < kPoseLength && pose[i] != '\0'; ++i)
        if (pose[i] != 'X')
            m_currentPose[i] = pose[i];
}

void Skeleton::ShowPose(const char* pose) {
    if (!m_body)
        return;
    const char direction = pose[0];
    if (direction >= '0' && direction <= '3')
        view = static_cast<std::uint8_t>(direction - '0');
    const char bodyDigit = pose[kBodyCharacter];
    if (bodyDigit >= '0' && bodyDigit <= '3')
        m_body->SetPoseDigit(bodyDigit - '0');
    m_body->SetView(view);
    // One flat pass over the chains' parts, written out whole: a loop cost
    // its test and two table reads per limb.
    const int shownView = view;
    [&]<std::size_t... n>(std::index_sequence<n...>) {
        const auto showPart = [&]<std::size_t k>(std::integral_constant<std::size_t, k>) {
            constexpr ChainPart at = kChainParts[k];
            Limb* limb = m_limbs[at.part];
            const char c = pose[at.character];
            if (c >= '0' && c <= '0' + BodyPart::kMaxPoseDigit)
                limb->SetPoseDigit(c - '0');
            limb->SetView(shownView);
        };
        (showPart(std::integral_constant<std::size_t, n>{}), ...);
    }
    (std::make_index_sequence<kChainPartCount>{});
    RefreshHead();
    UpdateBody();
}

void Skeleton::StepPose() {
    if (holdingHands) {
        // An arm held out to the hand that holds it.
        const int arm = view == 2 ? 11 : view == 3 ? 9 : -1;
        if (arm >= 0) {
            m_targetPose[arm] = '1';
            m_targetPose[arm + 1] = '2';
        }
    }
    char work[kPoseSize];
    std::memcpy(work, m_targetPose, kPoseSize);
    work[kPoseLength] = '\0';
    const bool towardsIt = work[0] == '?';
    const float itDx = attentionPosition.x - downFootPosition.x;
    // A walk without IT takes no count of a handle.
    bool itValid = false, itLower = false;
    if (!attention.IsNull()) {
        AgentHandle it = attention;
        itValid = it.IsValid();
        itLower = itValid && it.GetAgentPointer()->GetPlane(0) < GetPlane(0);
    }
    if (work[0] == '?' || work[0] == '!') {
        if (noAttention)
            work[0] = 'X';
        else if (work[0] == '?')
            work[0] = itDx >= 0.0f ? '2' : '3';
        else
            work[0] = itDx >= 0.0f ? '3' : '2';
    }
    const char currentView = m_currentPose[0];
    const char currentHead = m_currentPose[1];
    if (work[0] >= '0' && work[0] <= '3' && work[0] != currentView) {
        int row = currentView == '2' ? 0 : currentView == '3' ? 2 : 4;
        if (IsTurnedHead(currentHead))
            ++row;
        int direction = work[0] - '0';
        if (currentHead == '4' && currentView == '0')
            direction = 2;
        work[0] = kTurns[row][direction][0];
        work[1] = kTurns[row][direction][1];
        if (towardsIt && itLower) {
            if (work[0] == '1')
                work[0] = '0';
            if (work[1] == '4')
                work[1] = '5';
        }
    }
    if (work[1] == '?') {
        if (!itValid) {
            work[1] = '1';
        } else {
            const float distance = std::fabs(itDx);
            const int d = distance < static_cast<float>(kLookColumnWidth * kLookColumns)
                              ? static_cast<int>(std::lround(distance))
                              : kLookColumnWidth * kLookColumns;
            if (d < kNearIt) {
                work[1] = itLower ? '5' : '4';
            } else if (d / kLookColumnWidth >= kLookColumns) {
                work[1] = '1';
            } else {
                const float top = m_body ? static_cast<float>(m_body->GetY()) : 0.0f;
                const int v = RoundHeld((attentionPosition.y - top) * kLookScale + kLookOffset, 0, 9);
                work[1] = kLook[v][d / kLookColumnWidth];
            }
        }
    }
    char result[kPoseSize];
    std::memset(result, 'X', kPoseLength);
    result[kPoseLength] = '\0';
    result[0] = work[0];
    for (int i = 1; i < kPoseLength; ++i) {
        const char w = work[i];
        if (!IsDigit(w))
            continue;
        const char c = m_currentPose[i];
        if (w == c)
            continue;
        result[i] = static_cast<char>(w > c ? c + 1 : c - 1);
        muscles += kMuscleStep;
    }
    if (IsTurnedHead(work[1]))
        result[1] = work[1];
    else if (IsTurnedHead(currentHead))
        result[1] = '1';
    ShowPose(result);
    // Only the first character of a step's pose can end it (an empty target
    // pose): the others are digits or 'X'.
    if (result[0] != '\0')
        for (int i = 0; i < kPoseLength; ++i)
            m_currentPose[i] = result[i] == 'X' ? m_currentPose[i] : result[i];
}

bool Skeleton::SetTargetPose(const char* pose) {
    if (std::strncmp(m_targetPose, pose, kPoseLength) == 0)
        return IsTargetPoseReached();
    std::strncpy(m_targetPose, pose, kPoseLength);
    m_targetPose[kPoseLength] = '\0';
    return false;
}

bool Skeleton::IsTargetPoseReached() const {
    if constexpr (std::endian::native == std::endian::little) {
        // Eight characters at a time (the update asks on every step): a
        // digit of the target that the current pose does not show, before
        // the target's end, is the answer. Both texts are whole buffers.
        static_assert(kPoseSize == 16 && kPoseLength == 15);
        std::uint64_t target[2], current[2];
        std::memcpy(target, m_targetPose, sizeof target);
        std::memcpy(current, m_currentPose, sizeof current);
        for (int w = 0; w < 2; ++w) {
            std::uint64_t missing = BytesBelow(target[w] ^ kEveryByte * '0', 10) & ~ZeroBytes(target[w] ^ current[w]);
            // The last byte lies past the pose.
            if (w == 1)
                missing &= ~(std::uint64_t{0xFF} << 56);
            const std::uint64_t ends = ZeroBytes(target[w]);
            // The bits below the first end, or all of them.
            const std::uint64_t before = ends != 0 ? (ends & (~ends + 1)) - 1 : ~std::uint64_t{0};
            if ((missing & before) != 0)
                return false;
            if (ends != 0)
                return true;
        }
        return true;
    } else {
        for (int i = 0; i < kPoseLength && m_targetPose[i] != '\0'; ++i)
            if (IsDigit(m_targetPose[i]) && m_targetPose[i] != m_currentPose[i])
                return false;
        return true;
    }
}

bool Skeleton::SetPose(int pose, int) {
    if (holdingHands)
        return true;
    if (pose < 0 || pose >= kPoseCount)
        return false;
    StopGait();
    std::memcpy(m_targetPose, m_poses[pose], kPoseSize);
    return true;
}

bool Skeleton::SetAnimation(const uint8_t* frames, int count, int) {
    if (holdingHands)
        return true;
    if (count <= 0) {
        SetGaitText(kDefaultGait);
        return true;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (frames[i] == kAnimationEnd) {
            if (i != count - 1)
                return false;
            text += kRepeat;
        } else {
            char digits[4];
            std::snprintf(digits, sizeof digits, "%03d", frames[i]);
            text += digits;
        }
    }
    // The gait field holds 91 characters and its end.
    if (text.size() >= static_cast<std::size_t>(kGaitSize))
        return false;
    SetGaitText(text.c_str());
    return true;
}

bool Skeleton::IsAnimationOver(int) { return IsGaitOver(); }

void Skeleton::StopGait() {
    m_gaitText[0] = '\0';
    m_gaitCursor = 0;
}

void Skeleton::SetGaitText(const char* text) {
    if (std::strncmp(text, m_gaitText, kGaitSize) == 0)
        return;
    std::strncpy(m_gaitText, text, kGaitSize - 1);
    m_gaitText[kGaitSize - 1] = '\0';
    m_gaitCursor = 0;
    const int pose = PoseNumberAt(m_gaitText, 0);
    // A gait that names no pose before its repeat is over at once.
    if (pose < 0) {
        m_gaitCursor = static_cast<int>(std::strlen(m_gaitText));
        return;
    }
    SetTargetPose(m_poses[pose]);
}

void Skeleton::SetGait(int gait) { SetGaitText(m_gaits[gait & (kGaitCount - 1)]); }

void Skeleton::AdvanceGait() {
    if (IsGaitOver())
        return;
    if (!holdGait)
        m_gaitCursor += kPoseNumberDigits;
    const int length = static_cast<int>(std::strlen(m_gaitText));
    if (m_gaitCursor > length)
        m_gaitCursor = length;
    if (m_gaitText[m_gaitCursor] == kRepeat)
        m_gaitCursor = 0;
    if (m_gaitText[m_gaitCursor] == '\0')
        return;
    const int pose = PoseNumberAt(m_gaitText, m_gaitCursor);
    if (pose < 0) {
        m_gaitCursor = length;
        return;
    }
    SetTargetPose(m_poses[pose]);
}

void Skeleton::Walk() {
    int best = 0;
    float bestValue = 0.0f;
    for (int gait = 0; gait < kGaitCount; ++gait) {
        if (m_gaits[gait][0] == '\0')
            continue;
        if (gaitValues[gait] > bestValue) {
            bestValue = gaitValues[gait];
            best = gait;
        }
    }
    SetGaitText(m_gaits[best]);
}

bool Skeleton::IsItInReach() const {
    if (noAttention)
        return false;
    const float horizontal = kHorizontalReachShare * width;
    const float vertical = kVerticalReachShare * height;
    return std::fabs(downFootPosition.x - attentionPosition.x) <= horizontal &&
           attentionPosition.y - downFootPosition.y <= vertical && downFootPosition.y - attentionPosition.y <= vertical;
}

bool Skeleton::HasApproachedIt() const {
    if (noAttention)
        return true;
    return std::fabs(downFootPosition.x - attentionPosition.x) <= kApproachShare * kHorizontalReachShare * width;
}

int Skeleton::ReachOutToIt(int flag) {
    if (!IsItInReach())
        return -1;
    AgentHandle it = attention;
    if (it.IsValid() && it.GetAgentPointer()->GetCarrier() == selfHandle)
        return 1;
    const float horizontal = kHorizontalReachShare * width;
    const float vertical = kVerticalReachShare * height;
    const int row =
        RoundHeld((downFootPosition.y - attentionPosition.y) / (kReachRowShare * vertical), 0, kReachRows - 1);
    const float across = (attentionPosition.x - downFootPosition.x) / (kReachColumnShare * horizontal);
    // Rounded, and 2 for anything that rounds to 3 or more.
    const float distance = std::fabs(across);
    const int column = std::isnan(across) || distance < 0.5f ? 0 : distance < 1.5f ? 1 : 2;
    StopGait();
    char pose[kPoseSize];
    std::memcpy(pose, m_poses[kReachRows * column + row], kPoseSize);
    if (flag != 0)
        pose[1] = '4';
    return SetTargetPose(pose) ? 1 : 0;
}

Vector2D Skeleton::GetMouthPosition() const {
    const CreatureHead* head = GetHead();
    return head ? Vector2D(head->MouthX(), head->MouthY()) : Vector2D();
}
