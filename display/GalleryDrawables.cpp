// The drawables that galleries make for entity images. None exist yet: every
// kind answers null until the drawable classes are built.
#include "display/CompressedGallery.h"
#include "display/NormalGallery.h"

DrawableObject* NormalGallery::CreateDrawable(EntityImage*) { return nullptr; }

DrawableObject* CompressedGallery::CreateDrawable(EntityImage*) { return nullptr; }

#include "display/ClonedGallery.h"

DrawableObject* ClonedGallery::CreateDrawable(EntityImage*) { return nullptr; }
