-- The workshop under the lamp room, where the keeper mends the lamps: a
-- candle burns on the bench, the door swings on its hinge, the sea rolls
-- past the window, and gulls cross the evening sky at the start.
AR:Summary{ env = "lighthouse" }

-- Four frames of one picture, side by side, eight a second without end.
candle = AR:AnimOverlay{
  ovl = "Candle",
  onScreen = Rect:New(120, 380, 152, 444),
  sources = { Rect:New(0, 0, 32, 64), Rect:New(32, 0, 64, 64), Rect:New(64, 0, 96, 64), Rect:New(96, 0, 128, 64) },
  fps = 8,
  loop = true,
}

-- The door is drawn at its own origin; the transformer turns it about its
-- hinge and places the hinge in the wall. It swings half open and back.
door = AR:Overlay{ ovl = "Door", source = Rect:New(0, 0, 60, 140), onScreen = Rect:New(0, 0, 60, 140) }
hinge = AR:Transformer{}
hinge:PushRotation("swing", -0.5)
hinge:PushTranslation("wall", 340, 300)
hinge:Attach(door)
hinge:Blend("swing", 3, -1.2)
function hinge:swingDone()
  -- Back the other way.
  self:Blend("swing", 3, self.swing < -1 and -0.2 or -1.2)
end

-- The window: two movie layers driven by a sheet, played again at its end.
waves = AR:Xsheet{ xsheet = "Waves", OnPause = function(self) self:Reset() end }

-- The gulls' cut-scene, once, staying on its last frame.
gulls = AR:Movie{ movie = "Gulls", onScreen = Rect:New(40, 40, 200, 160), pauseOnLastFrame = true }

Log:Write("s2 ran: the candle burns on " .. candle.frames .. " frames")
