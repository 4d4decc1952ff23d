#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The lines of a tuning file that carry data: comment lines ('!' first) are
// passed over, each line comes with its number for the messages. Line ends
// may be LF, CR LF or CR alone.
class TextLines {
public:
    explicit TextLines(std::string_view text) : text(text) {}

    // The next line that is not a comment; false at the end of the text.
    bool next(std::string_view& line, int& number);

private:
    std::string_view text;
    std::size_t position = 0;
    int lineNumber = 0;
};

// The line without surrounding blanks.
std::string_view trimmed(std::string_view line);
// The line's first word (up to a blank), after leading blanks.
std::string_view firstWord(std::string_view line);
// A whole decimal integer, sign allowed; false for anything else or a value
// beyond the int range.
bool parseInteger(std::string_view word, int& value);
// A decimal number as Scala writes one ("100.0", "-3.5", "1e2" is refused);
// false for anything else.
bool parseDecimal(std::string_view word, double& value);
