-- frames 2
-- A panel made in a coroutine, with a createObject function, outlives the
-- scene whose state it keeps: the new game's UI reset releases its script
-- in the closed state.
summary = AR:Summary{ env = 'lighthouse' }
local co = coroutine.create(function()
  Panel:Regular{ save = false, createObject = function() return true end }
end)
coroutine.resume(co)
