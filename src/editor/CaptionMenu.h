#pragma once

#include "editor/CachedBackground.h"
#include "kit/OptionMenu.h"

#include <string>

// A pop-up menu drawn as text over the artwork: its caption, or the current
// entry's text, on the background under it. Parameter values map onto its
// entries as entry index / scale.
class CaptionMenu : public kit::OptionMenu {
public:
    CaptionMenu(const kit::Rect& rect, kit::ControlListener* listener, int tag, bool showCurrentEntry,
                std::string caption = {});

    void draw(kit::DrawContext& context) override;

    // The entry nearest to value × scale (a half rounding up), clamped to the entries.
    virtual void setFromParameter(float value);
    // The current entry as a parameter value.
    virtual float parameterValue() const;

    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption)
    {
        caption_ = std::move(caption);
        setDirty();
    }
    bool showsCurrentEntry() const { return showCurrentEntry; }

private:
    std::string caption_;
    bool showCurrentEntry;
    CachedBackground backgroundCache;
    float scale = 100.0f;
};
