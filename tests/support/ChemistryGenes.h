#pragma once
// The writer lives with the content generators, which share it.
#include "tools/content_writers/ChemistryGenes.h"
