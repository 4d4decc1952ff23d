#pragma once

#include "programs/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstddef>

// One complete sound: a value per parameter and a name of at most 23 characters.
struct ProgramRecord {
    static constexpr std::size_t nameSize = 24;

    ProgramRecord();

    float values[parameters::count];
    char name[nameSize];

    // Copies at most 23 characters of text and terminates the name.
    void setName(const char* text);

    // A value may be written by the audio thread (MIDI learn) while the
    // user-interface thread reads or replaces the record: each moves whole.
    float valueAt(int index) const
    {
        return std::atomic_ref<float>(const_cast<float&>(values[index])).load(std::memory_order_relaxed);
    }
    void storeValue(int index, float value)
    {
        std::atomic_ref<float>(values[index]).store(value, std::memory_order_relaxed);
    }
    // The other record's values and name, value by value as above.
    void assign(const ProgramRecord& other);

    // A value as a file brings it, kept inside 0..1 (NaN becomes 0): the
    // engine's mapping is defined on 0..1 only, and a damaged file must not
    // make the voice play NaN into the host.
    static float valueFromFile(float value) { return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f; }

    // Programs saved before the menus stored entry/100 spread their choices
    // over 0..1; their format marker is below this.
    static constexpr float currentFormatThreshold = 0.9001f;
    bool isOldFormat() const { return valueAt(parameters::formatMarker) < currentFormatThreshold; }
    // Rewrites the choices of an old-format program into entry/100.
    void convertFromOldFormat();
};

// The 64 programs of one plug-in instance.
class ProgramBank {
public:
    static constexpr int size = 64;

    static constexpr bool contains(int index) { return index >= 0 && index < size; }

    ProgramRecord& operator[](int index) { return records[static_cast<std::size_t>(index)]; }
    const ProgramRecord& operator[](int index) const { return records[static_cast<std::size_t>(index)]; }

private:
    std::array<ProgramRecord, size> records{};
};

// The process-wide "Copy Program" clipboard: a reference to a slot of some
// instance, not a copy, so a paste takes what the slot holds at paste time.
// Every instance empties it when destroyed, so it never outlives its slot.
// User-interface thread only.
extern ProgramRecord* programClipboard;
