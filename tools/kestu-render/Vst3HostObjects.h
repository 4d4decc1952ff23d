#pragma once

// The host's side of VST 3's interfaces, as an offline host needs them: the
// parameter changes and events handed over with a block, a memory stream for
// states, the host application and the component handler that records what
// the plug-in tells it. Each object lives as long as the host that owns it;
// reference counts are not needed for that and are ignored.

#include "vst3/ComFace.h"
#include "vst3/Vst3Interfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace render {

// One parameter's points within a block.
class HostValueQueue {
public:
    HostValueQueue();
    v3_param_value_queue** asInterface() { return reinterpret_cast<v3_param_value_queue**>(&face_); }

    void reset(v3_param_id id)
    {
        id_ = id;
        points_.clear();
    }
    v3_param_id id() const { return id_; }
    void add(std::int32_t offset, double value) { points_.push_back({offset, value}); }

    struct Point {
        std::int32_t offset;
        double value;
    };
    const std::vector<Point>& points() const { return points_; }

private:
    static HostValueQueue& of(void* self) { return vst3::ComFace<v3_param_value_queue_cpp, HostValueQueue>::of(self); }
    static v3_param_id V3_API paramId(void* self);
    static std::int32_t V3_API pointCount(void* self);
    static v3_result V3_API point(void* self, std::int32_t index, std::int32_t* offset, double* value);
    static v3_result V3_API addPoint(void* self, std::int32_t offset, double value, std::int32_t* index);
    static const v3_param_value_queue_cpp vtable;

    vst3::ComFace<v3_param_value_queue_cpp, HostValueQueue> face_;
    v3_param_id id_ = 0;
    std::vector<Point> points_;
};

// The parameter changes of one block, input or output.
class HostParameterChanges {
public:
    HostParameterChanges();
    v3_param_changes** asInterface() { return reinterpret_cast<v3_param_changes**>(&face_); }

    void clear() { used_ = 0; }
    // The queue of `id`, made when the block has none yet.
    HostValueQueue& queueFor(v3_param_id id);
    std::size_t size() const { return used_; }
    HostValueQueue& at(std::size_t index) { return *queues_[index]; }

private:
    static HostParameterChanges& of(void* self)
    {
        return vst3::ComFace<v3_param_changes_cpp, HostParameterChanges>::of(self);
    }
    static std::int32_t V3_API count(void* self);
    static v3_param_value_queue** V3_API data(void* self, std::int32_t index);
    static v3_param_value_queue** V3_API addData(void* self, v3_param_id* id, std::int32_t* index);
    static const v3_param_changes_cpp vtable;

    vst3::ComFace<v3_param_changes_cpp, HostParameterChanges> face_;
    std::vector<std::unique_ptr<HostValueQueue>> queues_;
    std::size_t used_ = 0;
};

// The note events of one block.
class HostEventList {
public:
    HostEventList();
    v3_event_list** asInterface() { return reinterpret_cast<v3_event_list**>(&face_); }
    void clear() { events_.clear(); }
    void add(const v3_event& event) { events_.push_back(event); }
    std::size_t size() const { return events_.size(); }

private:
    static HostEventList& of(void* self) { return vst3::ComFace<v3_event_list_cpp, HostEventList>::of(self); }
    static std::uint32_t V3_API count(void* self);
    static v3_result V3_API event(void* self, std::int32_t index, v3_event* event);
    static v3_result V3_API addEvent(void* self, v3_event* event);
    static const v3_event_list_cpp vtable;

    vst3::ComFace<v3_event_list_cpp, HostEventList> face_;
    std::vector<v3_event> events_;
};

// A stream over bytes in memory: what a host saves and loads a state with.
class MemoryStream {
public:
    MemoryStream();
    explicit MemoryStream(std::vector<std::uint8_t> bytes);
    v3_bstream** asInterface() { return reinterpret_cast<v3_bstream**>(&face_); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    struct Vtable {
        v3_funknown unknown;
        v3_bstream stream;
    };
    static MemoryStream& of(void* self) { return vst3::ComFace<Vtable, MemoryStream>::of(self); }
    static v3_result V3_API read(void* self, void* buffer, std::int32_t size, std::int32_t* done);
    static v3_result V3_API write(void* self, void* buffer, std::int32_t size, std::int32_t* done);
    static v3_result V3_API seek(void* self, std::int64_t position, std::int32_t mode, std::int64_t* result);
    static v3_result V3_API tell(void* self, std::int64_t* position);
    static const Vtable vtable;

    vst3::ComFace<Vtable, MemoryStream> face_;
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// What the plug-in told its host through the component handler.
struct HandlerRecord {
    enum Kind { begin, perform, end, restart, programListChanged };
    Kind kind;
    v3_param_id id;
    double value;
    std::int32_t flags;
};

// The host application (its name) and the component handler (recording
// every call, and answering the unit handler's too).
class HostContext {
public:
    HostContext();
    v3_funknown** application() { return reinterpret_cast<v3_funknown**>(&applicationFace_); }
    v3_component_handler** handler() { return reinterpret_cast<v3_component_handler**>(&handlerFace_); }

    std::vector<HandlerRecord> records;
    // Called on every restartComponent, before it is recorded.
    std::function<void(std::int32_t)> onRestart;

private:
    struct ApplicationVtable {
        v3_funknown unknown;
        v3_host_application application;
    };
    struct HandlerVtable {
        v3_funknown unknown;
        v3_component_handler handler;
    };
    static v3_result V3_API applicationQuery(void* self, const v3_tuid iid, void** object);
    static v3_result V3_API handlerQuery(void* self, const v3_tuid iid, void** object);
    static v3_result V3_API name(void* self, v3_str_128 name);
    static v3_result V3_API createInstance(void* self, v3_tuid classId, v3_tuid iid, void** object);
    static v3_result V3_API beginEdit(void* self, v3_param_id id);
    static v3_result V3_API performEdit(void* self, v3_param_id id, double value);
    static v3_result V3_API endEdit(void* self, v3_param_id id);
    static v3_result V3_API restartComponent(void* self, std::int32_t flags);
    static v3_result V3_API unitSelection(void* self, std::int32_t unit);
    static v3_result V3_API programListChange(void* self, std::int32_t list, std::int32_t program);
    static const ApplicationVtable applicationVtable;
    static const HandlerVtable handlerVtable;
    static const vst3::UnitHandlerVtable unitHandlerVtable;

    vst3::ComFace<ApplicationVtable, HostContext> applicationFace_;
    vst3::ComFace<HandlerVtable, HostContext> handlerFace_;
    vst3::ComFace<vst3::UnitHandlerVtable, HostContext> unitHandlerFace_;
};

} // namespace render
