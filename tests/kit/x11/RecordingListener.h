/*
 * Turns each listener call into an Event appended to one list, which a test then searches by kind.
 * Every override goes through record(), so the list keeps the order in which the calls came.
 */
#pragma once

#include "kit/NativeWindow.h"

#include <string>
#include <vector>

namespace kit::testing {

// A window listener that writes down everything it is told, for tests of a
// window backend.
class RecordingListener : public WindowListener {
public:
    enum class Kind { kDown, kUp, kMoved, kWheel, kKey, kDrop, kExposed, kFocusLost };

    // Fields that a kind does not use keep their defaults, or 0 where record() is passed zeros.
    struct Event {
        Kind kind = Kind::kMoved;
        int x = 0;
        int y = 0;
        unsigned state = 0;
        float distance = 0;
        Key key = Key::kOther;
        char character = 0;
        std::vector<std::string> paths;
    };

    // What keyDown answers: whether the keys are used.
    bool usesKeys = true;
    std::vector<Event> events;

    void mouseDown(int x, int y, unsigned state) override { record(Kind::kDown, x, y, state); }
    void mouseUp(int x, int y, unsigned state) override { record(Kind::kUp, x, y, state); }
    void mouseMoved(int x, int y, unsigned state) override { record(Kind::kMoved, x, y, state); }
    void wheel(int x, int y, float distance, unsigned state) override
    {
        record(Kind::kWheel, x, y, state).distance = distance;
    }
    bool keyDown(const KeyEvent& key) override
    {
        // The reference points into the vector, so it is filled in at once, before another event
        // can move the storage.
        Event& event = record(Kind::kKey, 0, 0, key.state);
        event.key = key.key;
        event.character = key.character;
        return usesKeys;
    }
    void filesDropped(int x, int y, const std::vector<std::string>& paths) override
    {
        record(Kind::kDrop, x, y, 0).paths = paths;
    }
    // Only the area's top-left corner is kept, not its size.
    void exposed(const PixelRect& area) override { record(Kind::kExposed, area.left, area.top, 0); }
    void focusLost() override { record(Kind::kFocusLost, 0, 0, 0); }

    int count(Kind kind) const
    {
        int found = 0;
        for (const Event& event : events)
            found += event.kind == kind ? 1 : 0;
        return found;
    }
    // Searches from the newest event back and gives nullptr when there is none. The pointer is
    // good only until the next event or clear(), as either can invalidate it.
    const Event* last(Kind kind) const
    {
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            if (event->kind == kind)
                return &*event;
        return nullptr;
    }
    void clear() { events.clear(); }

private:
    // Appends an event with the common fields set and returns it, so that callers can add what is
    // special to their kind.
    Event& record(Kind kind, int x, int y, unsigned state)
    {
        Event& event = events.emplace_back();
        event.kind = kind;
        event.x = x;
        event.y = y;
        event.state = state;
        return event;
    }
};

} // namespace kit::testing
