#include "Vst3Host.h"

#include "vst3/Utf16Text.h"

#include <cstddef>
#include <cstring>
#include <sys/stat.h>

namespace render {

namespace {

#ifdef _WIN32
using ModuleEntryProc = bool (*)();
constexpr const char* kEntryName = "InitDll";
constexpr const char* kExitName = "ExitDll";
#if defined(_WIN64)
constexpr const char* kArchitecture = "x86_64-win";
#else
constexpr const char* kArchitecture = "x86-win";
#endif
constexpr const char* kModuleSuffix = ".vst3";
#else
using ModuleEntryProc = bool (*)(void*);
constexpr const char* kEntryName = "ModuleEntry";
constexpr const char* kExitName = "ModuleExit";
constexpr const char* kArchitecture = "x86_64-linux";
constexpr const char* kModuleSuffix = ".so";
#endif
using ModuleExitProc = bool (*)();

// The library inside a bundle folder, or the path itself when it is a file
// (a single-file plug-in, as older Windows ones are).
std::string moduleOf(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0)
        throw HostError("plug-in " + path + " not found");
    if (!S_ISDIR(info.st_mode))
        return path;
    std::string bundle = path;
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\'))
        bundle.pop_back();
    const std::size_t slash = bundle.find_last_of("/\\");
    std::string name = bundle.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return bundle + "/Contents/" + kArchitecture + "/" + name + kModuleSuffix;
}

template <class T, class U>
T** query(U** object, const v3_tuid iid)
{
    T** result = nullptr;
    if (object == nullptr || v3_cpp_obj_query_interface(object, iid, &result) != V3_OK)
        return nullptr;
    return result;
}

v3_event noteEvent(std::int32_t offset, std::uint16_t type, int channel, int key, int velocity)
{
    v3_event e{};
    e.bus_index = 0;
    e.sample_offset = offset;
    e.type = type;
    if (type == V3_EVENT_NOTE_ON) {
        e.note_on.channel = static_cast<std::int16_t>(channel);
        e.note_on.pitch = static_cast<std::int16_t>(key);
        e.note_on.velocity = static_cast<float>(velocity) / 127.0f;
        e.note_on.note_id = -1;
    } else {
        e.note_off.channel = static_cast<std::int16_t>(channel);
        e.note_off.pitch = static_cast<std::int16_t>(key);
        e.note_off.velocity = static_cast<float>(velocity) / 127.0f;
        e.note_off.note_id = -1;
    }
    return e;
}

} // namespace

