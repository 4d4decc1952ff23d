// bank-builder SOURCE OUTPUT
//
// Reads a preset source (one block per program: its number and name, then a
// line per parameter with index, name and value) and writes the bank file
// image. The names beside the values are checked against the parameter
// table, so a value cannot silently land on the wrong parameter.

#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"
#include "programs/ParameterTable.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int programCount = 64;
// The error text in parseProgramHeader spells out 23 as well, so both change together.
constexpr std::size_t longestProgramName = 23;
constexpr const char* markerName = "(format marker)";

struct SourceError {
    int line;
    std::string message;
};

// The carriage return is stripped too, so a source with CRLF line ends reads the same. Text of
// nothing but blanks becomes an empty string.
std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Rejoins the words with single spaces, so names padded into columns still equal those in the
// parameter table: "  Foo   Bar " becomes "Foo Bar".
std::string collapseSpaces(const std::string& text)
{
    std::istringstream words(text);
    std::string word, result;
    while (words >> word)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

// The whole text must be a number. The limit of a million either way keeps the cast to int exact,
// and on failure value keeps what the caller put there.
bool parseInteger(const std::string& text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || parsed < -1000000 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// strtof also reads "inf" and "nan", which isfinite turns away. Unlike parseInteger this writes
// value even when it fails, so callers must look at the result first.
bool parseValue(const std::string& text, float& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(value);
}

struct Program {
    std::string name;
    std::vector<float> values = std::vector<float>(parameters::count, 0.0f);
    // Tells a parameter set to 0 from one the source left out, since values starts as all zeros.
    std::vector<bool> given = std::vector<bool>(parameters::count, false);
    int line = 0;
};

// program <number> "<name>"
Program parseProgramHeader(const std::string& text, int line, int expectedNumber)
{
    // Numbers must run upwards from 0 without gaps, because parseSource passes the count of
    // programs read so far as expectedNumber.
    std::istringstream words(text);
    std::string keyword, numberText;
    words >> keyword >> numberText;
    int number = -1;
    if (!parseInteger(numberText, number) || number != expectedNumber)
        throw SourceError{line, "expected program " + std::to_string(expectedNumber)};
    // Taking the first and the last quote lets a name contain quotes of its own. A single quote
    // gives close == open and is refused.
    const auto open = text.find('"');
    const auto close = text.rfind('"');
    if (open == std::string::npos || close == open || !trim(text.substr(close + 1)).empty())
        throw SourceError{line, "the program name goes in double quotes"};
    Program program;
    program.name = text.substr(open + 1, close - open - 1);
    program.line = line;
    if (program.name.empty() || program.name.size() > longestProgramName)
        throw SourceError{line, "a program name has 1 to 23 characters"};
    return program;
}

// <index> <parameter name> <value>
void parseValueLine(const std::string& text, int line, Program& program)
{
    // Parameter names may hold spaces, so only the first and last blank split the line: "12 Foo
    // Bar 0.5" gives "12", "Foo Bar" and "0.5". With a single blank there is no room for a name.
    const auto firstSpace = text.find_first_of(" \t");
    const auto lastSpace = text.find_last_of(" \t");
    if (firstSpace == std::string::npos || lastSpace == firstSpace)
        throw SourceError{line, "expected: index, parameter name, value"};
    int index = -1;
    float value = 0.0f;
    if (!parseInteger(text.substr(0, firstSpace), index) || !parameters::isHostParameter(index))
        throw SourceError{line, "parameter index outside 0..61"};
    if (!parseValue(text.substr(lastSpace + 1), value))
        throw SourceError{line, "the value is not a finite number"};
    const std::string name = collapseSpaces(text.substr(firstSpace, lastSpace - firstSpace));
    const std::string expected = index == parameters::formatMarker ? markerName : parameters::nameOf(index);
    if (name != expected)
        throw SourceError{line, "parameter " + std::to_string(index) + " is \"" + expected + "\", not \"" + name + "\""};
    if (program.given[static_cast<std::size_t>(index)])
        throw SourceError{line, "parameter " + std::to_string(index) + " given twice"};
    program.given[static_cast<std::size_t>(index)] = true;
    program.values[static_cast<std::size_t>(index)] = value;
}

// Reports the first gap at the program's header line, as a missing parameter has no line of its
// own.
void checkComplete(const Program& program)
{
    for (int i = 0; i < parameters::count; ++i)
        if (!program.given[static_cast<std::size_t>(i)])
            throw SourceError{program.line, "program \"" + program.name + "\" lacks parameter " + std::to_string(i)};
}

// Walks the lines with one flag of state, inProgram: a header opens a program, value lines fill
// programs.back(), and "end" checks it and closes it. The first error ends the parse.
std::vector<Program> parseSource(std::istream& source)
{
    std::vector<Program> programs;
    bool inProgram = false;
    std::string raw;
    for (int line = 1; std::getline(source, raw); ++line) {
        const std::string text = trim(raw.substr(0, raw.find('#')));
        if (text.empty())
            continue;
        // The character after the keyword is checked so that a word merely starting with "program"
        // is not taken for a header.
        if (text.rfind("program", 0) == 0 && (text.size() == 7 || text[7] == ' ' || text[7] == '\t')) {
            if (inProgram)
                throw SourceError{line, "the previous program has no \"end\""};
            programs.push_back(parseProgramHeader(text, line, static_cast<int>(programs.size())));
            inProgram = true;
        } else if (text == "end") {
            if (!inProgram)
                throw SourceError{line, "\"end\" outside a program"};
            checkComplete(programs.back());
            inProgram = false;
        } else if (inProgram) {
            parseValueLine(text, line, programs.back());
        } else {
            throw SourceError{line, "text outside a program"};
        }
    }
    if (inProgram)
        throw SourceError{programs.back().line, "the last program has no \"end\""};
    // main indexes programs up to programCount without a check of its own, so the count must match
    // exactly here.
    if (programs.size() != programCount)
        throw SourceError{0, "the bank needs 64 programs, the source has " + std::to_string(programs.size())};
    return programs;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: bank-builder SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }

    std::vector<Program> programs;
    try {
        programs = parseSource(source);
    } catch (const SourceError& error) {
        std::cerr << argv[1] << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }

    BankFile bank(fourCharacters("Vok1"), programCount, parameters::count, "");
    for (int i = 0; i < programCount; ++i) {
        const Program& program = programs[static_cast<std::size_t>(i)];
        bank.program(i).setName(program.name);
        for (int p = 0; p < parameters::count; ++p)
            bank.program(i).value(p) = program.values[static_cast<std::size_t>(p)];
    }
    const std::vector<unsigned char> image = bankFormat.writeToMemory(bank);

    // Written beside the target and renamed, so a failed run leaves no half file
    // for the next build step to embed.
    const std::string temporary = std::string(argv[2]) + ".part";
    {
        // Leaving this block closes the stream, so the data is handed over before the rename
        // below.
        std::ofstream output(temporary, std::ios::binary | std::ios::trunc);
        output.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        if (!output) {
            std::cerr << argv[2] << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot be written\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
