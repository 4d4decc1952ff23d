#include "tuning/TuningState.h"

namespace tuningbytes {

namespace {

void appendInteger(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void appendText(std::vector<unsigned char>& out, const std::string& text)
{
    appendInteger(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data(data), size(size) {}

    bool integer(std::uint32_t& value)
    {
        if (size - at < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | data[at + static_cast<std::size_t>(i)];
        at += 4;
        return true;
    }

    bool text(std::string& value)
    {
        std::uint32_t length = 0;
        if (!integer(length) || length > maximumText || size - at < length)
            return false;
        value.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return true;
    }

    bool atEnd() const { return at == size; }

private:
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
};

} // namespace

void append(const TuningState& state, std::vector<unsigned char>& out)
{
    appendInteger(out, static_cast<std::uint32_t>(state.source));
    appendInteger(out, state.followWhileHeld ? 1u : 0u);
    appendText(out, state.scaleText);
    appendText(out, state.mapText);
}

bool read(const unsigned char* data, std::size_t size, TuningState& state)
{
    if (data == nullptr)
        return false;
    Cursor cursor(data, size);
    std::uint32_t source = 0;
    std::uint32_t flags = 0;
    TuningState read;
    if (!cursor.integer(source) || source > 2 || !cursor.integer(flags) || (flags & ~1u) != 0 ||
        !cursor.text(read.scaleText) || !cursor.text(read.mapText) || !cursor.atEnd())
        return false;
    read.source = static_cast<TuningState::Source>(source);
    read.followWhileHeld = (flags & 1u) != 0;
    state = std::move(read);
    return true;
}

} // namespace tuningbytes
