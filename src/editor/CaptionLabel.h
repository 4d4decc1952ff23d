#pragma once

#include "editor/CachedBackground.h"
#include "kit/ParamDisplay.h"

#include <string>

// A line of white text over the artwork, with nothing boxed around it.
class CaptionLabel : public kit::ParamDisplay {
public:
    CaptionLabel(const kit::Rect& rect, std::string text);

    void draw(kit::DrawContext& context) override;
    virtual void setLabel(std::string text);

    const std::string& label() const { return text; }

private:
    std::string text;
    CachedBackground backgroundCache;
};
