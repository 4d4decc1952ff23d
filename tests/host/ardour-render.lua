-- Run by ardour-render.sh under ardour7-lua. Builds a session with one MIDI
-- track hosting Kestu, plays a known note sequence through it and exports
-- the master bus to a WAV file.
--
-- Environment: KESTU_SESSION (folder to create the session in), KESTU_WAV
-- (file to write), KESTU_NOTES ("key on off velocity" per note, times in
-- seconds, notes separated by commas), KESTU_LENGTH (seconds to export).

local function need (name)
	local value = os.getenv (name)
	if not value or value == "" then error ("missing " .. name, 0) end
	return value
end

local session_dir = need ("KESTU_SESSION")
local wav = need ("KESTU_WAV")
local length = tonumber (need ("KESTU_LENGTH"))
local notes = {}
for key, on, off, velocity in need ("KESTU_NOTES"):gmatch ("(%d+) ([%d.]+) ([%d.]+) (%d+)") do
	notes[#notes + 1] = { key = tonumber (key), on = tonumber (on), off = tonumber (off), velocity = tonumber (velocity) }
end
if #notes == 0 then error ("KESTU_NOTES holds no notes", 0) end

local rate = 48000
local wav_folder, wav_name = wav:match ("^(.*)/([^/]+)%.wav$")
if not wav_folder then error ("KESTU_WAV must be an absolute path ending in .wav", 0) end

-- Bounded waits: the Dummy backend runs in real time, so each of these
-- settles within a second or so; the bound only turns a hang into a failure.
local function wait_for (what, condition)
	for _ = 1, 3000 do
		if condition () then return end
		ARDOUR.LuaAPI.usleep (10000)
	end
	error ("timed out waiting for " .. what, 0)
end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then error ("no Dummy backend", 0) end
if not create_session (session_dir, "render", rate) then error ("could not create the session", 0) end

-- KESTU_PLUGIN_TYPE: LXVST (the default), LV2 or VST3.
local plugin_type = os.getenv ("KESTU_PLUGIN_TYPE") or "LXVST"
local info
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == ARDOUR.PluginType[plugin_type] and p.name == "Kestu" then info = p end
end
if not info then error ("Ardour does not list Kestu among its " .. plugin_type .. " plug-ins", 0) end

-- Strict I/O off: with it on, 7.3 sometimes aborts with "Port already exists".
local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Kestu",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
if tracks:size () ~= 1 then error ("could not create the track", 0) end
local track = tracks:front ()
if track:nth_plugin (0):isnil () or track:nth_plugin (0):name () ~= "Kestu" then
	error ("the track does not host Kestu", 0)
end
-- Route the synth to the master bus explicitly rather than relying on
-- Ardour's deferred auto-connection.
local master = Session:master_out ():input ()
for i = 0, 1 do
	track:output ():connect (track:output ():nth (i), master:nth (i):name (), nil)
end

-- The Lua API cannot make an empty MIDI region, so record a short take from
-- the virtual keyboard and rewrite its notes afterwards. Monitoring from disk
-- keeps the live note away from the synth, so the render starts from the
-- plug-in's initial state (no glide from the recorded key, for one).
local keyboard
local _, ports = Session:engine ():get_ports (ARDOUR.DataType ("midi"), ARDOUR.PortList ())
for p in ports[2]:iter () do
	if p:name () == "x-virtual-keyboard" then keyboard = p:to_asyncmidiport () end
end
if not keyboard then error ("no virtual keyboard port", 0) end
local input = track:input ()
input:disconnect_all (nil)
input:connect (input:nth (0), "x-virtual-keyboard", nil)

local NoGroup = PBD.GroupControlDisposition.NoGroup
track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorDisk, NoGroup)
track:rec_enable_control ():set_value (1, NoGroup)
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
wait_for ("recording to start", function () return Session:actively_recording () end)

local function send (bytes)
	local message = C.ByteVector ()
	message:add (bytes)
	keyboard:write (message:to_array (), message:size (), 0)
end
send ({ 0x90, 60, 100 })
ARDOUR.LuaAPI.usleep (100000)
send ({ 0x80, 60, 0 })
-- The take must be long enough to hold every note of the sequence.
local take_end = math.ceil ((notes[#notes].off + 0.2) * rate)
-- Recorded half a second past it: on a loaded machine the take Ardour keeps
-- ends short of where the transport stood when the stop was asked for.
local record_end = take_end + math.ceil (0.5 * rate)
wait_for ("the take to reach its length", function () return Session:transport_sample () >= record_end end)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
wait_for ("the take to become a region", function ()
	return Session:transport_stopped () and track:playlist ():region_list ():size () > 0
end)

local region
for r in track:playlist ():region_list ():iter () do region = r:to_midiregion () end
if not region or region:isnil () then error ("the take is not a MIDI region", 0) end
if region:length ():samples () < take_end then error ("the take is shorter than the note sequence", 0) end

-- Note times are beats from the start of the region's source.
local tempo = Temporal.TempoMap.read ()
local origin = region:position ():samples () - region:start ():samples ()
local function beats_at (seconds)
	return tempo:quarters_at (Temporal.timepos_t (origin + math.floor (seconds * rate + 0.5)))
		- tempo:quarters_at (Temporal.timepos_t (origin))
end
local model = region:midi_source (0):model ()
local edit = model:new_note_diff_command ("known sequence")
for n in ARDOUR.LuaAPI.note_list (model):iter () do edit:remove (n) end
for _, n in ipairs (notes) do
	edit:add (ARDOUR.LuaAPI.new_noteptr (0, beats_at (n.on), beats_at (n.off) - beats_at (n.on), n.key, n.velocity))
end
model:apply_command (Session, edit)
for n in ARDOUR.LuaAPI.note_list (model):iter () do
	print (string.format ("note %d at %s for %s beats, velocity %d", n:note (), tostring (n:time ()), tostring (n:length ()), n:velocity ()))
end

for i = 0, 1 do
	if not track:output ():nth (i):connected_to (master:nth (i):name ()) then
		error ("the track is not routed to the master bus", 0)
	end
end

local export = Session:simple_export ()
-- Ardour's built-in preset: WAV at the session rate.
if not export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") then error ("no WAV export preset", 0) end
export:set_folder (wav_folder)
export:set_name (wav_name)
export:set_range (0, math.floor (length * rate + 0.5))
if not export:check_outputs () then error ("nothing to export", 0) end
if not export:run_export () then error ("the export failed", 0) end
print ("export finished")
-- Saved so that a run by hand leaves a session to open and inspect.
Session:save_state ("", false, false, false, false, false)
close_session ()
