#pragma once

#include "editor/CreditLines.h"
#include "kit/Colour.h"
#include "kit/SplashScreen.h"

#include <string>
#include <vector>

// The about splash: the picture behind the logo with centred credit lines
// on it, whose underlined names open the maker's web address. A click on a
// name opens it and leaves the splash open; any other left click closes it.
class CreditsSplash : public kit::SplashScreen {
public:
    // textOffset.y is the line step and the gap above the first line; each
    // line is centred in a box textAreaHeight + textOffset.y high.
    CreditsSplash(const kit::Rect& hotArea, kit::ControlListener* listener, int tag,
                  std::shared_ptr<const kit::Bitmap> picture, const kit::Rect& displayRect, kit::Point pictureOffset,
                  kit::Point textOffset, int textAreaHeight);

    void addLine(std::string text);
    const std::vector<std::string>& lines() const { return lines_; }

    // Where the links were drawn last; kept while closed.
    const std::vector<credits::LinkArea>& linkAreas() const { return linkAreas_; }

    void draw(kit::DrawContext& context) override;
    kit::MouseResponse onMouseDown(kit::Point where, unsigned buttons) override;

private:
    kit::Point textOffset_;
    kit::Colour textColour_ = kit::kBlack;
    kit::Colour linkColour_ = kit::kBlue;
    int textAreaHeight_;
    std::vector<std::string> lines_;
    std::vector<credits::LinkArea> linkAreas_;
};
