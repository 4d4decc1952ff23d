#pragma once

#include "kit/NativeWindow.h"
#include "programs/ParameterTable.h"

#include <array>
#include <cstddef>

// Where every control of the editor sits on the background artwork, what it
// is and what it edits. The tag is the parameter the control shows; what
// Ctrl+click sets and a menu's entries are the parameter table's.
namespace layout {

// The background picture's size; the frame has exactly this size.
constexpr int backgroundWidth = 633;
constexpr int backgroundHeight = 480;

// The artwork's bitmap resources.
constexpr int backgroundBitmap = 100;
constexpr int splashBitmap = 101;
constexpr int ledBitmap = 102;
constexpr int knobBitmap = 103;
constexpr int bipolarKnobBitmap = 104;

constexpr int knobFrameCount = 127;
constexpr int knobFrameHeight = 36;
constexpr int bipolarKnobFrameHeight = 37;
constexpr int knobWidth = 42;
constexpr int ledWidth = 36;
constexpr int ledFrameHeight = 27;

// The part of an LED frame that answers a click, relative to the control.
constexpr kit::PixelRect ledInnerArea{4, 4, 32, 22};

// Shift slows a knob drag down by this factor.
constexpr float knobZoomFactor = 5.0f;

enum class ControlKind { knob, bipolarKnob, ledSwitch, semitoneField, parameterMenu };

struct ParameterControl {
    parameters::Id tag;
    ControlKind kind;
    kit::PixelRect rect;
};

// One control for every parameter but the program format marker, in the
// order they are created.
constexpr std::size_t controlCount = parameters::count - 1;
extern const std::array<ParameterControl, controlCount> parameterControls;

// The control of a parameter, or nullptr for an index without one.
const ParameterControl* controlFor(int tag);

// The program section on the blue panel, and the logo that opens the splash.
namespace program {
constexpr int nameFieldTag = 63;
constexpr int listTag = 64;
constexpr int previousTag = 65;
constexpr int nextTag = 66;
constexpr int fileMenuTag = 67;
constexpr int midiLearnMenuTag = 68;
constexpr int splashTag = 71;
constexpr int tuningMenuTag = 72;

constexpr kit::PixelRect nameField{431, 49, 621, 64};
constexpr kit::PixelRect previousButton{430, 69, 467, 79};
constexpr kit::PixelRect nextButton{507, 69, 544, 79};
constexpr kit::PixelRect list{584, 69, 621, 79};
constexpr kit::PixelRect fileMenu{431, 93, 479, 104};
constexpr kit::PixelRect midiLearnMenu{502, 93, 550, 104};
constexpr kit::PixelRect midiLearnCaption{502, 109, 550, 121};
constexpr kit::PixelRect logoArea{430, 7, 622, 35};
// The tuning's name, and its menu, along the top of the speaker grille.
constexpr kit::PixelRect tuningMenu{432, 299, 624, 311};

constexpr int listEntriesPerColumn = 16;

// The splash picture, centred on the background and raised by 10 pixels.
constexpr int splashWidth = 280;
constexpr int splashHeight = 210;
constexpr kit::PixelRect splashArea{backgroundWidth / 2 - splashWidth / 2,
                                    backgroundHeight / 2 - splashHeight / 2 - 10,
                                    backgroundWidth / 2 - splashWidth / 2 + splashWidth,
                                    backgroundHeight / 2 - splashHeight / 2 - 10 + splashHeight};
} // namespace program

} // namespace layout
