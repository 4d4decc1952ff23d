/*
 * Holds the fixed table of the editor's parameter controls and finds a control by its parameter
 * index. Small constexpr helpers fill in the kind for each row, so a row gives only its tag, its
 * rectangle and what varies. A second table, derived from the first at compile time, maps a tag to
 * its row, and controlFor reads both without locking, allocating or searching. Rows follow the
 * artwork's panels and not the tags, which is why the second table is needed.
 */
#include "editor/ControlLayout.h"

namespace layout {

namespace {

using K = ControlKind;

// These lists have five places because ParameterControl stores a fixed array; places not named
// here are empty views, so the count given to menu() decides how many entries are real.
constexpr std::array<std::string_view, 5> waves{"saw", "pulse"};
constexpr std::array<std::string_view, 5> filterTypes{"lp", "hp"};
constexpr std::array<std::string_view, 5> velocityCurves{"off", "lin", "log"};
constexpr std::array<std::string_view, 5> lfoWaves{"sine", "saw", "tri", "square", "rnd"};

constexpr ParameterControl knob(int tag, kit::PixelRect rect, float defaultValue)
{
    return {tag, K::knob, rect, defaultValue};
}
constexpr ParameterControl bipolar(int tag, kit::PixelRect rect)
{
    return {tag, K::bipolarKnob, rect, 0.5f};
}
constexpr ParameterControl led(int tag, kit::PixelRect rect)
{
    return {tag, K::ledSwitch, rect, 0.0f};
}
constexpr ParameterControl semitones(int tag, kit::PixelRect rect)
{
    return {tag, K::semitoneField, rect, 0.5f};
}
// count must match the named entries: waves has 2 of 5, and a count of 3 would add a blank entry
// to the menu.
constexpr ParameterControl menu(int tag, kit::PixelRect rect, const std::array<std::string_view, 5>& entries,
                                std::size_t count)
{
    return {tag, K::parameterMenu, rect, 0.0f, entries, count};
}

} // namespace

// Panel by panel, as the artwork's captions read.
constexpr std::array<ParameterControl, 61> parameterControls{{
    // osc 1
    menu(0, {8, 40, 44, 51}, waves, 2),
    semitones(50, {67, 41, 90, 52}),
    semitones(2, {119, 41, 142, 52}),
    bipolar(3, {162, 27, 204, 64}),
    knob(24, {6, 80, 48, 116}, 0.0f),
    knob(54, {58, 80, 100, 116}, 0.0f),
    bipolar(1, {110, 80, 152, 117}),
    knob(21, {162, 80, 204, 116}, 0.0f),
    // osc 2
    menu(6, {8, 173, 44, 184}, waves, 2),
    semitones(51, {67, 175, 90, 186}),
    semitones(8, {119, 175, 142, 186}),
    bipolar(9, {162, 160, 204, 197}),
    knob(25, {6, 213, 48, 249}, 0.0f),
    knob(55, {58, 213, 100, 249}, 0.0f),
    bipolar(7, {110, 213, 152, 250}),
    knob(22, {162, 213, 204, 249}, 0.0f),
    // osc 3
    menu(12, {8, 306, 44, 317}, waves, 2),
    semitones(52, {67, 308, 90, 319}),
    semitones(14, {119, 308, 142, 319}),
    bipolar(15, {162, 293, 204, 330}),
    knob(26, {6, 346, 48, 382}, 0.0f),
    knob(56, {58, 346, 100, 382}, 0.0f),
    bipolar(13, {110, 346, 152, 383}),
    knob(23, {162, 346, 204, 382}, 0.0f),
    // mixer
    knob(4, {217, 28, 259, 64}, 0.8f),
    knob(10, {269, 28, 311, 64}, 0.8f),
    knob(16, {320, 28, 362, 64}, 0.8f),
    knob(27, {372, 28, 414, 64}, 0.8f),
    led(5, {220, 85, 256, 112}),
    led(11, {272, 85, 308, 112}),
    led(17, {323, 85, 359, 112}),
    led(28, {374, 85, 410, 112}),
    // dcf
    menu(29, {220, 173, 256, 184}, filterTypes, 2),
    led(49, {272, 166, 308, 193}),
    knob(30, {321, 161, 363, 197}, 0.5f),
    knob(31, {373, 161, 415, 197}, 0.0f),
    bipolar(32, {217, 213, 259, 250}),
    knob(44, {269, 213, 311, 249}, 0.0f),
    bipolar(59, {217, 265, 259, 302}),
    bipolar(57, {269, 265, 311, 302}),
    bipolar(53, {321, 265, 363, 302}),
    // env dcf
    knob(33, {217, 346, 259, 382}, 0.0f),
    knob(34, {268, 346, 310, 382}, 0.5f),
    knob(35, {320, 346, 362, 382}, 1.0f),
    knob(36, {372, 346, 414, 382}, 0.25f),
    // dca
    menu(58, {444, 174, 480, 185}, velocityCurves, 3),
    bipolar(61, {506, 161, 548, 198}),
    knob(45, {571, 161, 613, 197}, 0.8f),
    // env dca
    knob(37, {428, 242, 470, 278}, 0.0f),
    knob(38, {480, 242, 522, 278}, 0.5f),
    knob(39, {531, 242, 573, 278}, 1.0f),
    knob(40, {583, 242, 625, 278}, 0.25f),
    // lfo osc
    menu(19, {22, 440, 58, 451}, lfoWaves, 5),
    knob(20, {83, 428, 125, 464}, 0.5f),
    led(18, {151, 433, 187, 460}),
    // lfo dcf
    menu(42, {233, 440, 269, 451}, lfoWaves, 5),
    knob(43, {294, 428, 336, 464}, 0.5f),
    led(41, {362, 433, 398, 460}),
    // portamento
    led(46, {431, 433, 467, 460}),
    knob(47, {480, 428, 522, 464}, 0.8f),
    // trigger
    led(48, {538, 433, 574, 460}),
}};

namespace {

// Position in the table by parameter index, -1 for none. Built at compile
// time: the audio thread looks controls up, and must never wait for a
// first-use initialisation.
constexpr std::array<int, 64> makePositions()
{
    std::array<int, 64> positions{};
    // 0 is a valid row, so unused tags need -1; left at 0, tag 60 would be found as the control of
    // tag 0.
    positions.fill(-1);
    // Each tag must lie in 0 to 63 and occur once. One outside fails the build, since positions is
    // a constant expression; of two equal tags the later row would win. The second row has tag 50,
    // so positions[50] becomes 1.
    for (std::size_t i = 0; i < parameterControls.size(); ++i)
        positions[static_cast<std::size_t>(parameterControls[i].tag)] = static_cast<int>(i);
    return positions;
}

constexpr std::array<int, 64> positions = makePositions();

} // namespace

const ParameterControl* controlFor(int tag)
{
    // Negative indices and tags from 64 up end here, before the cast to an unsigned index.
    if (tag < 0 || tag >= static_cast<int>(positions.size()))
        return nullptr;
    const int position = positions[static_cast<std::size_t>(tag)];
    // Tag 6 is in row 8, counted from 0, and gives that row's address, valid for the whole run;
    // tag 60 has -1 and gives nullptr.
    return position < 0 ? nullptr : &parameterControls[static_cast<std::size_t>(position)];
}

} // namespace layout
