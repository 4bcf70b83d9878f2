#pragma once
// Stand-in: lacks the brain's action-script and decision tables; reloading
// them from the catalogue does nothing yet.
void LoadActionScriptMappings();
