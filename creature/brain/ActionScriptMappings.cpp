#include "creature/brain/ActionScriptMappings.h"

void LoadActionScriptMappings() {}
