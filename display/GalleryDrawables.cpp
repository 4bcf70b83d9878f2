// The drawables that galleries make for entity images: plain sprites for
// ".s16" galleries, run-length sprites for ".c16" ones, writable sprites
// (text, lines) for cloned galleries.
#include "display/ClonedGallery.h"
#include "display/ClonedSpriteDrawable.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteDrawable.h"

DrawableObject* NormalGallery::CreateDrawable(EntityImage* image) { return new SpriteDrawable(image); }

DrawableObject* CompressedGallery::CreateDrawable(EntityImage* image) { return new CompressedSpriteDrawable(image); }

DrawableObject* ClonedGallery::CreateDrawable(EntityImage* image) { return new ClonedSpriteDrawable(image); }
