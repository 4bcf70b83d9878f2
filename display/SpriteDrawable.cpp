/*
 * Draws an entity image's layers through the display engine, lowest first, so that the visible
 * pixels of a higher layer cover those below. A layer is drawn when it holds a bitmap and its
 * shown flag is 1; the setters fill the first, ShowLayer and HideLayer change the second. The
 * run-length class has its own bitmap array but shares the base's flags, image, mirroring and
 * screen position. Setting layer 0 also resizes the image, and m_bounds follows when UpdateBounds
 * next runs.
 */
#include "display/SpriteDrawable.h"

#include "display/Bitmap.h"
#include "display/CompressedBitmap.h"
#include "display/DisplayEngine.h"
#include "display/EntityImage.h"

SpriteDrawable::SpriteDrawable() { m_sprite = true; }

SpriteDrawable::SpriteDrawable(EntityImage* image) : SpriteDrawable() {
    m_image = image;
    if (image)
        m_layers[0] = image->GetCurrentBitmap();
}

void SpriteDrawable::Draw() {
    if (m_mirrored) {
        DrawMirrored();
        return;
    }
    for (int layer = 0; layer < kLayers; ++layer)
        if (m_layers[layer] && m_layerShown[layer] == 1)
            theDisplayEngine().DrawSprite(m_screenPosition, m_layers[layer]);
}

// Each bitmap is flipped within its own width and still starts at m_screenPosition: one 50 wide at
// x 100 puts its source column 0 at 149.
void SpriteDrawable::DrawMirrored() {
    for (int layer = 0; layer < kLayers; ++layer)
        if (m_layers[layer] && m_layerShown[layer] == 1)
            theDisplayEngine().DrawSpriteMirrored(m_screenPosition, m_layers[layer]);
}

bool SpriteDrawable::Intersects(const IntRect& rect) { return m_image && m_image->Intersects(rect); }

IntPoint& SpriteDrawable::GetPosition(IntPoint& out) {
    out = m_image ? m_image->GetPosition() : IntPoint();
    return out;
}

void SpriteDrawable::SetLayerOffsets(int x, int y) {
    for (Bitmap* bitmap : m_layers)
        if (bitmap)
            bitmap->SetLayerOffsets(x, y);
}

void SpriteDrawable::UpdateBounds() {
    if (!m_image)
        return;
    const IntPoint& at = m_image->GetPosition();
    // An image of 30x40 at (10, 20) gives the rectangle (10, 20, 41, 61).
    m_bounds = IntRect(at.x, at.y, at.x + m_image->GetWidth() + 1, at.y + m_image->GetHeight() + 1);
}

Bitmap* SpriteDrawable::GetBitmap() { return m_layers[0]; }

void SpriteDrawable::SetTakenFirstLayer(Bitmap* bitmap, int width, int height) {
    m_layers[0] = bitmap;
    if (m_image)
        m_image->SetSize(width, height);
}

bool SpriteDrawable::SetLayerBitmap(Bitmap* bitmap, int layer) {
    if (!bitmap || !IsLayer(layer))
        return false;
    m_layers[static_cast<std::size_t>(layer)] = bitmap;
    // An overlay leaves the image's size alone, so the bounds follow layer 0 whatever the overlay
    // measures.
    if (layer == 0 && m_image)
        m_image->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
    return true;
}

void SpriteDrawable::ShowLayer(int layer) {
    if (!IsLayer(layer))
        return;
    m_layerShown[static_cast<std::size_t>(layer)] = 1;
    // From flags 1,1,1,1, showing layer 0 gives 1,0,0,0; showing layer 2 after that gives 1,0,1,0.
    if (layer == 0)
        for (int overlay = 1; overlay < kLayers; ++overlay)
            m_layerShown[static_cast<std::size_t>(overlay)] = 0;
}

void SpriteDrawable::HideLayer(int layer) {
    if (!IsLayer(layer))
        return;
    m_layerShown[static_cast<std::size_t>(layer)] = 0;
    // Hiding layer 1 from 1,0,0,0 gives 1,0,1,1. For layer 3 the loop does not run, so just its
    // own flag changes.
    for (int higher = layer + 1; higher < kLayers; ++higher)
        m_layerShown[static_cast<std::size_t>(higher)] = 1;
}