Vst3Host::Vst3Host(const std::string& bundlePath, double sampleRate, int blockSize)
{
    const std::string module = moduleOf(bundlePath);
    if (!library_.open(module))
        throw HostError("cannot load plug-in " + module + ": " + library_.error());
    try {
        auto* entry = reinterpret_cast<ModuleEntryProc>(library_.symbol(kEntryName));
#ifdef _WIN32
        entered_ = entry == nullptr || entry();
#else
        entered_ = entry == nullptr || entry(nullptr);
#endif
        if (!entered_)
            throw HostError(module + ": the module refused to start");
        auto* getFactory = reinterpret_cast<vst3::GetFactoryProc>(library_.symbol("GetPluginFactory"));
        if (getFactory == nullptr)
            throw HostError(module + " is not a VST 3 plug-in: it exports no GetPluginFactory");
        factory_ = getFactory();
        if (factory_ == nullptr)
            throw HostError(module + ": the plug-in gave no factory");

        // The first audio class.
        const std::int32_t classes = vst3::methods(factory_)->num_classes(factory_);
        for (std::int32_t i = 0; i < classes && component_ == nullptr; ++i) {
            v3_class_info info{};
            if (vst3::methods(factory_)->get_class_info(factory_, i, &info) != V3_OK
                || std::strncmp(info.category, "Audio Module Class", sizeof info.category) != 0)
                continue;
            void* object = nullptr;
            if (vst3::methods(factory_)->create_instance(factory_, info.class_id, v3_component_iid, &object) == V3_OK)
                component_ = static_cast<v3_component**>(object);
        }
        if (component_ == nullptr)
            throw HostError(module + ": no audio class could be made");
        if (v3_cpp_obj_initialize(component_, host_.application()) != V3_OK)
            throw HostError(module + ": the component refused to initialise");

        // Hosts ask the component for its controller first.
        controller_ = query<v3_edit_controller>(component_, v3_edit_controller_iid);
        if (controller_ == nullptr) {
            v3_tuid classId{};
            void* object = nullptr;
            if (vst3::methods(component_)->get_controller_class_id(component_, classId) == V3_OK
                && vst3::methods(factory_)->create_instance(factory_, classId, v3_edit_controller_iid, &object)
                       == V3_OK) {
                controller_ = static_cast<v3_edit_controller**>(object);
                separateController_ = true;
                v3_cpp_obj_initialize(controller_, host_.application());
            }
        }
        processor_ = query<v3_audio_processor>(component_, v3_audio_processor_iid);
        if (processor_ == nullptr)
            throw HostError(module + ": the component is no audio processor");
        if (controller_ != nullptr) {
            mapping_ = query<v3_midi_mapping>(controller_, v3_midi_mapping_iid);
            vst3::methods(controller_)->set_component_handler(controller_, host_.handler());
            if (separateController_) {
                std::vector<std::uint8_t> state;
                if (saveState(state)) {
                    MemoryStream stream(state);
                    vst3::methods(controller_)->set_component_state(controller_, stream.asInterface());
                }
            }
        }

        vst3::methods(component_)->activate_bus(component_, V3_AUDIO, V3_OUTPUT, 0, 1);
        vst3::methods(component_)->activate_bus(component_, V3_EVENT, V3_INPUT, 0, 1);
        v3_speaker_arrangement stereo = V3_SPEAKER_L | V3_SPEAKER_R;
        vst3::methods(processor_)->set_bus_arrangements(processor_, nullptr, 0, &stereo, 1);
        v3_process_setup setup{V3_REALTIME, V3_SAMPLE_32, blockSize, sampleRate};
        if (vst3::methods(processor_)->setup_processing(processor_, &setup) != V3_OK)
            throw HostError(module + ": the plug-in refused " + std::to_string(sampleRate) + " Hz, blocks of "
                            + std::to_string(blockSize));

        if (controller_ != nullptr) {
            const std::int32_t count = vst3::methods(controller_)->get_parameter_count(controller_);
            for (std::int32_t i = 0; i < count; ++i) {
                v3_param_info info{};
                if (vst3::methods(controller_)->get_parameter_info(controller_, i, &info) != V3_OK)
                    continue;
                if ((info.flags & V3_PARAM_PROGRAM_CHANGE) != 0) {
                    programId_ = info.param_id;
                    hasProgramId_ = true;
                    programCount_ = info.step_count + 1;
                } else if ((info.flags & V3_PARAM_IS_HIDDEN) == 0) {
                    shownIds_.push_back(info.param_id);
                }
            }
        }
    } catch (...) {
        release();
        throw;
    }
    outputs_.assign(2, std::vector<float>(std::size_t(blockSize), 0.0f));
    for (auto& channel : outputs_)
        outputPointers_.push_back(channel.data());
}

Vst3Host::~Vst3Host() { release(); }

void Vst3Host::release()
{
    if (component_ != nullptr)
        stop();
    if (controller_ != nullptr) {
        vst3::methods(controller_)->set_component_handler(controller_, nullptr);
        vst3::releaseInterface(mapping_);
        if (separateController_)
            v3_cpp_obj_terminate(controller_);
        vst3::releaseInterface(controller_);
    }
    vst3::releaseInterface(processor_);
    if (component_ != nullptr) {
        v3_cpp_obj_terminate(component_);
        vst3::releaseInterface(component_);
    }
    mapping_ = nullptr;
    controller_ = nullptr;
    processor_ = nullptr;
    component_ = nullptr;
    factory_ = nullptr;
    if (entered_) {
        if (auto* exit = reinterpret_cast<ModuleExitProc>(library_.symbol(kExitName)))
            exit();
        entered_ = false;
    }
    library_.close();
}

bool Vst3Host::programParameter(v3_param_id& id) const
{
    id = programId_;
    return hasProgramId_;
}

void Vst3Host::queueChange(v3_param_id id, std::int32_t offset, double value)
{
    inputChanges_.queueFor(id).add(offset, value);
}

void Vst3Host::setProgram(int program)
{
    if (!hasProgramId_ || programCount_ < 2)
        return;
    const double value = static_cast<double>(program) / (programCount_ - 1);
    queueChange(programId_, 0, value);
    if (controller_ != nullptr)
        vst3::methods(controller_)->set_parameter_normalised(controller_, programId_, value);
}

void Vst3Host::setParameter(int index, float value)
{
    const v3_param_id id = shownIds_[std::size_t(index)];
    queueChange(id, 0, value);
    if (controller_ != nullptr)
        vst3::methods(controller_)->set_parameter_normalised(controller_, id, value);
}

