#pragma once
// The clothing of one body part: which set of the part's overlay file is
// worn on each of four layers (layer 0 stands for the part's own image), and
// the redrawing of the worn layers whenever the part changes frame. Set s
// occupies images 16 s .. 16 s + 15 of the overlay file, one per frame.
#include <string>

#include "common/PersistantObject.h"

class BodyPart;

class BodyPartOverlay : public PersistantObject {
public:
    static constexpr int kLayerCount = 4;
    static constexpr int kImagesPerSet = 16;
    static constexpr int kAllLayers = -1;
    static constexpr int kNoSet = -1;

    // For the archive: no part, nothing worn.
    BodyPartOverlay();
    // Nothing worn; the part's overlay file loaded.
    BodyPartOverlay(BodyPart* part, int filePart, int genus, int sex, int age, int variant);

    const char* GetClassName() const override { return "BodyPartOverlay"; }
    bool IsAgent() const override { return false; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Gives the part the overlay file of its file part, genus and age (sex 1,
    // variant 0, the world's copy first); a part without one has no overlay
    // images.
    void Load(int filePart, int genus, int sex, int age, int variant);
    // Set -1 takes clothing off the layer (layer -1: all layers) and answers
    // false; another set is worn and drawn at the frame. Layers outside
    // -1..3 change nothing (false).
    bool ApplyLayer(int set, int frame, int layer);
    // Draws every worn layer at the frame; true when one of them drew.
    bool Refresh(int frame);
    // Layer -1: the set of the lowest worn layer; -1 for none or a layer
    // outside -1..3.
    int GetClothing(int layer) const;

    BodyPart* GetPart() const { return m_part; }
    void SetPart(BodyPart* part);

private:
    // Tells the part whether any layer is worn.
    void TellPart() const;

    BodyPart* m_part = nullptr;
    std::string m_text;
    int m_sets[kLayerCount] = {kNoSet, kNoSet, kNoSet, kNoSet};
};
