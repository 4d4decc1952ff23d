// lv2-turtle BANK.fxb OUTPUT_FOLDER
//
// Writes the Turtle files of Kestu.lv2 (manifest.ttl, Kestu.ttl with the ports
// and the editor, presets.ttl with the factory programs) from the parameter
// table, the texts the plug-in displays and the factory bank image, so the
// bundle always describes the binary built beside it.

#include "lv2/ParameterMapping.h"
#include "programs/BankFile.h"
#include "programs/ChunkLayout.h"
#include "programs/ParameterCurves.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"
#include "programs/ProgramBank.h"
#include "programs/StateChunk.h"
#include "version/KestuVersion.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int programCount = ProgramBank::size;

const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                             "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                             "@prefix param: <http://lv2plug.in/ns/ext/parameters#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The shortest decimal that reads back as the same float, so a host hands
// the plug-in exactly the value the bank holds.
std::string number(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string result(text, end);
    if (result.find_first_of(".e") == std::string::npos)
        result += ".0";
    return result;
}

std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

std::string uri(const std::string& text) { return "<" + text + ">"; }

// "Osc 1 on/off" becomes osc_1_on_off: lower case, one underscore between words.
std::string symbolOf(int parameter)
{
    std::string symbol;
    for (const char* c = parameters::nameOf(parameter); *c != '\0'; ++c) {
        const char lower = (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c;
        const bool word = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9');
        if (word)
            symbol += lower;
        else if (!symbol.empty() && symbol.back() != '_')
            symbol += '_';
    }
    while (!symbol.empty() && symbol.back() == '_')
        symbol.pop_back();
    return symbol;
}

struct ScalePoint {
    float value;
    std::string label;
};

std::string displayed(int parameter, float value)
{
    char text[parameters::displaySize] = {};
    parameters::formatDisplay(parameter, value, text);
    return text;
}

std::vector<ScalePoint> scalePointsOf(int parameter)
{
    std::vector<ScalePoint> points;
    const ParameterInfo& info = parameters::table[static_cast<std::size_t>(parameter)];
    if (info.kind == ParameterKind::choice) {
        // An entry is labelled as the plug-in displays it; a menu without a
        // display of its own by the words its menu offers.
        for (int entry = 0; entry < info.menu->count; ++entry) {
            const float value = static_cast<float>(entry) / 100.0f;
            std::string label = info.menu->shown != nullptr ? displayed(parameter, value) : info.menu->offered[entry];
            points.push_back({value, label});
        }
    } else if (info.kind == ParameterKind::semitone) {
        for (int t = -parameters::semitoneSpan; t <= parameters::semitoneSpan; ++t) {
            const float value = curves::semitoneValue(static_cast<float>(t));
            std::string label = displayed(parameter, value);
            if (label.empty())
                label = std::to_string(t);
            if (t > 0 && label[0] != '+')
                label = "+" + label;
            points.push_back({value, label});
        }
    }
    return points;
}

// A port's default is what a fresh instance plays: the first factory program.
void writePort(std::ostream& out, int parameter, float defaultValue, bool last)
{
    const ParameterInfo& info = parameters::table[static_cast<std::size_t>(parameter)];
    const std::vector<ScalePoint> points = scalePointsOf(parameter);
    float maximum = 1.0f;
    if (info.kind == ParameterKind::choice)
        maximum = points.back().value;
    out << "    [\n"
        << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << lv2port::portOf(parameter) << " ;\n"
        << "        lv2:symbol " << quoted(symbolOf(parameter)) << " ;\n"
        << "        lv2:name " << quoted(info.name) << " ;\n"
        << "        lv2:default " << number(defaultValue) << " ;\n"
        << "        lv2:minimum 0.0 ;\n"
        << "        lv2:maximum " << number(maximum);
    if (info.kind == ParameterKind::toggle)
        out << " ;\n        lv2:portProperty lv2:toggled";
    if (!points.empty()) {
        out << " ;\n        lv2:portProperty lv2:enumeration ;\n        lv2:scalePoint";
        for (std::size_t i = 0; i < points.size(); ++i)
            out << (i == 0 ? " " : " ,\n            ") << "[ rdfs:label " << quoted(points[i].label) << " ; rdf:value "
                << number(points[i].value) << " ]";
    }
    out << "\n    ]" << (last ? " .\n" : " ,\n");
}

std::string programUri(int program)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s:program:%02d", lv2port::pluginUri, program);
    return text;
}

std::string manifest(BankFile& bank)
{
    std::ostringstream out;
    out << prefixes;
    out << uri(lv2port::pluginUri) << "\n    a lv2:Plugin, lv2:InstrumentPlugin ;\n    lv2:binary "
        << uri(lv2port::binaryName) << " ;\n    rdfs:seeAlso <Kestu.ttl> .\n\n";
    out << uri(lv2port::uiUri) << "\n    a ui:X11UI ;\n    ui:binary " << uri(lv2port::binaryName)
        << " ;\n    rdfs:seeAlso <Kestu.ttl> .\n";
    for (int p = 0; p < programCount; ++p)
        out << "\n" << uri(programUri(p)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::pluginUri)
            << " ;\n    rdfs:label " << quoted(bank.program(p).getName()) << " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    return out.str();
}

