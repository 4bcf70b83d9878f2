#pragma once
// Types, subtypes and field ranges of the biochemistry's genes.
namespace biochemistry_genes {

constexpr int kBiochemistryType = 1;
constexpr int kBiochemistrySubtypes = 6;
constexpr int kReceptorSubtype = 0;
constexpr int kEmitterSubtype = 1;
constexpr int kReactionSubtype = 2;
constexpr int kHalfLifeSubtype = 3;
constexpr int kInitialConcentrationSubtype = 4;
constexpr int kNeuroEmitterSubtype = 5;

constexpr int kOrganType = 3;
constexpr int kOrganSubtypes = 1;
constexpr int kOrganSubtype = 0;

constexpr int kAnySubtype = -1;
constexpr int kNoStop = -1;

// Gene bytes that stand for proportions.
constexpr float kByteScale = 255.0f;

}  // namespace biochemistry_genes
