-- The lamp's lens has rolled off its stand onto the floor. The player
-- picks it up (a click, or a press held while the mouse carries it) and
-- brings it over its holder, the cup on the right, where it drops in; once
-- it rests there the scene sets LENS_SET_FL, and the keeper goes back to the
-- lamp room. A click at the left edge goes back without it.
--
-- The physics world is 20 x 12 metres over the 800 x 480 view, y upwards.
AR:Summary{ env = "lighthouse" }

local kScale = 40  -- pixels per metre

local function ToScreen(v) return math.floor(v.x * kScale + 0.5), math.floor(480 - v.y * kScale + 0.5) end
local function ToWorld(p) return Vector:New(p.x / kScale, (480 - p.y) / kScale) end

-- The lamp room, dimmed behind the puzzle; the lens (a glass in its brass
-- ring) and its holder (a cup whose walls and floor are the bodies' own)
-- from one picture.
AR:Overlay{ ovl = "LampRoom", source = Rect:New(0, 60, 800, 540), onScreen = Rect:New(0, 0, 800, 480),
            z = Z:Farther(0.5), modColor = Color:New(0xFF505050) }
local lensView = AR:Overlay{ ovl = "Lens", source = Rect:New(0, 0, 40, 40), onScreen = Rect:New(0, 0, 40, 40) }
AR:Overlay{ ovl = "Lens", source = Rect:New(40, 0, 160, 80), onScreen = Rect:New(540, 360, 660, 440) }

local drag = nil   -- the mouse joint while the lens is held
local set = false

physics = AR:Physics{
  bounds = Vector:New(0, 12, 20, 0),  -- left, top, right, bottom
  gravity = Vector:New(0, -10),
  OnStep = function(self)
    local point = Cursor.activePoint
    if drag and point.x >= 0 then drag:SetTarget(ToWorld(point)) end
    local x, y = ToScreen(lens.position)
    lensView.onScreen = Rect:New(x - 20, y - 20, x + 20, y + 20)
    -- Resting inside the holder: between its walls, below their tops, still.
    local p, v = lens.position, lens.velocity
    if not set and not drag and p.x > 13.75 and p.x < 16.25 and p.y < 2.75 and v.len < 0.1 then
      set = true
      Flags.LENS_SET_FL = true
      Player:AddJournalEntry("PAGE_LOG", "ENTRY_LENS_SET")
      Autotext:ShowCC("LENS_SET")
      Log:Write("s3: the lens rests in its holder; LENS_SET_FL " .. tostring(Flags.lens_set_fl))
      AR:Timer{ duration = 2, OnDone = function(self) Scene:ChangeScene("MainStream", "s1") end }
    end
  end,
  -- The lens dropping into the holder leaves the player's hand.
  OnContact = function(self, a, b)
    if drag and (a == inside or b == inside) and (a == lensShape or b == lensShape) then
      self:DestroyJoint(drag)
      drag = nil
      Log:Write("s3: the lens drops into its holder")
    end
  end,
}

local floor = physics:CreateBody{}
floor:CreateShape{ box = { width = 20, height = 1, center = Vector:New(10, 0.5) } }

-- The holder: a bottom and two walls, and a sensor filling its inside.
local holder = physics:CreateBody{ position = Vector:New(15, 1) }
holder:CreateShape{ box = { width = 3, height = 0.25, center = Vector:New(0, 0.125) } }
holder:CreateShape{ box = { width = 0.25, height = 2, center = Vector:New(-1.375, 1) } }
holder:CreateShape{ box = { width = 0.25, height = 2, center = Vector:New(1.375, 1) } }
inside = holder:CreateShape{ box = { width = 2.5, height = 1.5, center = Vector:New(0, 1) }, sensor = true }

lens = physics:CreateBody{ position = Vector:New(5, 1.5), angularDampening = 2 }
lensShape = lens:CreateShape{ radius = 0.5, density = 1, friction = 0.4 }

-- A press on the lens picks it up; it then follows the mouse until it
-- drops into the holder. Picked up with a click (pressed and let go in one
-- place) it stays in hand until the next click lets it fall; carried with
-- the button held, it falls where the button is let go. With empty hands, a
-- click at the left edge goes back up to the lamp room.
local kBack = 40  -- the left edge's width
local kHeldDrag = 8  -- pixels between press and release that make a held drag
local pressedAt = nil
local pickedByThisPress = false
local function LetFall()
  physics:DestroyJoint(drag)
  drag = nil
  Log:Write("s3: the player lets the lens fall")
end
AR:Override{
  OnLeftDown = function(self, point)
    pressedAt, pickedByThisPress = point, false
    if drag then return end
    if point.x >= 0 and point.x < kBack then
      Scene:ChangeScene("MainStream", "s1")
    elseif not set and (ToWorld(point) - lens.position).len <= 0.6 then
      drag = physics:CreateJoint{ target = ToWorld(point), bodies = { nil, lens }, maxForce = 200, dampening = 1 }
      pickedByThisPress = true
      Log:Write("s3: the player picks up the lens")
    end
  end,
  OnLeftUp = function(self, point)
    if drag and pressedAt then
      local moved = math.abs(point.x - pressedAt.x) + math.abs(point.y - pressedAt.y)
      if not pickedByThisPress or moved > kHeldDrag then LetFall() end
    end
    pressedAt = nil
  end,
}

-- B shows the bodies' outlines over the pictures and hides them again: an
-- override takes the key and draws them in its Render. HOME puts a lens
-- that rolled out of reach back where it lay at first (not once it is set).
local outlines = false
local kLensBack = Key.HOME
local outlineColor = Color:New(255, 64, 255, 64)
local function Outline(cx, cy, width, height)  -- a box by its world centre and size
  local l, t = ToScreen(Vector:New(cx - width / 2, cy + height / 2))
  local r, b = ToScreen(Vector:New(cx + width / 2, cy - height / 2))
  Draw:Line(Point:New(l, t), Point:New(r, t), outlineColor)
  Draw:Line(Point:New(r, t), Point:New(r, b), outlineColor)
  Draw:Line(Point:New(r, b), Point:New(l, b), outlineColor)
  Draw:Line(Point:New(l, b), Point:New(l, t), outlineColor)
end
AR:Override{
  z = 8,
  OnKey = function(self, key)
    if key == kLensBack then
      if set then return true end
      if drag then
        physics:DestroyJoint(drag)
        drag = nil
      end
      lens.position = Vector:New(5, 1.5)
      Log:Write("s3: the lens back where it lay")
      return true
    end
    if key ~= "B" then return false end
    outlines = not outlines
    Log:Write("s3: body outlines " .. (outlines and "shown" or "hidden"))
    return true
  end,
  Render = function(self)
    if not outlines then return end
    Outline(10, 0.5, 20, 1)                                           -- the floor
    Outline(15, 1.125, 3, 0.25)                                       -- the holder
    Outline(13.625, 2, 0.25, 2)
    Outline(16.375, 2, 0.25, 2)
    local x, y = ToScreen(lens.position)
    Draw:Circle({ center = Point:New(x, y), radius = 0.5 * kScale }, outlineColor)  -- the lens
  end,
}

Autotext:ShowCC("LENS_HINT")
Log:Write("s3 ran on " .. Scene.streamName .. ": the lens lies on the floor")
