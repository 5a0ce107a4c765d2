-- Ardour headless session with the Linux VST 2.4 test module: the plug-in is found by its
-- unique identifier, shows its 29 parameters with their names and normalized defaults,
-- keeps a parameter value across saving and reopening the session (a VST 2.4 host stores
-- the values itself: the plug-in offers no chunk), and runs in the session's processing.
-- Run twice, as two processes (Ardour 7.3 may hang when it reopens a session in the same
-- process): ardour7-lua ardour_session.lua SESSION_DIR create, then ... SESSION_DIR reopen.
-- Each prints a RESULT line and END-MARKER.
io.stdout:setvbuf("no")
local dir = arg[1]
local phase = arg[2]
local names = {"Threshold L", "Attack L", "Release L", "Ratio L", "Gain L",
  "Threshold LM", "Attack LM", "Release LM", "Ratio LM", "Gain LM",
  "Threshold HM", "Attack HM", "Release HM", "Ratio HM", "Gain HM",
  "Threshold H", "Attack H", "Release H", "Ratio H", "Gain H",
  "Solo Low", "Solo Low-mid", "Solo High-mid", "Solo High", "F1", "F2", "F3", "Auto Gain", "Output Gain"}
local defaults = {[0] = 33 / 36, [24] = 0.25072291493416, [28] = 0.5}
local failures = 0
local function check(ok, what)
  if not ok then failures = failures + 1; print("FAILED " .. what) end
end

ARDOUR.config():set_hide_dummy_backend(false)
AudioEngine:set_backend("None (Dummy)", "", "")
local s
if phase == "create" then
  s = create_session(dir, "vst2", 48000)
  check(s ~= nil, "session created")
  local tracks = s:new_audio_track(2, 2, nil, 1, "vorlane", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local route = tracks:front()
  local p = ARDOUR.LuaAPI.new_plugin(s, "1651663990", ARDOUR.PluginType.LXVST, "")
  check(not p:isnil(), "plug-in found by its unique identifier 1651663990")
  if p:isnil() then print("RESULT plug-in missing"); print("END-MARKER"); return end
  check(route:add_processor_by_index(p, 0, nil, true) == 0, "plug-in inserted")
  local plugin = p:to_insert():plugin(0)
  check(plugin:name() == "Vantor Multiband Compressor", "name " .. plugin:name())
  check(plugin:parameter_count() == 29, "29 parameters, got " .. plugin:parameter_count())
  for i = 0, plugin:parameter_count() - 1 do
    check(plugin:parameter_label(i) == names[i + 1], "parameter " .. i .. " is " .. plugin:parameter_label(i))
    if defaults[i] then
      local v = ARDOUR.LuaAPI.get_processor_param(p, i, true)
      check(math.abs(v - defaults[i]) < 1e-6, "parameter " .. i .. " default " .. v)
    end
  end
  ARDOUR.LuaAPI.set_processor_param(p, 24, 1.0)
  ARDOUR.LuaAPI.set_processor_param(p, 28, 0.75)
  -- Let the session's processing run the plug-in for a while.
  ARDOUR.LuaAPI.usleep(300000)
  s:save_state("", false, false, false, false, false)
else
  s = load_session(dir, "vst2")
  check(s ~= nil, "session reopened")
  local found = nil
  for r in s:get_routes():iter() do
    local proc = r:nth_plugin(0)
    if not proc:isnil() then found = proc end
  end
  check(found ~= nil, "plug-in back after reopening")
  if found then
    check(ARDOUR.LuaAPI.get_processor_param(found, 24, true) == 1.0, "F1 kept: " .. ARDOUR.LuaAPI.get_processor_param(found, 24, true))
    check(ARDOUR.LuaAPI.get_processor_param(found, 28, true) == 0.75, "Output Gain kept: " .. ARDOUR.LuaAPI.get_processor_param(found, 28, true))
  end
end
print(failures == 0 and "RESULT all checks passed" or ("RESULT " .. failures .. " checks failed"))
print("END-MARKER")
close_session()
