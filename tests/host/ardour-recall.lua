-- Run by ardour-recall.sh under ardour7-lua, on a session that ardour-render.lua
-- made (one MIDI track "Kestu" with the notes and the export range).
--
--   KESTU_STEP=edit    what a user does: picks program 5 and edits it, picks
--                      program 34 and edits it, draws automation of the
--                      cutoff, exports and saves
--   KESTU_STEP=reload  opens the saved session untouched, exports, saves a
--                      snapshot (so that the plug-in's state is written once
--                      more), then turns the automation off and picks program 5
--   KESTU_STEP=plain   opens it, turns the automation off, sets the cutoff
--                      back to its edited value and exports
--
-- Environment: KESTU_SESSION (the session folder), KESTU_OUT (folder for the
-- WAV files), KESTU_LENGTH (seconds to export), KESTU_AUTOMATION ("seconds
-- value" pairs, separated by commas: the cutoff's automation points),
-- KESTU_EXPORT_PRESET (the id of Ardour's export preset to use).
-- Prints NAME, VALUE and EXPORTED lines for ardour-recall.sh to compare.

local function need (name)
	local value = os.getenv (name)
	if not value or value == "" then error ("missing " .. name, 0) end
	return value
end

local step = need ("KESTU_STEP")
local session_dir = need ("KESTU_SESSION")
local out = need ("KESTU_OUT")
local length = tonumber (need ("KESTU_LENGTH"))
local preset = need ("KESTU_EXPORT_PRESET")
local rate = 48000
local cutoff = 30
local edits = {
	-- program 5: the cutoff lowered, oscillator 3 on and louder, a shorter release
	[5] = { [30] = 0.3, [17] = 1, [16] = 0.7, [40] = 0.2 },
	-- program 34: cutoff, resonance, oscillator 2 on, volume
	[34] = { [30] = 0.8, [31] = 0.6, [11] = 1, [45] = 0.5 },
}

if not AudioEngine:set_backend ("None (Dummy)", "", "") then error ("no Dummy backend", 0) end
if not load_session (session_dir, "render") then error ("could not load the session", 0) end

local track = Session:route_by_name ("Kestu")
if track:isnil () then error ("the session has no track Kestu", 0) end
local insert = track:nth_plugin (0)
if insert:isnil () or insert:name () ~= "Kestu" then error ("the track does not host Kestu", 0) end
local plugin = insert:to_insert ():plugin (0)
local NoGroup = PBD.GroupControlDisposition.NoGroup

local function control (index)
	return insert:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
end

-- Ardour offers the plug-in's programs as its presets, in order, named by
-- the plug-in (it asks for the names once, the first time it needs them).
local function program (number)
	local preset = plugin:preset_by_uri (string.format ("VST:%s:%04d", plugin:unique_id (), number))
	if not preset then error ("Ardour offers no program " .. number, 0) end
	return preset
end

local function select_program (number)
	if not plugin:load_preset (program (number)) then error ("Ardour could not select program " .. number, 0) end
end

local function print_values (tag)
	for j = 0, plugin:parameter_count () - 1 do
		print (string.format ("VALUE %s %d %.9g", tag, j, (ARDOUR.LuaAPI.get_processor_param (insert, j, false))))
	end
end

local function print_state (tag)
	for i = 0, 63 do print (string.format ("NAME %s %d %s", tag, i, program (i).label)) end
	print_values (tag)
end

local function export (name)
	local export = Session:simple_export ()
	if not export:set_preset (preset) then error ("no export preset " .. preset, 0) end
	export:set_folder (out)
	export:set_name (name)
	export:set_range (0, math.floor (length * rate + 0.5))
	if not export:check_outputs () then error ("nothing to export", 0) end
	if not export:run_export () then error ("the export of " .. name .. " failed", 0) end
	print ("EXPORTED " .. name)
end

-- Parameter changes reach the plug-in from the user-interface thread while
-- the engine runs, as a user's would.
local function settle () ARDOUR.LuaAPI.usleep (200000) end

-- The first export of a process: the voice then starts from the state alone,
-- where a later one would start from what the last export's notes left.
if step == "edit" then
	print_state ("loaded")
	for _, number in ipairs ({ 5, 34 }) do
		select_program (number)
		settle ()
		for index, value in pairs (edits[number]) do control (index):set_value (value, NoGroup) end
		settle ()
		print_values ("program" .. number)
	end
	print_state ("saved")

	-- The automation holds the edited cutoff until its first point, then sweeps.
	local list = control (cutoff):alist ()
	for when, value in need ("KESTU_AUTOMATION"):gmatch ("([%d.]+) ([%d.]+)") do
		list:add (Temporal.timepos_t (math.floor (tonumber (when) * rate + 0.5)), tonumber (value), false, false)
	end
	control (cutoff):set_automation_state (ARDOUR.AutoState.Play)
	settle ()
	export ("automated")
	Session:save_state ("", false, false, false, false, false)
	print ("SAVED")
elseif step == "reload" then
	local state = control (cutoff):automation_state ()
	print ("AUTOMATION " .. (state == ARDOUR.AutoState.Play and "play" or "not playing") .. ", "
		.. control (cutoff):alist ():size () .. " points")
	print_state ("reloaded")
	export ("reloaded")
	Session:save_state ("after-reload", false, false, false, false, false)
	print ("SAVED")
	-- Automation that plays would set the cutoff again after the program change.
	control (cutoff):set_automation_state (ARDOUR.AutoState.Off)
	select_program (5)
	settle ()
	print_values ("reloaded-program5")
elseif step == "plain" then
	-- The same session with the automation off and the cutoff where the edit put it.
	control (cutoff):set_automation_state (ARDOUR.AutoState.Off)
	control (cutoff):set_value (edits[34][cutoff], NoGroup)
	settle ()
	export ("plain")
else
	error ("unknown KESTU_STEP " .. step, 0)
end
print ("DONE")
io.stdout:flush ()
close_session ()
