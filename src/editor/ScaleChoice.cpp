#include "editor/ScaleChoice.h"

#include "platform/UserSettings.h"

namespace scalechoice {

namespace {

constexpr const char* valueName = "editorscale";
constexpr const char* followDesktop = "desktop";

} // namespace

std::optional<kit::Scale> load(const std::string& registryKey)
{
    const auto key = platform::SettingsKey::open(registryKey);
    if (!key)
        return std::nullopt;
    const auto value = key->readValue(valueName);
    if (!value || value->type != platform::ValueType::string)
        return std::nullopt;
    const std::string text(value->data.begin(), value->data.end());
    for (int percent : kit::Scale::percents)
        if (text == std::to_string(percent))
            return kit::Scale::ofPercent(percent);
    return std::nullopt;
}

void save(const std::string& registryKey, std::optional<kit::Scale> choice)
{
    const std::string text = choice ? std::to_string(choice->percent()) : followDesktop;
    if (const auto key = platform::SettingsKey::create(registryKey))
        key->writeValue(valueName, platform::ValueType::string, reinterpret_cast<const unsigned char*>(text.data()),
                        text.size());
}

} // namespace scalechoice
