#include "platform/BitmapResources.h"
#include "platform/Resources.h"

#include <zlib.h>

#include <string>

namespace platform {

namespace {

// Far above the largest bitmap (the background at 300 %, under 3 MB): a
// damaged size field must not make the editor ask for gigabytes.
constexpr std::size_t largestBitmapFile = 32u << 20;

} // namespace

std::vector<unsigned char> unpackResource(const unsigned char* data, std::size_t size, std::size_t limit)
{
    if (data == nullptr || size <= 4)
        return {};
    std::size_t unpacked = 0;
    for (int i = 3; i >= 0; --i)
        unpacked = (unpacked << 8) | data[i];
    if (unpacked == 0 || unpacked > limit)
        return {};
    std::vector<unsigned char> bytes(unpacked);
    uLongf written = static_cast<uLongf>(unpacked);
    if (uncompress(bytes.data(), &written, data + 4, static_cast<uLong>(size - 4)) != Z_OK || written != unpacked)
        return {};
    return bytes;
}

BitmapPixels loadScaledBitmapResource(int id, int percent)
{
    const std::string name = "B" + std::to_string(id) + "_" + std::to_string(percent);
    const Resource resource = findResource("SCALEDBITMAP", name.c_str());
    const std::vector<unsigned char> file = unpackResource(resource.data, resource.size, largestBitmapFile);
    return decodeBitmap(file.data(), file.size());
}

} // namespace platform
