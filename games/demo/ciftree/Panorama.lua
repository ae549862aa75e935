-- Included by the panorama scenes (the gallery, the shore).
--
-- OneViewAtATime(summary): a click on the left or right strip turns the
-- panorama by one view, and the view then stays while the pointer rests on
-- the strip: the player looks round at the new view. Moving off the strip
-- and back, or another click on it, turns the next. (Resting on a strip
-- without a click turns one view too, after the engine's wait.)
local function OnStrip(strips, point)
  for _, strip in ipairs(strips) do
    if point.x >= strip.left and point.x < strip.right and point.y >= strip.top and point.y < strip.bottom then
      return true
    end
  end
  return false
end

function OneViewAtATime(summary)
  -- The node strips of the boot script's ViewportInit.
  local left, right = Rect:New(0, 60, 40, 420), Rect:New(760, 60, 800, 420)
  local strips = { left, right }
  local view = summary.frame
  AR:Override{
    Run = function(self)
      local onStrip = OnStrip(strips, Cursor.activePoint)
      if summary.frame ~= view then
        view = summary.frame
        if onStrip then summary.enableRotate = false end
      elseif not summary.enableRotate and not onStrip then
        summary.enableRotate = true
      end
    end,
  }
  -- While the turning waits, a click on a strip turns again (the pointer
  -- has rested there long enough: the turn comes at once).
  for _, strip in ipairs(strips) do
    AR:NavLogic{
      onScreen = strip, cursor = strip == left and Cursor.left.Hot or Cursor.right.Hot,
      active = function(self) return not summary.enableRotate end,
      OnDone = function(self)
        summary.enableRotate = true
        self:Reset()
      end,
    }
  end
end
