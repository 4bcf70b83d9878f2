#pragma once
// An entity image's sprite in the draw list, in up to four layers: layer 0
// is the image's current bitmap, layers 1 to 3 body-part overlays. It does
// not own the bitmaps.
#include <array>
#include <cstdint>

#include "display/DrawableObject.h"

class Bitmap;
class EntityImage;

class SpriteDrawable : public DrawableObject {
public:
    static constexpr int kLayers = 4;

    SpriteDrawable();
    // Layer 0 shows the image's current bitmap.
    explicit SpriteDrawable(EntityImage* image);

    SpriteDrawable* AsSpriteDrawable() override { return this; }

    void Draw() override;
    void DrawMirrored() override;
    bool Intersects(const IntRect& rect) override;
    IntPoint& GetPosition(IntPoint& out) override;
    void SetScreenPosition(int x, int y) override { m_screenPosition = IntPoint(x, y); }
    void SetLayerOffsets(int x, int y) override;
    // The image's rectangle, one pixel wider and higher.
    void UpdateBounds() override;

    virtual Bitmap* GetBitmap();
    // False for a null bitmap or a layer outside 0 to 3. Layer 0 also sets
    // the image's size.
    virtual bool SetLayerBitmap(Bitmap* bitmap, int layer);
    // Layer 0 as SetLayerBitmap leaves it for a bitmap of that size that it
    // took before, without asking the bitmap again.
    virtual void SetTakenFirstLayer(Bitmap* bitmap, int width, int height);
    // Layer on; layer 0 switches the overlays off.
    virtual void ShowLayer(int layer);
    virtual int GetPlane();
    virtual int GetWidth();
    virtual int GetHeight();
    virtual std::uint16_t* GetPixels();
    // Layer off, and every higher layer on.
    void HideLayer(int layer);

    void SetMirrored(bool mirrored) { m_mirrored = mirrored; }
    bool IsMirrored() const { return m_mirrored; }
    bool IsLayerShown(int layer) const { return m_layerShown[static_cast<std::size_t>(layer)] == 1; }
    EntityImage* GetImage() const { return m_image; }

protected:
    static bool IsLayer(int layer) { return layer >= 0 && layer < kLayers; }

    EntityImage* m_image = nullptr;
    std::array<Bitmap*, kLayers> m_layers{};
    std::array<std::uint8_t, kLayers> m_layerShown{1, 1, 1, 1};
    bool m_mirrored = false;
};

// The same for galleries of run-length sprites, with layers of its own.
class CompressedSpriteDrawable : public SpriteDrawable {
public:
    CompressedSpriteDrawable() = default;
    explicit CompressedSpriteDrawable(EntityImage* image);

    void Draw() override;
    void DrawMirrored() override;
    void SetLayerOffsets(int x, int y) override;
    Bitmap* GetBitmap() override;
    // Stores any layer; true only for layer 0.
    bool SetLayerBitmap(Bitmap* bitmap, int layer) override;
    void SetTakenFirstLayer(Bitmap* bitmap, int width, int height) override;
    // As the base; layer 0 also forgets the overlays.
    void ShowLayer(int layer) override;
    int GetWidth() override;
    int GetHeight() override;
    std::uint16_t* GetPixels() override;

private:
    std::array<Bitmap*, kLayers> m_compressedLayers{};
};