void Vst3Host::start()
{
    if (active_)
        return;
    vst3::methods(component_)->set_active(component_, 1);
    vst3::methods(processor_)->set_processing(processor_, 1);
    active_ = true;
}

void Vst3Host::stop()
{
    if (!active_)
        return;
    vst3::methods(processor_)->set_processing(processor_, 0);
    vst3::methods(component_)->set_active(component_, 0);
    active_ = false;
}

v3_param_id Vst3Host::mappedId(std::int16_t channel, std::int16_t controller, bool& found)
{
    v3_param_id id = 0;
    found = mapping_ != nullptr
        && vst3::methods(mapping_)->get_midi_controller_assignment(mapping_, 0, channel, controller, &id) == V3_OK;
    return id;
}

void Vst3Host::processEvents(vst::VstEvents* events)
{
    if (events == nullptr)
        return;
    // The pointer array runs past the record's declared two entries.
    auto* const* slots = reinterpret_cast<vst::VstEvent* const*>(reinterpret_cast<const char*>(events)
                                                                  + offsetof(vst::VstEvents, events));
    for (vst::VstInt32 i = 0; i < events->numEvents; ++i) {
        const vst::VstEvent* event = slots[i];
        if (event == nullptr || event->type != vst::kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
        const auto status = static_cast<std::uint8_t>(midi->midiData[0]);
        const int channel = status & 0x0F;
        const int data1 = midi->midiData[1] & 0x7F;
        const int data2 = midi->midiData[2] & 0x7F;
        const std::int32_t offset = midi->deltaFrames;
        bool found = false;
        switch (status & 0xF0) {
        case 0x90:
            events_.add(noteEvent(offset, V3_EVENT_NOTE_ON, channel, data1, data2));
            break;
        case 0x80:
            events_.add(noteEvent(offset, V3_EVENT_NOTE_OFF, channel, data1, data2));
            break;
        case 0xB0: {
            const v3_param_id id = mappedId(static_cast<std::int16_t>(channel), static_cast<std::int16_t>(data1), found);
            if (found)
                queueChange(id, offset, data2 / 127.0);
            break;
        }
        case 0xD0: {
            const v3_param_id id = mappedId(static_cast<std::int16_t>(channel), vst3::kAfterTouch, found);
            if (found)
                queueChange(id, offset, data1 / 127.0);
            break;
        }
        case 0xE0: {
            const v3_param_id id = mappedId(static_cast<std::int16_t>(channel), vst3::kPitchBend, found);
            if (found)
                queueChange(id, offset, (data2 << 7 | data1) / 16383.0);
            break;
        }
        case 0xC0:
            if (hasProgramId_ && programCount_ > 1)
                queueChange(programId_, offset, static_cast<double>(data1 < programCount_ ? data1 : programCount_ - 1)
                                                    / (programCount_ - 1));
            break;
        default:
            break;
        }
    }
}

void Vst3Host::process(int frames)
{
    v3_audio_bus_buffers bus{};
    bus.num_channels = 2;
    bus.channel_buffers_32 = outputPointers_.data();
    v3_process_data data{};
    data.process_mode = V3_REALTIME;
    data.symbolic_sample_size = V3_SAMPLE_32;
    data.nframes = frames;
    data.num_output_buses = 1;
    data.outputs = &bus;
    data.input_params = inputChanges_.asInterface();
    outputChanges_.clear();
    data.output_params = outputChanges_.asInterface();
    data.input_events = events_.asInterface();
    const v3_result result = vst3::methods(processor_)->process(processor_, &data);
    inputChanges_.clear();
    events_.clear();
    if (result != V3_OK)
        throw HostError("the plug-in refused to process a block of " + std::to_string(frames));
}

bool Vst3Host::setParameterAt(int frame, int index, float value)
{
    if (index < 0 || std::size_t(index) >= shownIds_.size())
        return false;
    queueChange(shownIds_[std::size_t(index)], frame, value);
    return true;
}

bool Vst3Host::saveState(std::vector<std::uint8_t>& bytes)
{
    MemoryStream stream;
    if (vst3::methods(component_)->get_state(component_, stream.asInterface()) != V3_OK)
        return false;
    bytes = stream.bytes();
    return true;
}

bool Vst3Host::loadState(const std::vector<std::uint8_t>& bytes)
{
    MemoryStream stream(bytes);
    if (vst3::methods(component_)->set_state(component_, stream.asInterface()) != V3_OK)
        return false;
    if (controller_ != nullptr) {
        MemoryStream copy(bytes);
        vst3::methods(controller_)->set_component_state(controller_, copy.asInterface());
    }
    return true;
}

} // namespace render
