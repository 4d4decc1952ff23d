#pragma once

#include "platform/FileAccess.h"
#include "programs/FileExtension.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// A reader and writer of one file format for one kind of image, known by
// the extension it is registered under. The handlers are process-wide
// constants, there from library load on and shared by every instance.
// Files are read whole and written whole: a format only says how an image
// becomes bytes and back.
template <typename Image> class FormatHandler {
public:
    // Far above a bank of 64 programs with 62 values (19612 bytes); a larger
    // file is not one of ours and is refused before it is read.
    static constexpr std::size_t maximumFileSize = 1 << 20;

    constexpr explicit FormatHandler(const char* extension) : extension_(extension) {}
    constexpr virtual ~FormatHandler() = default;
    FormatHandler(const FormatHandler&) = delete;
    FormatHandler& operator=(const FormatHandler&) = delete;

    const char* extension() const { return extension_; }

    // False when the file cannot be read (missing, not a regular file, above
    // maximumFileSize) or is not an image of this kind.
    virtual bool read(Image& image, const std::string& path) const
    {
        std::vector<unsigned char> contents;
        return platform::readFileBounded(path, maximumFileSize, contents) == platform::ReadResult::ok &&
               readFromMemory(image, contents.data(), contents.size());
    }

    // False when the file could not be written. The image goes to a temporary
    // file that replaces path only once complete, so a failure leaves the old
    // file intact.
    virtual bool write(Image& image, const std::string& path) const
    {
        const std::vector<unsigned char> bytes = writeToMemory(image);
        return platform::writeFileAtomically(path, bytes.data(), bytes.size(), 0666);
    }

    // Fills the image from the file image in data[0..size); never reads
    // outside the data.
    virtual bool readFromMemory(Image& image, const void* data, std::size_t size) const = 0;
    virtual std::vector<unsigned char> writeToMemory(Image& image) const = 0;

private:
    const char* extension_;
};

// An image's table from extension to handler. Holds a few entries in place,
// so making an image allocates nothing for it.
template <typename Image> class FormatTable {
public:
    using Handler = FormatHandler<Image>;
    static constexpr std::size_t capacity = 4;

    void add(const Handler& handler)
    {
        if (count < capacity)
            entries[count++] = &handler;
    }

    const Handler* find(const std::string& extension) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (extension == entries[i]->extension())
                return entries[i];
        return nullptr;
    }

    // Reads path through the handler for its extension; false without one.
    bool load(Image& image, const std::string& path) const
    {
        const Handler* handler = find(fileExtension(path));
        return handler != nullptr && handler->read(image, path);
    }

    // Writes path through the handler for its extension; an unknown
    // extension writes nothing and, like a failed write, says nothing.
    void save(Image& image, const std::string& path) const
    {
        if (const Handler* handler = find(fileExtension(path)))
            handler->write(image, path);
    }

private:
    std::array<const Handler*, capacity> entries{};
    std::size_t count = 0;
};
