/*
 * Holds the editor's geometry as compile-time tables and constants, with no logic of its own. The
 * strip painters take their frame sizes from here, and the panel preview walks the control table,
 * choosing how to draw each entry by its kind. Sizes are therefore stated twice, in the control
 * rectangles and in the frame constants, and the two must be changed together.
 */
#pragma once

// Where everything sits on the 633 x 480 editor background. The artwork
// draws each panel and, below each control, its caption; the editor places
// its controls on the same rectangles. Rectangles are left, top, right,
// bottom with right and bottom one past the last pixel; panel areas are the
// outlines themselves, so their right and bottom are the last pixels.
namespace artwork {

// For a control, width is right - left: {8, 40, 44, 51} is 36 by 11 pixels. For a panel outline it
// is right - left + 1: {1, 1, 208, 130} is 208 by 130.
struct Rect {
    int left, top, right, bottom;
};

// The inclusive area matches what roundedOutlinePath expects, which strokes through the pixels
// right and bottom themselves.
struct Panel {
    const char* caption;
    Rect area;
};

// Neighbouring panels are three pixels apart: "osc 1" ends on row 130 and "osc 2" starts on row
// 134. The outer outlines leave one free pixel to each edge of the background.
inline constexpr Panel panels[] = {
    {"osc 1", {1, 1, 208, 130}},
    {"osc 2", {1, 134, 208, 263}},
    {"osc 3", {1, 267, 208, 397}},
    {"lfo osc", {1, 401, 208, 478}},
    {"mixer", {212, 1, 419, 130}},
    {"dcf", {212, 134, 419, 315}},
    {"env dcf", {212, 319, 419, 397}},
    {"lfo dcf", {212, 401, 419, 478}},
    {"dca", {423, 134, 631, 211}},
    {"env dca", {423, 215, 631, 293}},
    {"portamento", {423, 401, 527, 478}},
    {"trigger", {531, 401, 582, 478}},
};

inline constexpr Rect programPanel = {423, 1, 631, 130};

// The kind settles both the look and the size of a control. A new kind also needs its own case in
// composePanelPreview, or it will be missing from the preview.
enum class ControlKind { knob, bipolarKnob, led, semitoneField, parameterMenu };

// The preview copies knob and LED frames to left and top without scaling, so the rectangle has to
// be as large as the frame: 42 by 36 for a knob, 42 by 37 for a bipolar one, 36 by 27 for an LED.
struct Control {
    ControlKind kind;
    // Identifies the control; captions such as "attack" or "wave" repeat and cannot do that. The
    // preview also picks a menu's sample text by it.
    int tag;
    Rect rect;
    const char* caption; // empty: none
    // Knob values lie in 0..1, with bipolar knobs resting at 0.5, the upright position. For an LED
    // anything but 0 means lit.
    float defaultValue;  // knobs: the Ctrl-click value; the preview shows it
};

// Entries are grouped by panel, not by tag, so a position in this table is not a tag. Tags are
// unique but not contiguous: 60 does not occur.
inline constexpr Control controls[] = {
    {ControlKind::parameterMenu, 0, {8, 40, 44, 51}, "wave", 0},
    {ControlKind::semitoneField, 50, {67, 41, 90, 52}, "pitchbend", 0},
    {ControlKind::semitoneField, 2, {119, 41, 142, 52}, "coarse", 0},
    {ControlKind::bipolarKnob, 3, {162, 27, 204, 64}, "fine tune", 0.5f},
    {ControlKind::knob, 24, {6, 80, 48, 116}, "lfo pitch", 0},
    {ControlKind::knob, 54, {58, 80, 100, 116}, "modwheel", 0},
    {ControlKind::bipolarKnob, 1, {110, 80, 152, 117}, "pw", 0.5f},
    {ControlKind::knob, 21, {162, 80, 204, 116}, "lfo pwm", 0},
    {ControlKind::parameterMenu, 6, {8, 173, 44, 184}, "wave", 0},
    {ControlKind::semitoneField, 51, {67, 175, 90, 186}, "pitchbend", 0},
    {ControlKind::semitoneField, 8, {119, 175, 142, 186}, "coarse", 0},
    {ControlKind::bipolarKnob, 9, {162, 160, 204, 197}, "fine tune", 0.5f},
    {ControlKind::knob, 25, {6, 213, 48, 249}, "lfo pitch", 0},
    {ControlKind::knob, 55, {58, 213, 100, 249}, "modwheel", 0},
    {ControlKind::bipolarKnob, 7, {110, 213, 152, 250}, "pw", 0.5f},
    {ControlKind::knob, 22, {162, 213, 204, 249}, "lfo pwm", 0},
    {ControlKind::parameterMenu, 12, {8, 306, 44, 317}, "wave", 0},
    {ControlKind::semitoneField, 52, {67, 308, 90, 319}, "pitchbend", 0},
    {ControlKind::semitoneField, 14, {119, 308, 142, 319}, "coarse", 0},
    {ControlKind::bipolarKnob, 15, {162, 293, 204, 330}, "fine tune", 0.5f},
    {ControlKind::knob, 26, {6, 346, 48, 382}, "lfo pitch", 0},
    {ControlKind::knob, 56, {58, 346, 100, 382}, "modwheel", 0},
    {ControlKind::bipolarKnob, 13, {110, 346, 152, 383}, "pw", 0.5f},
    {ControlKind::knob, 23, {162, 346, 204, 382}, "lfo pwm", 0},
    {ControlKind::knob, 4, {217, 28, 259, 64}, "level", 0.8f},
    {ControlKind::knob, 10, {269, 28, 311, 64}, "level", 0.8f},
    {ControlKind::knob, 16, {320, 28, 362, 64}, "level", 0.8f},
    {ControlKind::knob, 27, {372, 28, 414, 64}, "level", 0.8f},
    {ControlKind::led, 5, {220, 85, 256, 112}, "osc 1", 1},
    {ControlKind::led, 11, {272, 85, 308, 112}, "osc 2", 0},
    {ControlKind::led, 17, {323, 85, 359, 112}, "osc 3", 0},
    {ControlKind::led, 28, {374, 85, 410, 112}, "noise", 0},
    {ControlKind::parameterMenu, 29, {220, 173, 256, 184}, "type", 0},
    {ControlKind::led, 49, {272, 166, 308, 193}, "norm", 0},
    {ControlKind::knob, 30, {321, 161, 363, 197}, "cutoff", 0.5f},
    {ControlKind::knob, 31, {373, 161, 415, 197}, "resonance", 0},
    {ControlKind::bipolarKnob, 32, {217, 213, 259, 250}, "env depth", 0.5f},
    {ControlKind::knob, 44, {269, 213, 311, 249}, "lfo depth", 0},
    {ControlKind::bipolarKnob, 59, {217, 265, 259, 302}, "velocity", 0.5f},
    {ControlKind::bipolarKnob, 57, {269, 265, 311, 302}, "modwheel", 0.5f},
    {ControlKind::bipolarKnob, 53, {321, 265, 363, 302}, "pitchbend", 0.5f},
    {ControlKind::knob, 33, {217, 346, 259, 382}, "attack", 0},
    {ControlKind::knob, 34, {268, 346, 310, 382}, "decay", 0.5f},
    {ControlKind::knob, 35, {320, 346, 362, 382}, "sustain", 1},
    {ControlKind::knob, 36, {372, 346, 414, 382}, "release", 0.25f},
    {ControlKind::parameterMenu, 58, {444, 174, 480, 185}, "velo curve", 0},
    {ControlKind::bipolarKnob, 61, {506, 161, 548, 198}, "velo depth", 0.5f},
    {ControlKind::knob, 45, {571, 161, 613, 197}, "volume", 0.8f},
    {ControlKind::knob, 37, {428, 242, 470, 278}, "attack", 0},
    {ControlKind::knob, 38, {480, 242, 522, 278}, "decay", 0.5f},
    {ControlKind::knob, 39, {531, 242, 573, 278}, "sustain", 1},
    {ControlKind::knob, 40, {583, 242, 625, 278}, "release", 0.25f},
    {ControlKind::parameterMenu, 19, {22, 440, 58, 451}, "wave", 0},
    {ControlKind::knob, 20, {83, 428, 125, 464}, "speed", 0.5f},
    {ControlKind::led, 18, {151, 433, 187, 460}, "restart", 0},
    {ControlKind::parameterMenu, 42, {233, 440, 269, 451}, "wave", 0},
    {ControlKind::knob, 43, {294, 428, 336, 464}, "speed", 0.5f},
    {ControlKind::led, 41, {362, 433, 398, 460}, "restart", 0},
    {ControlKind::led, 46, {431, 433, 467, 460}, "", 0},
    {ControlKind::knob, 47, {480, 428, 522, 464}, "speed", 0.8f},
    {ControlKind::led, 48, {538, 433, 574, 460}, "", 0},
};

// The program section inside the blue panel.
inline constexpr Rect logoArea = {430, 7, 622, 35};
inline constexpr Rect programDisplay = {431, 49, 621, 64};
// The three buttons are 37 by 10 pixels with gaps of 40, and together span columns 430..620.
inline constexpr Rect previousButton = {430, 69, 467, 79};
inline constexpr Rect nextButton = {507, 69, 544, 79};
inline constexpr Rect programListButton = {584, 69, 621, 79};
inline constexpr Rect fileMenuBox = {431, 93, 479, 104};
inline constexpr Rect midiLearnMenuBox = {502, 93, 550, 104};
// Same columns as the menu box it belongs to, starting five rows below it.
inline constexpr Rect midiLearnCaption = {502, 109, 550, 121};

inline constexpr int backgroundWidth = 633;
inline constexpr int backgroundHeight = 480;
inline constexpr int splashWidth = 280;
inline constexpr int splashHeight = 210;
inline constexpr int ledWidth = 36;
inline constexpr int ledFrameHeight = 27;
// Both knob kinds share this width; only their frame heights differ.
inline constexpr int knobWidth = 42;
inline constexpr int knobFrameHeight = 36;
inline constexpr int bipolarKnobFrameHeight = 37;
// An odd count gives a true middle frame: 126 steps put the value 0.5 on frame 63. The plain strip
// is 127 * 36 = 4572 pixels high, the bipolar one 4699.
inline constexpr int knobFrames = 127;

} // namespace artwork