std::string pluginDescription(BankFile& bank)
{
    std::ostringstream out;
    out << prefixes;
    out << uri(lv2port::pluginUri) << "\n"
        << "    a lv2:Plugin, lv2:InstrumentPlugin, doap:Project ;\n"
        << "    doap:name \"Kestu\" ;\n"
        << "    rdfs:comment \"A monophonic three-oscillator subtractive synthesizer.\" ;\n"
        << "    doap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Organization ;\n"
        << "        foaf:name \"Nerovask\" ;\n"
        << "        foaf:mbox <mailto:kestu@nerovask.com> ;\n"
        << "        foaf:homepage <https://www.nerovask.com/>\n"
        << "    ] ;\n"
        // The major version stays in the URI; a host takes the bundle with
        // the higher minor and micro version of two with the same URI.
        << "    lv2:minorVersion " << kestu_version::minor << " ;\n"
        << "    lv2:microVersion " << kestu_version::patch << " ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature opts:options, lv2:hardRTCapable ;\n"
        << "    opts:supportedOption param:sampleRate, bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << uri(lv2port::uiUri) << " ;\n"
        << "    lv2:port [\n"
        << "        a lv2:InputPort, atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << lv2port::midiIn << " ;\n"
        << "        lv2:symbol \"events_in\" ;\n"
        << "        lv2:name \"MIDI in\"\n"
        << "    ] , [\n"
        << "        a lv2:OutputPort, lv2:AudioPort ;\n"
        << "        lv2:index " << lv2port::audioLeft << " ;\n"
        << "        lv2:symbol \"out_left\" ;\n"
        << "        lv2:name \"Left\"\n"
        << "    ] , [\n"
        << "        a lv2:OutputPort, lv2:AudioPort ;\n"
        << "        lv2:index " << lv2port::audioRight << " ;\n"
        << "        lv2:symbol \"out_right\" ;\n"
        << "        lv2:name \"Right\"\n"
        << "    ] ,\n";
    int last = parameters::count - 1;
    while (!lv2port::hasPort(last))
        --last;
    for (int i = 0; i < parameters::count; ++i)
        if (lv2port::hasPort(i))
            writePort(out, i, bank.program(0).value(i), i == last);
    // The editor reaches its plug-in object directly, as it does in every
    // format. Its size reaches the host as the window's own size and size
    // hints, which current hosts read; ui:resize is deprecated.
    out << "\n"
        << uri(lv2port::uiUri) << "\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent, ui:idleInterface, <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:touch, opts:options, urid:map ;\n"
        << "    opts:supportedOption ui:scaleFactor ;\n"
        << "    lv2:extensionData ui:idleInterface .\n";
    return out.str();
}

std::string base64(const std::vector<unsigned char>& bytes)
{
    static const char* const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned word = (unsigned(bytes[i]) << 16) | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                              (left > 2 ? unsigned(bytes[i + 2]) : 0u);
        text += digits[(word >> 18) & 63];
        text += digits[(word >> 12) & 63];
        text += left > 1 ? digits[(word >> 6) & 63] : '=';
        text += left > 2 ? digits[word & 63] : '=';
    }
    return text;
}

// A preset carries its program twice: as port values, which every host
// applies, and as the plug-in's program chunk, which hosts that restore
// state hand over, so loading it is a program load with the usual reset.
std::string presets(BankFile& bank)
{
    std::ostringstream out;
    out << prefixes;
    out << uri(lv2port::programKey) << "\n    a rdf:Property ;\n    rdfs:label \"program\" ;\n"
        << "    rdfs:comment \"One Kestu program, its name and values, as the plug-in saves it.\" .\n\n";
    for (int p = 0; p < programCount; ++p) {
        ProgramFile& program = bank.program(p);
        out << uri(programUri(p)) << "\n    a pset:Preset ;\n    lv2:appliesTo " << uri(lv2port::pluginUri)
            << " ;\n    rdfs:label " << quoted(program.getName()) << " ;\n    lv2:port";
        bool first = true;
        for (int i = 0; i < parameters::count; ++i) {
            if (!lv2port::hasPort(i))
                continue;
            out << (first ? " " : " ,\n        ") << "[ lv2:symbol " << quoted(symbolOf(i)) << " ; pset:value "
                << number(program.value(i)) << " ]";
            first = false;
        }
        ProgramRecord record;
        record.setName(program.getName().c_str());
        for (int i = 0; i < parameters::count; ++i)
            record.values[i] = program.value(i);
        out << " ;\n    state:state [\n        " << uri(lv2port::programKey) << " \""
            << base64(statechunk::writeProgram(record, fourCharacters("Vok1")))
            << "\"^^<http://www.w3.org/2001/XMLSchema#base64Binary>\n    ] .\n\n";
    }
    return out.str();
}

// Written beside the target and renamed, so a failed run leaves no half file.
bool writeFile(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
        output << text;
        if (!output)
            return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: lv2-turtle BANK.fxb OUTPUT_FOLDER\n";
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    BankFile bank(fourCharacters("Vok1"), programCount, parameters::count, "");
    if (!input || !bank.loadFromMemory(image.data(), image.size()) || bank.getProgramCount() != programCount) {
        std::cerr << argv[1] << ": not a bank of 64 Kestu programs\n";
        return 1;
    }
    // Symbols name ports in presets and saved sessions: two alike would mix them up.
    for (int i = 0; i < parameters::count; ++i)
        for (int j = i + 1; j < parameters::count; ++j)
            if (lv2port::hasPort(i) && lv2port::hasPort(j) && symbolOf(i) == symbolOf(j)) {
                std::cerr << "parameters " << i << " and " << j << " share the symbol " << symbolOf(i) << "\n";
                return 1;
            }
    const std::string folder = argv[2];
    const bool written = writeFile(folder + "/manifest.ttl", manifest(bank)) &&
                         writeFile(folder + "/Kestu.ttl", pluginDescription(bank)) &&
                         writeFile(folder + "/presets.ttl", presets(bank));
    if (!written) {
        std::cerr << folder << ": cannot write the Turtle files\n";
        return 1;
    }
    return 0;
}
