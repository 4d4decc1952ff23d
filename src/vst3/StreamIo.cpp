#include "vst3/StreamIo.h"

#include "vst3/ComFace.h"

#include <algorithm>
#include <climits>

namespace vst3 {

bool readStream(v3_bstream** stream, std::vector<std::uint8_t>& bytes, std::size_t limit)
{
    bytes.clear();
    if (stream == nullptr)
        return false;
    constexpr std::size_t chunk = 64 * 1024;
    for (;;) {
        const std::size_t start = bytes.size();
        if (start > limit)
            return false;
        bytes.resize(start + chunk);
        std::int32_t got = 0;
        const v3_result result = methods(stream)->read(stream, bytes.data() + start, chunk, &got);
        got = std::clamp<std::int32_t>(got, 0, chunk);
        bytes.resize(start + static_cast<std::size_t>(got));
        if (result != V3_OK)
            return got > 0 || start > 0 ? bytes.size() <= limit : false;
        if (got == 0)
            return bytes.size() <= limit;
    }
}

bool writeStream(v3_bstream** stream, const void* data, std::size_t size)
{
    if (stream == nullptr)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(size, INT_MAX));
        std::int32_t written = 0;
        if (methods(stream)->write(stream, const_cast<std::uint8_t*>(bytes), piece, &written) != V3_OK
            || written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(std::min(written, piece));
    }
    return true;
}

} // namespace vst3
