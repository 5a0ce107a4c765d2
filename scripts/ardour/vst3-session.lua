-- Headless Ardour session with the Vorlane VST 3 test bundle (run by scripts/vst3-ardour-roundtrip.sh).
-- Environment: VORLANE_WORK (work folder), VORLANE_STEP ("make" or "reload").
--  make:   records 2 s of the dummy back end's sine sweep on a stereo track, turns the region
--          fades off, inserts the plug-in, sets parameters through the host's parameter
--          interface, exports the session as 32-bit float WAV, saves.
--  reload: loads the saved session and prints the plug-in's parameter values.
-- Prints "VORLANE-LUA-OK" as its last line when everything ran.
local work = os.getenv("VORLANE_WORK")
local step = os.getenv("VORLANE_STEP")
local uid = "A06D9CA0051DBB3C12AF723DCF8C8148"
-- Parameter index and the normalized value set through the host (Ardour's value for a
-- continuous parameter of this plug-in is the normalized value).
local settings = { {0, 0.5}, {3, 0.5}, {10, 0.25}, {28, 0.625} }

ARDOUR.config():set_hide_dummy_backend(false)
AudioEngine:set_backend("None (Dummy)", "", "")

local function vorlane_of(track)
  for i = 0, 16 do
    local p = track:nth_plugin(i)
    if p:isnil() then break end
    if p:display_name() == "Vantor Multiband Compressor" then return p end
  end
  return nil
end

local function print_values(proc)
  for _, s in ipairs(settings) do
    print(string.format("value %d %.6f", s[1], ARDOUR.LuaAPI.get_processor_param(proc, s[1], true)))
  end
  print(string.format("value 1 %.6f", ARDOUR.LuaAPI.get_processor_param(proc, 1, true)))
end

if step == "make" then
  AudioEngine:set_device_name("Sine Sweep")
  create_session(work .. "/session", "vorlane", 48000)
  local track = Session:new_audio_track(2, 2, nil, 1, "In", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true):front()
  track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  Session:maybe_enable_record(false)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(2200000)
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(800000)
  track:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
  Session:disable_record(false, false)
  local length = 0
  for r in track:playlist():region_list():iter() do
    local ar = r:to_audioregion()
    ar:set_fade_in_active(false)
    ar:set_fade_out_active(false)
    length = r:length():samples()
    print("region " .. r:name() .. " " .. length .. " at " .. r:position():samples())
  end
  local proc = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.VST3, "")
  assert(not proc:isnil(), "plug-in not found")
  track:add_processor_by_index(proc, 0, nil, true)
  for _, s in ipairs(settings) do
    ARDOUR.LuaAPI.set_processor_param(proc, s[1], s[2])
  end
  print_values(proc)
  ARDOUR.LuaAPI.usleep(1500000)  -- the new instance runs on silence before the export
  local e = Session:simple_export()
  e:set_folder(work .. "/export")
  e:set_name("ardour")
  e:set_range(0, length)
  e:set_preset("0f0b5d1e-6a4c-4c52-9d55-6f0e3b7a9d21")
  assert(e:check_outputs(), "export outputs")
  assert(e:run_export(), "export")
  Session:save_state("", false, false, false, false, false)
  print("length " .. length)
elseif step == "reload" then
  load_session(work .. "/session", "vorlane")
  local track = Session:route_by_name("In"):to_track()
  local proc = vorlane_of(track)
  assert(proc, "plug-in missing after reload")
  print_values(proc)
end
print("VORLANE-LUA-OK")