int SpriteDrawable::GetPlane() { return m_image ? m_image->GetPlane() : m_plane; }
int SpriteDrawable::GetWidth() { return m_layers[0] ? m_layers[0]->GetWidth() : 0; }
int SpriteDrawable::GetHeight() { return m_layers[0] ? m_layers[0]->GetHeight() : 0; }
std::uint16_t* SpriteDrawable::GetPixels() { return m_layers[0] ? m_layers[0]->GetPixels() : nullptr; }

// The base's default constructor runs here, so m_layers stays empty. The cast gives null for a
// bitmap that is not run-length, which leaves layer 0 empty: nothing is drawn for it and the sizes
// read 0.
CompressedSpriteDrawable::CompressedSpriteDrawable(EntityImage* image) {
    m_image = image;
    if (image)
        m_compressedLayers[0] = dynamic_cast<CompressedBitmap*>(image->GetCurrentBitmap());
}

void CompressedSpriteDrawable::Draw() {
    if (m_mirrored) {
        DrawMirrored();
        return;
    }
    // The static_cast is unchecked and relies on what was stored: the constructor and
    // SetLayerBitmap test the type, while SetTakenFirstLayer leaves that to its caller.
    for (int layer = 0; layer < kLayers; ++layer)
        if (m_compressedLayers[layer] && m_layerShown[layer] == 1)
            theDisplayEngine().DrawCompressedSprite(m_screenPosition,
                                                    static_cast<CompressedBitmap*>(m_compressedLayers[layer]));
}

void CompressedSpriteDrawable::DrawMirrored() {
    for (int layer = 0; layer < kLayers; ++layer)
        if (m_compressedLayers[layer] && m_layerShown[layer] == 1)
            theDisplayEngine().DrawCompressedSpriteMirrored(m_screenPosition,
                                                            static_cast<CompressedBitmap*>(m_compressedLayers[layer]));
}

void CompressedSpriteDrawable::SetLayerOffsets(int x, int y) {
    for (Bitmap* bitmap : m_compressedLayers)
        if (bitmap)
            bitmap->SetLayerOffsets(x, y);
}

Bitmap* CompressedSpriteDrawable::GetBitmap() { return m_compressedLayers[0]; }

bool CompressedSpriteDrawable::SetLayerBitmap(Bitmap* bitmap, int layer) {
    if (!bitmap || !IsLayer(layer))
        return false;
    // Only run-length bitmaps may stand here: they are drawn as such.
    if (!bitmap->AsCompressedBitmap())
        return false;
    m_compressedLayers[static_cast<std::size_t>(layer)] = bitmap;
    // The overlay is already stored here, so false does not mean refused as it does above.
    if (layer != 0)
        return false;
    if (m_image)
        m_image->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
    return true;
}

void CompressedSpriteDrawable::SetTakenFirstLayer(Bitmap* bitmap, int width, int height) {
    m_compressedLayers[0] = bitmap;
    if (m_image)
        m_image->SetSize(width, height);
}

void CompressedSpriteDrawable::ShowLayer(int layer) {
    SpriteDrawable::ShowLayer(layer);
    // With the pointers gone, switching an overlay's flag back on draws nothing until
    // SetLayerBitmap supplies a bitmap again; in the base class the bitmaps survive.
    if (layer == 0)
        for (int overlay = 1; overlay < kLayers; ++overlay)
            m_compressedLayers[static_cast<std::size_t>(overlay)] = nullptr;
}

int CompressedSpriteDrawable::GetWidth() { return m_compressedLayers[0] ? m_compressedLayers[0]->GetWidth() : 0; }
int CompressedSpriteDrawable::GetHeight() { return m_compressedLayers[0] ? m_compressedLayers[0]->GetHeight() : 0; }
std::uint16_t* CompressedSpriteDrawable::GetPixels() {
    return m_compressedLayers[0] ? m_compressedLayers[0]->GetPixels() : nullptr;
}
