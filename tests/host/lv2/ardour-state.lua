-- Run by ardour-state.sh under ardour7-lua, in two steps.
-- KESTU_STEP=edit: a new session with one MIDI track hosting Kestu.lv2, a
--   few of its controls moved through Ardour's own automation controls, saved.
-- KESTU_STEP=reload: the saved session opened again, its controls printed,
--   saved once more.
-- Environment: KESTU_SESSION (the session folder), KESTU_STEP.
local session_dir = os.getenv ("KESTU_SESSION")
local step = os.getenv ("KESTU_STEP")
if not session_dir or not step then error ("missing KESTU_SESSION or KESTU_STEP", 0) end

-- Port index and value: cutoff, resonance, the first oscillator's transposition.
local edits = { { 33, 0.25 }, { 34, 0.7 }, { 5, 0.75 } }

local function control (processor, port)
	return processor:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), false)
end

local processor
if step == "edit" then
	if not create_session (session_dir, "state", 48000) then error ("could not create the session", 0) end
	local info
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.LV2 and p.name == "Kestu" then info = p end
	end
	if not info then error ("Ardour does not list Kestu among its LV2 plug-ins", 0) end
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Kestu",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	processor = tracks:front ():nth_plugin (0)
	for _, edit in ipairs (edits) do
		control (processor, edit[1]):set_value (edit[2], PBD.GroupControlDisposition.NoGroup)
	end
	-- The values reach the plug-in in the engine's next cycles.
	ARDOUR.LuaAPI.usleep (300000)
else
	if not load_session (session_dir, "state") then error ("could not load the session", 0) end
	for r in Session:get_routes ():iter () do
		if not r:nth_plugin (0):isnil () then processor = r:nth_plugin (0) end
	end
	ARDOUR.LuaAPI.usleep (300000)
end
if not processor or processor:isnil () then error ("no Kestu in the session", 0) end
for _, edit in ipairs (edits) do
	print (string.format ("control %d %.6f", edit[1], control (processor, edit[1]):get_value ()))
end
Session:save_state ("", false, false, false, false, false)
print ("session saved")
close_session ()
