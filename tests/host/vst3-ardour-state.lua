-- Run by vst3-ardour.sh under ardour7-lua, twice. KESTU_STEP=save builds a
-- session with Kestu's VST 3 on a MIDI track, sets two parameters and saves
-- it; KESTU_STEP=load opens that session again and prints what came back;
-- KESTU_STEP=resave opens it and saves it again, as a user reopening it does.
-- Environment: KESTU_SESSION (the session folder), KESTU_STEP.

local session_dir = os.getenv ("KESTU_SESSION")
local step = os.getenv ("KESTU_STEP")
if not session_dir or not step then error ("missing KESTU_SESSION or KESTU_STEP", 0) end
local NoGroup = PBD.GroupControlDisposition.NoGroup
-- Ardour's control index is the parameter's position among those it lists;
-- below the format marker (60) that is the parameter's own index.
local settings = { [30] = 0.25, [1] = 0.8 }

local function control (plugin, index)
	return plugin:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, index), false)
end

if step == "save" then
	if not create_session (session_dir, "state", 48000) then error ("could not create the session", 0) end
	local info
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.type == ARDOUR.PluginType.VST3 and p.name == "Kestu" then info = p end
	end
	if not info then error ("Ardour does not list Kestu among its VST3 plug-ins", 0) end
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Kestu",
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	local plugin = tracks:front ():nth_plugin (0)
	if plugin:isnil () then error ("the track does not host Kestu", 0) end
	for index, value in pairs (settings) do control (plugin, index):set_value (value, NoGroup) end
	-- The values reach the plug-in with its next blocks.
	ARDOUR.LuaAPI.usleep (500000)
	Session:save_state ("", false, false, false, false, false)
	print ("session saved")
	close_session ()
elseif step == "resave" then
	if not load_session (session_dir, "state") then error ("could not load the session", 0) end
	ARDOUR.LuaAPI.usleep (500000)
	Session:save_state ("", false, false, false, false, false)
	print ("session saved again")
	close_session ()
else
	if not load_session (session_dir, "state") then error ("could not load the session", 0) end
	for r in Session:get_routes ():iter () do
		local plugin = r:nth_plugin (0)
		if not plugin:isnil () and plugin:name () == "Kestu" then
			for index, _ in pairs (settings) do
				print (string.format ("restored %d %.6f", index, control (plugin, index):get_value ()))
			end
		end
	end
	print ("all restored")
	close_session ()
end
