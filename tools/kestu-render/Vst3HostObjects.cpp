#include "Vst3HostObjects.h"

#include "vst3/Utf16Text.h"

#include <algorithm>
#include <cstring>

namespace render {

namespace {

// Every host object here answers FUnknown and its own interface only.
template <class Face>
v3_result V3_API queryOwn(void* self, const v3_tuid iid, void** object, const v3_tuid own)
{
    if (vst3::sameIid(iid, v3_funknown_iid) || vst3::sameIid(iid, own)) {
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

std::uint32_t V3_API noRef(void*) { return 1; }

v3_result V3_API queueQuery(void* self, const v3_tuid iid, void** object)
{
    return queryOwn<void>(self, iid, object, v3_param_value_queue_iid);
}
v3_result V3_API changesQuery(void* self, const v3_tuid iid, void** object)
{
    return queryOwn<void>(self, iid, object, v3_param_changes_iid);
}
v3_result V3_API eventsQuery(void* self, const v3_tuid iid, void** object)
{
    return queryOwn<void>(self, iid, object, v3_event_list_iid);
}
v3_result V3_API streamQuery(void* self, const v3_tuid iid, void** object)
{
    return queryOwn<void>(self, iid, object, v3_bstream_iid);
}

} // namespace

// --- value queue ---

const v3_param_value_queue_cpp HostValueQueue::vtable = {
    {queueQuery, noRef, noRef},
    {paramId, pointCount, point, addPoint},
};

HostValueQueue::HostValueQueue() : face_{&vtable, this} { points_.reserve(64); }

v3_param_id V3_API HostValueQueue::paramId(void* self) { return of(self).id_; }

std::int32_t V3_API HostValueQueue::pointCount(void* self) { return static_cast<std::int32_t>(of(self).points_.size()); }

v3_result V3_API HostValueQueue::point(void* self, std::int32_t index, std::int32_t* offset, double* value)
{
    HostValueQueue& q = of(self);
    if (index < 0 || static_cast<std::size_t>(index) >= q.points_.size() || offset == nullptr || value == nullptr)
        return V3_INVALID_ARG;
    *offset = q.points_[static_cast<std::size_t>(index)].offset;
    *value = q.points_[static_cast<std::size_t>(index)].value;
    return V3_OK;
}

v3_result V3_API HostValueQueue::addPoint(void* self, std::int32_t offset, double value, std::int32_t* index)
{
    HostValueQueue& q = of(self);
    q.points_.push_back({offset, value});
    if (index != nullptr)
        *index = static_cast<std::int32_t>(q.points_.size() - 1);
    return V3_OK;
}

// --- parameter changes ---

const v3_param_changes_cpp HostParameterChanges::vtable = {
    {changesQuery, noRef, noRef},
    {count, data, addData},
};

HostParameterChanges::HostParameterChanges() : face_{&vtable, this} {}

HostValueQueue& HostParameterChanges::queueFor(v3_param_id id)
{
    for (std::size_t i = 0; i < used_; ++i)
        if (queues_[i]->id() == id)
            return *queues_[i];
    if (used_ == queues_.size())
        queues_.push_back(std::make_unique<HostValueQueue>());
    HostValueQueue& q = *queues_[used_++];
    q.reset(id);
    return q;
}

std::int32_t V3_API HostParameterChanges::count(void* self) { return static_cast<std::int32_t>(of(self).used_); }

v3_param_value_queue** V3_API HostParameterChanges::data(void* self, std::int32_t index)
{
    HostParameterChanges& c = of(self);
    if (index < 0 || static_cast<std::size_t>(index) >= c.used_)
        return nullptr;
    return c.queues_[static_cast<std::size_t>(index)]->asInterface();
}

v3_param_value_queue** V3_API HostParameterChanges::addData(void* self, v3_param_id* id, std::int32_t* index)
{
    if (id == nullptr)
        return nullptr;
    HostParameterChanges& c = of(self);
    HostValueQueue& q = c.queueFor(*id);
    if (index != nullptr)
        for (std::size_t i = 0; i < c.used_; ++i)
            if (c.queues_[i].get() == &q)
                *index = static_cast<std::int32_t>(i);
    return q.asInterface();
}

// --- events ---

const v3_event_list_cpp HostEventList::vtable = {
    {eventsQuery, noRef, noRef},
    {count, event, addEvent},
};

HostEventList::HostEventList() : face_{&vtable, this} { events_.reserve(256); }

std::uint32_t V3_API HostEventList::count(void* self) { return static_cast<std::uint32_t>(of(self).events_.size()); }

v3_result V3_API HostEventList::event(void* self, std::int32_t index, v3_event* event)
{
    HostEventList& l = of(self);
    if (event == nullptr || index < 0 || static_cast<std::size_t>(index) >= l.events_.size())
        return V3_INVALID_ARG;
    *event = l.events_[static_cast<std::size_t>(index)];
    return V3_OK;
}

v3_result V3_API HostEventList::addEvent(void* self, v3_event* event)
{
    if (event == nullptr)
        return V3_INVALID_ARG;
    of(self).events_.push_back(*event);
    return V3_OK;
}

// --- memory stream ---

const MemoryStream::Vtable MemoryStream::vtable = {
    {streamQuery, noRef, noRef},
    {read, write, seek, tell},
};

MemoryStream::MemoryStream() : face_{&vtable, this} {}
MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : face_{&vtable, this}, bytes_(std::move(bytes)) {}

v3_result V3_API MemoryStream::read(void* self, void* buffer, std::int32_t size, std::int32_t* done)
{
    MemoryStream& s = of(self);
    if (buffer == nullptr || size < 0)
        return V3_INVALID_ARG;
    const std::size_t n = std::min(static_cast<std::size_t>(size), s.bytes_.size() - s.position_);
    if (n > 0)
        std::memcpy(buffer, s.bytes_.data() + s.position_, n);
    s.position_ += n;
    if (done != nullptr)
        *done = static_cast<std::int32_t>(n);
    return V3_OK;
}

v3_result V3_API MemoryStream::write(void* self, void* buffer, std::int32_t size, std::int32_t* done)
{
    MemoryStream& s = of(self);
    if (buffer == nullptr || size < 0)
        return V3_INVALID_ARG;
    const auto n = static_cast<std::size_t>(size);
    if (s.position_ + n > s.bytes_.size())
        s.bytes_.resize(s.position_ + n);
    std::memcpy(s.bytes_.data() + s.position_, buffer, n);
    s.position_ += n;
    if (done != nullptr)
        *done = size;
    return V3_OK;
}

v3_result V3_API MemoryStream::seek(void* self, std::int64_t position, std::int32_t mode, std::int64_t* result)
{
    MemoryStream& s = of(self);
    std::int64_t base = 0;
    if (mode == V3_SEEK_CUR)
        base = static_cast<std::int64_t>(s.position_);
    else if (mode == V3_SEEK_END)
        base = static_cast<std::int64_t>(s.bytes_.size());
    const std::int64_t target = base + position;
    if (target < 0 || target > static_cast<std::int64_t>(s.bytes_.size()))
        return V3_INVALID_ARG;
    s.position_ = static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return V3_OK;
}

v3_result V3_API MemoryStream::tell(void* self, std::int64_t* position)
{
    if (position == nullptr)
        return V3_INVALID_ARG;
    *position = static_cast<std::int64_t>(of(self).position_);
    return V3_OK;
}

// --- host application and component handler ---

const HostContext::ApplicationVtable HostContext::applicationVtable = {
    {applicationQuery, noRef, noRef},
    {name, createInstance},
};
const HostContext::HandlerVtable HostContext::handlerVtable = {
    {handlerQuery, noRef, noRef},
    {beginEdit, performEdit, endEdit, restartComponent},
};
const vst3::UnitHandlerVtable HostContext::unitHandlerVtable = {
    {handlerQuery, noRef, noRef},
    {unitSelection, programListChange},
};

HostContext::HostContext()
    : applicationFace_{&applicationVtable, this}, handlerFace_{&handlerVtable, this},
      unitHandlerFace_{&unitHandlerVtable, this}
{
}

v3_result V3_API HostContext::applicationQuery(void* self, const v3_tuid iid, void** object)
{
    return queryOwn<void>(self, iid, object, v3_host_application_iid);
}

v3_result V3_API HostContext::handlerQuery(void* self, const v3_tuid iid, void** object)
{
    // Both faces answer for both interfaces; they share one owner.
    auto& owner = *static_cast<vst3::ComFace<HandlerVtable, HostContext>*>(self)->owner;
    if (vst3::sameIid(iid, v3_funknown_iid) || vst3::sameIid(iid, v3_component_handler_iid)) {
        *object = &owner.handlerFace_;
        return V3_OK;
    }
    if (vst3::sameIid(iid, vst3::unitHandlerIid)) {
        *object = &owner.unitHandlerFace_;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

v3_result V3_API HostContext::name(void*, v3_str_128 name)
{
    vst3::toUtf16("kestu-render", name, 128);
    return V3_OK;
}

v3_result V3_API HostContext::createInstance(void*, v3_tuid, v3_tuid, void** object)
{
    if (object != nullptr)
        *object = nullptr;
    return V3_NO_INTERFACE;
}

namespace {
HostContext& contextOf(void* self) { return *static_cast<vst3::ComFace<void, HostContext>*>(self)->owner; }
} // namespace

v3_result V3_API HostContext::beginEdit(void* self, v3_param_id id)
{
    contextOf(self).records.push_back({HandlerRecord::begin, id, 0.0, 0});
    return V3_OK;
}

v3_result V3_API HostContext::performEdit(void* self, v3_param_id id, double value)
{
    contextOf(self).records.push_back({HandlerRecord::perform, id, value, 0});
    return V3_OK;
}

v3_result V3_API HostContext::endEdit(void* self, v3_param_id id)
{
    contextOf(self).records.push_back({HandlerRecord::end, id, 0.0, 0});
    return V3_OK;
}

v3_result V3_API HostContext::restartComponent(void* self, std::int32_t flags)
{
    HostContext& c = contextOf(self);
    if (c.onRestart)
        c.onRestart(flags);
    c.records.push_back({HandlerRecord::restart, 0, 0.0, flags});
    return V3_OK;
}

v3_result V3_API HostContext::unitSelection(void*, std::int32_t) { return V3_OK; }

v3_result V3_API HostContext::programListChange(void* self, std::int32_t list, std::int32_t program)
{
    contextOf(self).records.push_back({HandlerRecord::programListChanged, static_cast<v3_param_id>(list), 0.0, program});
    return V3_OK;
}

} // namespace render
