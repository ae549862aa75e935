-- The player's UI: it runs beside the scenes for the whole game. A small bar
-- in the bottom right corner keeps the keeper's notes switch.
AR:Summary{ env = "keeper" }

Log:Write("UI_Main_SC ran on " .. Scene.streamName)

-- The player's inventory, journal and task list (UI_Player.lua).
Scene:Include("UI_Player")

local bar = Panel:Regular{ color = Color:New(0xA0102030), save = true }
bar:AddBg{ name = "KeeperBar", onScreen = Rect:New(600, 548, 792, 592) }
bar:AddCheckBox{
  name = "KeeperNotes", onScreen = Rect:New(8, 12, 184, 32), text = "KEEPER_NOTES",
  font = { name = "Body" }, tooltipText = "KEEPER_NOTES_TIP",
  onEvent = function(event, value)
    if event == "checkboxChecked" or event == "checkboxUnchecked" then
      Flags.KEEPER_NOTES_FL = value == 1
      Log:Write("KeeperNotes: notes " .. (value == 1 and "on" or "off"))
    end
  end,
}
Log:Write("UI_Main_SC built the panel " .. bar.title)
