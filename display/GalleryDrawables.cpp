// The drawables that galleries make for entity images: plain sprites for
// ".s16" galleries, run-length sprites for ".c16" ones. Cloned galleries
// make none yet.
#include "display/ClonedGallery.h"
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"
#include "display/SpriteDrawable.h"

DrawableObject* NormalGallery::CreateDrawable(EntityImage* image) { return new SpriteDrawable(image); }

DrawableObject* CompressedGallery::CreateDrawable(EntityImage* image) { return new CompressedSpriteDrawable(image); }

DrawableObject* ClonedGallery::CreateDrawable(EntityImage*) { return nullptr; }
