#pragma once

// VST 3's binary interface. The interface definitions are travesty's (the
// pure-C headers Debian's dpf-source installs), used in place; the few pieces
// they lack are defined here from VST 3's public documentation, each with
// assertions on its layout. Interface ids go through travesty's V3_ID, which
// writes them in COM byte order on Windows and in plain order elsewhere;
// methods use its V3_API, the stdcall convention on 32-bit Windows.

#include "travesty/audio_processor.h"
#include "travesty/component.h"
#include "travesty/edit_controller.h"
#include "travesty/events.h"
#include "travesty/factory.h"
#include "travesty/host.h"
#include "travesty/message.h"
#include "travesty/unit.h"
#include "travesty/view.h"

#include <cstddef>
#include <cstdint>

namespace vst3 {

// Unit and program-list identifiers with a fixed meaning.
constexpr std::int32_t kRootUnitId = 0;
constexpr std::int32_t kNoParentUnitId = -1;
constexpr std::int32_t kAllProgramInvalid = -1;

// IMidiMapping's controller numbers beyond the 128 control changes.
constexpr std::int16_t kAfterTouch = 128;
constexpr std::int16_t kPitchBend = 129;

// The host's IUnitHandler, asked of its component handler: tells the host
// that program names changed, so its preset menus read them again.
struct UnitHandler {
    v3_result(V3_API* notifyUnitSelection)(void* self, std::int32_t unitId);
    v3_result(V3_API* notifyProgramListChange)(void* self, std::int32_t listId, std::int32_t programIndex);
};
struct UnitHandlerVtable {
    v3_funknown unknown;
    UnitHandler handler;
};
static constexpr const v3_tuid unitHandlerIid = V3_ID(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

// The library's entry points, as VST 3 names them: GetPluginFactory on every
// system; ModuleEntry and ModuleExit on Linux, InitDll and ExitDll on Windows.
using GetFactoryProc = v3_plugin_factory** (V3_API*)();

static_assert(sizeof(UnitHandler) == 2 * sizeof(void*));
static_assert(offsetof(UnitHandler, notifyProgramListChange) == sizeof(void*));
static_assert(offsetof(UnitHandlerVtable, handler) == 3 * sizeof(void*));

// The layouts we exchange with hosts, as VST 3 fixes them (8-byte packing on
// 32-bit Windows, 16 on 64-bit, natural elsewhere): a wrong packing setting
// shows here rather than as a host reading garbage.
static_assert(sizeof(v3_tuid) == 16);
static_assert(sizeof(v3_param_info) == 792);
static_assert(offsetof(v3_param_info, default_normalised_value) == 776);
static_assert(sizeof(v3_event) == 48);
static_assert(offsetof(v3_event, note_on) == 24);
static_assert(sizeof(v3_process_setup) == 24);
static_assert(sizeof(v3_audio_bus_buffers) == 16 + sizeof(void*) + (sizeof(void*) == 4 ? 4 : 0));
static_assert(sizeof(v3_bus_info) == 276);
static_assert(sizeof(v3_factory_info) == 452);
static_assert(sizeof(v3_class_info) == 116);
static_assert(sizeof(v3_class_info_2) == 440);
static_assert(sizeof(v3_class_info_3) == 696);
static_assert(sizeof(v3_unit_info) == 268);
static_assert(sizeof(v3_program_list_info) == 264);
static_assert(sizeof(v3_view_rect) == 16);
static_assert(sizeof(v3_process_data) == (sizeof(void*) == 8 ? 80 : 48));

} // namespace vst3
