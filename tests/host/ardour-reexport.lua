-- Run by vst3-ardour.sh under ardour7-lua: opens a session that
-- ardour-render.lua made (and a test then changed) and exports it again.
-- Environment: KESTU_SESSION (the session folder), KESTU_WAV (file to
-- write), KESTU_LENGTH (seconds to export).

local function need (name)
	local value = os.getenv (name)
	if not value or value == "" then error ("missing " .. name, 0) end
	return value
end

local session_dir = need ("KESTU_SESSION")
local wav = need ("KESTU_WAV")
local length = tonumber (need ("KESTU_LENGTH"))
local wav_folder, wav_name = wav:match ("^(.*)/([^/]+)%.wav$")
if not wav_folder then error ("KESTU_WAV must be an absolute path ending in .wav", 0) end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then error ("no Dummy backend", 0) end
if not load_session (session_dir, "render") then error ("could not load the session", 0) end
local rate = Session:nominal_sample_rate ()
local export = Session:simple_export ()
if not export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348") then error ("no WAV export preset", 0) end
export:set_folder (wav_folder)
export:set_name (wav_name)
export:set_range (0, math.floor (length * rate + 0.5))
if not export:check_outputs () then error ("nothing to export", 0) end
if not export:run_export () then error ("the export failed", 0) end
print ("export finished")
close_session ()
