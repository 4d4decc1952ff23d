#pragma once

#include "kit/Scale.h"

#include <optional>
#include <string>

// The editor's scale as the user picked it from the editor's own menu,
// kept in the settings store as the string value "editorscale" (the
// percentage, or "desktop") so that every instance opens at it.
namespace scalechoice {

// The scale picked, or nothing for "Follow the desktop" (also when nothing
// was ever picked or the value is not one of the scales).
std::optional<kit::Scale> load(const std::string& registryKey);
void save(const std::string& registryKey, std::optional<kit::Scale> choice);

} // namespace scalechoice
