-- SPDX-License-Identifier: MIT
-- For mpv: skips each chapter titled "Commercial" once, the first time
-- playback enters it, as a media centre skips a marked break; seeking back
-- into one plays it. The chapters come from the file itself
-- (tessaly-cut --chapters-into) or from a chapter file beside it
-- (tessaly-cut --format ffmetadata, played with
-- --chapters-file=NAME.chapters.txt).
--
--   mpv --script=tessaly-skip-commercials.lua recording.mkv
--
-- or copy it into ~/.config/mpv/scripts/ to have it always.

local skipped = {}
local landing = nil

local function skip_commercial(_, chapter)
  if chapter == nil or chapter < 0 or skipped[chapter] then
    return
  end
  local chapters = mp.get_property_native("chapter-list") or {}
  local entry = chapters[chapter + 1]
  if entry == nil or entry.title ~= "Commercial" then
    return
  end
  skipped[chapter] = true
  local following = chapters[chapter + 2]
  local to = following and following.time or mp.get_property_number("duration")
  if to == nil then
    return
  end
  landing = string.format("skipped the commercial from %.2f to %.2f s", entry.time, to)
  mp.commandv("seek", tostring(to), "absolute+exact")
end

-- Says where playback went on once the seek is done.
mp.register_event("playback-restart", function()
  if landing ~= nil then
    local now = mp.get_property_number("time-pos")
    mp.msg.info(string.format("%s (playing from %.2f s)", landing, now or -1))
    landing = nil
  end
end)

mp.observe_property("chapter", "number", skip_commercial)
