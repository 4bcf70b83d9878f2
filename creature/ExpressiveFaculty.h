#pragma once
// Chooses the creature's facial expression from its drives and blinks its
// eyes. Genes give each expression a weight per drive and an overall weight;
// the best-scoring expression shows, passing through "normal" on the way
// between two others. The results are the skeleton's expression and
// eyes-open fields, which the head shows at its next update.
#include <array>

#include "creature/CreatureLoci.h"
#include "creature/Faculty.h"

class ExpressiveFaculty : public Faculty {
public:
    enum Expression { kNormal = 0, kHappy, kSad, kAngry, kScared, kSleepy, kExpressionCount };
    static constexpr int kDriveCount = CreatureLoci::kDriveCount;
    // Expression genes: creature genes of this subtype.
    static constexpr int kGeneType = 2;
    static constexpr int kGeneSubtype = 8;
    static constexpr int kGeneSubtypeCount = 9;
    static constexpr int kGenePairs = 4;
    // An expression must score above this to beat "normal".
    static constexpr float kLeastScore = 0.1f;
    // One draw in this many closes awake eyes for an update.
    static constexpr int kBlinkOdds = 34;

    using DriveWeights = std::array<std::array<float, kDriveCount>, kExpressionCount>;

    const char* GetClassName() const override;
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    void Update() override;
    void ReadFromGenome(Genome& genome) override;

    // The expression the drives call for now.
    int ChooseExpression() const;

    const DriveWeights& GetDriveWeights() const { return m_driveWeights; }
    const std::array<float, kExpressionCount>& GetExpressionWeights() const { return m_expressionWeights; }

private:
    DriveWeights m_driveWeights{};
    std::array<float, kExpressionCount> m_expressionWeights{};
};
