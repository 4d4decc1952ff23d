#include "tuning/TextLines.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

bool TextLines::next(std::string_view& line, int& number)
{
    while (position < text.size()) {
        const std::size_t start = position;
        std::size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        position = end;
        if (position < text.size() && text[position] == '\r')
            ++position;
        if (position < text.size() && text[position] == '\n')
            ++position;
        ++lineNumber;
        const std::string_view candidate = text.substr(start, end - start);
        if (!candidate.empty() && candidate.front() == '!')
            continue;
        line = candidate;
        number = lineNumber;
        return true;
    }
    return false;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

} // namespace

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

std::string_view firstWord(std::string_view line)
{
    line = trimmed(line);
    std::size_t end = 0;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(0, end);
}

bool parseInteger(std::string_view word, int& value)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    int parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    value = parsed;
    return true;
}

bool parseDecimal(std::string_view word, double& value)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    // Digits, one point, a leading minus: nothing from_chars would also take
    // (exponents, "inf", "nan") belongs in a tuning file.
    std::size_t digits = 0;
    int points = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(c == '-' && i == 0))
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
