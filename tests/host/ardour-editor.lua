-- Run by ardour-editor.sh under ardour7-lua. Builds a session with one MIDI
-- track hosting Kestu and saves it, printing the track's and the plug-in's
-- ids, which the shell script needs to ask Ardour's GUI for Kestu's editor.
--
-- Environment: KESTU_SESSION (folder to create the session in).

local session_dir = os.getenv ("KESTU_SESSION")
if not session_dir or session_dir == "" then error ("missing KESTU_SESSION", 0) end

if not create_session (session_dir, "editor", 48000) then error ("could not create the session", 0) end

-- KESTU_PLUGIN_TYPE: LXVST (the default), LV2 or VST3.
local plugin_type = os.getenv ("KESTU_PLUGIN_TYPE") or "LXVST"
local info
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
	if p.type == ARDOUR.PluginType[plugin_type] and p.name == "Kestu" then info = p end
end
if not info then error ("Ardour does not list Kestu among its " .. plugin_type .. " plug-ins", 0) end

local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, info, nil, nil, 1, "Kestu",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
if tracks:size () ~= 1 then error ("could not create the track", 0) end
local track = tracks:front ()
local plugin = track:nth_plugin (0)
if plugin:isnil () or plugin:name () ~= "Kestu" then error ("the track does not host Kestu", 0) end

print ("route " .. track:to_stateful ():id ():to_s ())
print ("processor " .. plugin:to_stateful ():id ():to_s ())
Session:save_state ("", false, false, false, false, false)
print ("session saved")
close_session ()
