#include "tuning/ScalaScale.h"

#include "tuning/TextLines.h"

#include <cmath>

double ScalaScale::centsOf(long long degree) const
{
    const long long count = size();
    long long periods = degree / count;
    long long step = degree % count;
    if (step < 0) {
        step += count;
        --periods;
    }
    const double within = step == 0 ? 0.0 : degrees[static_cast<std::size_t>(step - 1)];
    return within + static_cast<double>(periods) * period();
}

ScalaScale ScalaScale::equalTemperament()
{
    ScalaScale scale;
    scale.description = "12-TET";
    for (int i = 1; i <= 12; ++i)
        scale.degrees.push_back(100.0 * i);
    return scale;
}

namespace {

// One degree's value: cents when it has a point, else a ratio n/d or n.
bool readDegree(std::string_view word, double& cents, std::string& fault)
{
    if (word.find('.') != std::string_view::npos) {
        if (!parseDecimal(word, cents)) {
            fault = "\"" + std::string(word) + "\" is not a value in cents";
            return false;
        }
        return true;
    }
    const std::size_t slash = word.find('/');
    const std::string_view top = word.substr(0, slash);
    const std::string_view bottom = slash == std::string_view::npos ? std::string_view("1") : word.substr(slash + 1);
    double numerator = 0.0;
    double denominator = 0.0;
    // Ratios are whole numbers; parseDecimal takes them without a point, and
    // doubles hold far longer ones than int would.
    if (top.find('-') != std::string_view::npos || bottom.find('-') != std::string_view::npos ||
        !parseDecimal(top, numerator) || !parseDecimal(bottom, denominator)) {
        fault = "\"" + std::string(word) + "\" is neither cents nor a ratio";
        return false;
    }
    if (!(numerator > 0.0) || !(denominator > 0.0)) {
        fault = "the ratio " + std::string(word) + " is not positive";
        return false;
    }
    cents = 1200.0 * std::log2(numerator / denominator);
    if (!std::isfinite(cents)) {
        fault = "the ratio " + std::string(word) + " is out of range";
        return false;
    }
    return true;
}

} // namespace

bool readScalaScale(std::string_view text, ScalaScale& scale, ReadError& error)
{
    TextLines lines(text);
    std::string_view line;
    int number = 0;
    ScalaScale read;
    if (!lines.next(line, number)) {
        error = {0, "the file has no description line"};
        return false;
    }
    read.description = std::string(trimmed(line));

    if (!lines.next(line, number)) {
        error = {number + 1, "the number of notes is missing"};
        return false;
    }
    int count = 0;
    if (!parseInteger(firstWord(line), count)) {
        error = {number, "\"" + std::string(trimmed(line)) + "\" is not a number of notes"};
        return false;
    }
    if (count < 1 || count > ScalaScale::maximumDegrees) {
        error = {number, "a scale of " + std::to_string(count) + " notes is not played (1 to " +
                             std::to_string(ScalaScale::maximumDegrees) + ")"};
        return false;
    }
    const int countLine = number;
    for (int i = 0; i < count; ++i) {
        if (!lines.next(line, number)) {
            error = {countLine, "the scale has " + std::to_string(i) + " of its " + std::to_string(count) + " notes"};
            return false;
        }
        double cents = 0.0;
        std::string fault;
        const std::string_view word = firstWord(line);
        if (word.empty()) {
            error = {number, "a note is missing"};
            return false;
        }
        if (!readDegree(word, cents, fault)) {
            error = {number, fault};
            return false;
        }
        read.degrees.push_back(cents);
    }
    scale = std::move(read);
    return true;
}
