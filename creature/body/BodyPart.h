#pragma once
// One of the 17 sprite parts of a creature's body: an image in the creature's
// composite gallery that chooses its frame from the body's view and its own
// pose digit, knows which files belong to it and wears clothing.
//
// A part's sprite file holds, from its first image, frames 0-3 for view 2
// (facing right), 4-7 for view 3 (left), 8-11 for view 1 (towards the
// viewer) and 12-15 for view 0 (away), one per pose digit 0-3.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "creature/body/BodyPartOverlay.h"
#include "display/EntityImage.h"

class BodyPart : public EntityImage {
public:
    static constexpr int kFrameCount = 16;
    static constexpr int kPartCount = 17;
    static constexpr int kMaxPoseDigit = 5;

    BodyPart();
    // The image starts out of the draw list until the skeleton links it.
    BodyPart(int plane, int x, int y, const FilePath& gallery, int imageCount, int firstImage, int filePart, int genus,
             int sex, int age, int variant, int partNumber, bool mirror);
    ~BodyPart() override;

    const char* GetClassName() const override { return "BodyPart"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Chooses and shows the frame for the view and the pose digit.
    virtual void SetView(int view) {
        // Every pose step sets the view of all 17 parts; most of them show
        // the frame they show already.
        if (!IsFrameShownFor(view))
            ShowFrameFor(view);
    }

    // After the gallery was rebuilt for a life stage.
    void Rebind(const FilePath& gallery, int firstImage, int age);

    bool SetClothing(int set, int layer);
    int GetClothing(int layer) const { return m_overlay ? m_overlay->GetClothing(layer) : -1; }
    // Shows or hides the own image as the clothing on layer 0 asks.
    void ApplyOwnImageVisibility();

    void SetPoseDigit(int digit) { m_pose = digit; }
    int GetPoseDigit() const { return m_pose; }
    int GetFrame() const { return m_frame; }
    int GetMirrorFrame() const { return m_mirrorFrame; }
    int GetPartNumber() const { return m_partNumber; }
    int GetGenus() const { return m_genus; }
    int GetSex() const { return m_sex; }
    int GetAge() const { return m_age; }
    int GetVariant() const { return m_variant; }
    bool IsMirrorOn() const { return m_mirror; }
    bool IsOwnImageHidden() const { return m_hideOwnImage; }
    // The shown image is drawn mirrored.
    bool IsDrawnMirrored() const { return m_drawnMirrored; }
    void GetFileName(std::string& out) const { out = m_fileName; }
    BodyPartOverlay* GetOverlay() const { return m_overlay.get(); }
    // The overlay tells whether it wears anything: a part that wears nothing
    // changes frame without reading its overlay.
    void SetClothingWorn(bool worn) { m_clothingWorn = worn; }

    void SetDrawnMirrored(bool on);
    // Shows image index of the gallery as SetCurrentImage does, leaving the
    // drawable alone when it shows that image already: the head and its
    // attached parts show their images again on every refresh, and most
    // refreshes change none of them.
    void ShowImage(int index) {
        if (index == m_currentImage && !m_ownLayerOverdrawn)
            return;
        m_ownLayerOverdrawn = false;
        ++m_lookChanges;
        SetCurrentImage(index);
    }
    // Clothing drew over the layer of the part's own image: the next
    // ShowImage draws that image again.
    void ForgetShownImage() {
        m_ownLayerOverdrawn = true;
        ++m_lookChanges;
    }
    // Counts the changes this class makes to what the part shows (frame,
    // image, mirroring, layers, clothing, gallery): equal counts mean
    // nothing was drawn differently in between.
    std::uint32_t GetLookChanges() const { return m_lookChanges; }
    // Another object (the part's clothing) changed what the part shows.
    void NoteLookChange() { ++m_lookChanges; }
    // Counts the changes to any part's attachment tables in this process:
    // the skeleton keeps copies of the points at the shown frames.
    static std::uint32_t GetTablesGeneration() { return s_tablesGeneration; }
    static void NoteTablesChanged() { ++s_tablesGeneration; }
    // Asks for the lines a pose step reads: the image's place, base image
    // and gallery, and the part's pose state (the skeleton keeps copies of
    // the attachment points at the frames shown).
    void Prefetch() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_pose);
    }
    // Asks for the line of the image's size.
    void PrefetchSize() const { __builtin_prefetch(&m_width); }
    // Placed on every pose step of every part: no call through the table.
    void SetPosition(int x, int y) final { m_position = IntPoint(x, y); }
    // The next SetView chooses and shows its frame again even for the view
    // and pose digit it showed last.
    void ForgetShownFrame() {
        m_shownView = -1;
        ++m_lookChanges;
    }

protected:
    // Whether the frame shown is the one SetView chose for this view and
    // the current pose digit, base image and gallery, nothing having
    // changed the part's look since.
    bool IsFrameShownFor(int view) const {
        return view == m_shownView && m_pose == m_shownPose && GetBaseImage() == m_shownBase &&
               GetGallery() == m_shownGallery;
    }

    // SetView's choice and drawing of the frame.
    void ShowFrameFor(int view);
    // The frame for the view without drawing it: frame, mirror frame and
    // whether the mirror frame is to be drawn mirrored.
    void ChooseFrame(int view, bool& mirrored);
    // Reloads the overlay file for the part's current age.
    void ReloadOverlay();

    // What every pose step reads shares one cache line (the image's place,
    // base image and gallery share the object's first): a walking body's
    // parts are read 17 at a time, tick after tick.
    alignas(64) int m_pose = 0;
    int m_frame = 0;
    int m_mirrorFrame = 0;
    // What the shown frame was chosen for (IsFrameShownFor).
    int m_shownView = -1;
    int m_shownPose = -1;
    int m_shownBase = -1;
    const Gallery* m_shownGallery = nullptr;
    int m_partNumber = 0;
    bool m_mirror = false;
    bool m_drawnMirrored = false;
    // The drawable's first layer may show clothing instead of the current
    // image (ShowImage).
    bool m_ownLayerOverdrawn = false;
    bool m_hideOwnImage = false;
    // Some layer of the overlay is worn (true until the overlay tells).
    bool m_clothingWorn = true;
    std::uint32_t m_lookChanges = 0;

    int m_filePart = 0;
    int m_genus = 0;
    int m_sex = 1;
    int m_variant = 0;
    int m_age = 0;
    std::unique_ptr<BodyPartOverlay> m_overlay;
    std::string m_fileName;
    // What each frame's image gave the drawable: a walking part shows a few
    // frames in turn, and going back to one reads neither the gallery nor
    // the sprite.
    alignas(64) std::array<TakenBitmap, kFrameCount> m_takenBitmaps{};

private:
    static inline std::uint32_t s_tablesGeneration = 0;
};
