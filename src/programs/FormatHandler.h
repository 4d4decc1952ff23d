#pragma once

#include "programs/FileExtension.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

// A reader and writer of one file format for one kind of image, known by
// the extension it is registered under. The handlers are process-wide
// constants, there from library load on and shared by every instance.
template <typename Image> class FormatHandler {
public:
    constexpr explicit FormatHandler(const char* extension) : extension_(extension) {}
    constexpr virtual ~FormatHandler() = default;
    FormatHandler(const FormatHandler&) = delete;
    FormatHandler& operator=(const FormatHandler&) = delete;

    const char* extension() const { return extension_; }

    // False when the file cannot be read or is not an image of this kind.
    virtual bool read(Image& image, const std::string& path) const = 0;
    // False when the file could not be written; whatever was there stays.
    virtual bool write(Image& image, const std::string& path) const = 0;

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
