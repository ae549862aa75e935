-- The player's UI: it runs beside the scenes for the whole game. A small bar
-- in the bottom right corner keeps the keeper's notes switch.
AR:Summary{ env = "keeper" }

Log:Write("UI_Main_SC ran on " .. Scene.streamName)

-- The player's inventory, journal and task list (UI_Player.lua).
Scene:Include("UI_Player")

local bar = Panel:Regular{ color = Color:New(0xA0102030), save = true }
bar:AddBg{ name = "KeeperBar", onScreen = Rect:New(600, 548, 792, 592) }
-- An empty box, ticked while the notes are on (both in "Items", as the task
-- list's).
bar:AddCheckBox{
  name = "KeeperNotes", onScreen = Rect:New(8, 12, 184, 32), text = "KEEPER_NOTES",
  font = { name = "Body" }, tooltipText = "KEEPER_NOTES_TIP",
  overlay = { ovl = "Items", source = Rect:New(160, 0, 176, 16) },
  checkOverlay = { ovl = "Items", source = Rect:New(176, 0, 192, 16) },
  onEvent = function(event, value)
    if event == "checkboxChecked" or event == "checkboxUnchecked" then
      Flags.KEEPER_NOTES_FL = value == 1
      Log:Write("KeeperNotes: notes " .. (value == 1 and "on" or "off"))
    end
  end,
}
Log:Write("UI_Main_SC built the panel " .. bar.title)

-- ---- The lamp panel ---------------------------------------------------------
-- Above the bar, shown by the lamp room (s1) while it is in view: a button
-- that asks the lamp room to fill the lamp with the keeper's flask of oil
-- (the room says in a caption when there is none), and the oil in the lamp,
-- watched from the variable table.
local ink = { normal = Color:New(0xFFE8DCC0), disabled = Color:New(0xFF807868),
              mouseOver = Color:New(0xFFFFF4D8), pressed = Color:New(0xFFC8B890) }
local lamp = Panel:Regular{ initialState = "hidden", color = Color:New(0xA0102030) }
lamp:AddBg{ name = "LampPanel", onScreen = Rect:New(600, 428, 792, 492) }
lamp:AddButton{
  name = "FillLamp", onScreen = Rect:New(8, 8, 184, 32), text = "FILL_LAMP", tooltipText = "FILL_LAMP_TIP",
  overlay = { ovl = "UISheet", source = Rect:New(0, 0, 176, 24) }, pressedOffset = Point:New(1, 1),
  font = { name = "Body", horzAlign = "center", vertAlign = "center" }, fontStates = ink,
  onEvent = function(event)
    if event ~= "default" then return end
    if Message:Send("enable", "s1", 1, "a flask of oil", false) then
      Log:Write("LampPanel: the lamp room was asked to fill the lamp")
    else
      Log:Write("LampPanel: the lamp is not in view")
    end
  end,
}
lamp:AddVarStatic{
  name = "OilLeft", onScreen = Rect:New(8, 38, 184, 0), preText = "OIL_BEFORE", postText = "OIL_AFTER",
  preDecimal = 1, font = { name = "Body" }, fontStates = ink,
  -- The engine sends the variable's value now and whenever it changes.
  onEvent = function(event)
    if event == "load" then Message:Send("setText", "Engine_Index", 0, "OIL_VT", false) end
  end,
}

-- ---- Captions ---------------------------------------------------------------
-- The engine sends each closed caption to the label "CCText" and shows or
-- hides it with the player's captions setting. In the UI's strip under the
-- view, right of the menu button, two lines wide enough for a voice line.
local captions = Panel:Regular{ captureClicks = false, setCursor = false, save = false }
captions:AddBg{ name = "Captions", onScreen = Rect:New(104, 552, 592, 600) }
captions:AddStatic{ name = "CCText", onScreen = Rect:New(0, 0, 488, 0),
                    font = { name = "Body", horzAlign = "center", wrap = true }, fontStates = ink }

-- ---- Error dialog -----------------------------------------------------------
-- With DebugOutput on, a warning is written to "ErrMessage" and "ErrorDialog"
-- is shown, at the top, clear of the scenes' hot spots.
local errors = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF301010), save = false, z = Z:Closer(8) }
errors:AddBg{ name = "ErrorDialog", onScreen = Rect:New(190, 40, 610, 160) }
errors:AddStatic{ name = "ErrMessage", onScreen = Rect:New(12, 10, 408, 0),
                  font = { name = "Body", horzAlign = "left", wrap = true }, fontStates = ink }
errors:AddButton{
  name = "ErrClose", onScreen = Rect:New(122, 88, 298, 112), text = "CLOSE",
  overlay = { ovl = "UISheet", source = Rect:New(0, 0, 176, 24) }, pressedOffset = Point:New(1, 1),
  font = { name = "Body", horzAlign = "center", vertAlign = "center" }, fontStates = ink,
  onEvent = function(event) if event == "default" then Message:Send("hide", "ErrorDialog") end end,
}

-- ---- Watch dialog -----------------------------------------------------------
-- The debug key W shows it: one line "Watch<n>" of the kind "Watcher" for
-- each Log:Watch of the running scenes, made by its createObject.
local watch
watch = Panel:Regular{
  initialState = "hidden", color = Color:New(0xC0000000), save = false, captureClicks = false,
  layout = { primaryOrder = "leftToRight", offset = Point:New(0, 2), border = Rect:New(6, 6, 6, 6) },
  createObject = function(name, kind, text)
    if kind ~= "Watcher" then return false end
    watch:AddStatic{ name = name, onScreen = Rect:New(0, 0, 288, 0), font = { name = "UIFont", horzAlign = "left" } }
    return true
  end,
}
watch:AddBg{ name = "WatchDialog", onScreen = Rect:New(20, 20, 320, 220) }
Log:Watch(function() return "oil " .. VarTable.OIL_VT .. ", notes " .. tostring(Flags.KEEPER_NOTES_FL) end)

-- The cheat dialog (debug mode, key C): the engine fills its lists and
-- answers its controls through the receivers named below. The game stands
-- still while it is shown.
local function send(action, victim, value, text)
  Message:Send(action, victim, value or 0, text or "", false)
end
local body = { name = "Body" }
local function label(panel, key, x, y, w)
  panel:AddStatic{ name = key, onScreen = Rect:New(x, y, x + w, y + 18), text = key, font = body }
end
local function edit(panel, name, x, y, w, receiver, onEnterOnly)
  panel:AddEditBox{ name = name, onScreen = Rect:New(x, y, x + w, y + 22), font = body,
    onEvent = function(event, value, text)
      if event == "editboxString" or (event == "default" and not onEnterOnly) then send("setText", receiver, 0, text) end
    end }
end
local function list(panel, name, x, y, w, h, receiver, dblClick)
  panel:AddListBox{ name = name, onScreen = Rect:New(x, y, x + w, y + h), font = body,
    scrollBar = { name = name .. "Bar" },
    onEvent = function(event, value, text)
      if event == "default" and value >= 0 then send("setText", receiver, value, text)
      elseif event == "listboxItemDblClick" and dblClick then send(dblClick, receiver) end
    end }
end
local function button(panel, key, x, y, action, victim)
  panel:AddButton{ name = key, onScreen = Rect:New(x, y, x + 110, y + 26), text = key, font = body,
    onEvent = function(event) if event == "default" then send(action, victim) end end }
end

-- In front of everything, the error dialog included.
local cheat = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF101820), save = false, z = Z:Closer(8.5) }
cheat:AddBg{ name = "CheatDialog", onScreen = Rect:New(20, 20, 780, 540),
  onEvent = function(event) if event == "show" or event == "hide" then send(event, "CheatManagerTab") end end }
-- Streams: pick one, type a scene for it (Enter), or begin a stream beside it.
label(cheat, "CHEAT_STREAMS", 10, 8, 240)
list(cheat, "StreamList", 10, 28, 240, 110, "Engine_Stream")
cheat:AddStatic{ name = "StreamDetailHeaders", onScreen = Rect:New(10, 144, 80, 224), font = body }
cheat:AddStatic{ name = "StreamDetails", onScreen = Rect:New(84, 144, 250, 224), font = body }
label(cheat, "CHEAT_SCENE", 10, 230, 240)
edit(cheat, "SceneName", 10, 250, 240, "Engine_Scene", true)
label(cheat, "CHEAT_NEW_STREAM", 10, 280, 240)
cheat:AddEditBox{ name = "CheatNewStream", onScreen = Rect:New(10, 300, 130, 322), font = body,
  onEvent = function(event, value, text) if event == "default" then send("addText", "Engine_Stream", 0, text) end end }
button(cheat, "CHEAT_BEGIN", 140, 298, "show", "Engine_Stream")
-- Flags: searched by name, shown when true and/or false; a double click flips one.
label(cheat, "CHEAT_FLAGS", 260, 8, 240)
edit(cheat, "CheatFlagSearch", 260, 28, 240, "Engine_FlagSearch")
cheat:AddCheckBox{ name = "CheatFlagTrueCheckbox", onScreen = Rect:New(260, 56, 380, 74), text = "CHEAT_TRUE",
  font = body, initiallyChecked = true,
  onEvent = function(event, value) if event == "checkboxChecked" or event == "checkboxUnchecked" then
    send(value == 1 and "show" or "hide", "Engine_FlagSearch") end end }
cheat:AddCheckBox{ name = "CheatFlagFalseCheckbox", onScreen = Rect:New(384, 56, 500, 74), text = "CHEAT_FALSE",
  font = body, initiallyChecked = true,
  onEvent = function(event, value) if event == "checkboxChecked" or event == "checkboxUnchecked" then
    send(value == 1 and "enable" or "disable", "Engine_FlagSearch") end end }
list(cheat, "CheatFlagList", 260, 80, 240, 242, "Engine_Flags", "toggleDisabled")
-- Items of the player: a double click or the check box gives or takes one.
label(cheat, "CHEAT_ITEMS", 510, 8, 240)
list(cheat, "CheatInvList", 510, 28, 240, 90, "Engine_Inv", "toggleHidden")
cheat:AddCheckBox{ name = "CheatInvCheckbox", onScreen = Rect:New(510, 122, 640, 140), text = "CHEAT_HELD",
  font = body,
  onEvent = function(event) if event == "checkboxChecked" or event == "checkboxUnchecked" then
    send("toggleHidden", "Engine_Inv") end end }
cheat:AddStatic{ name = "CheatInvDetailHeaders", onScreen = Rect:New(510, 144, 570, 184), font = body }
cheat:AddStatic{ name = "CheatInvDetails", onScreen = Rect:New(574, 144, 750, 184), font = body }
-- Variables: pick one, type its value (Enter).
label(cheat, "CHEAT_VARIABLES", 510, 190, 240)
list(cheat, "CheatVarList", 510, 210, 240, 82, "Engine_Index")
edit(cheat, "CheatVarValEditBox", 510, 298, 240, "Engine_Index", true)
-- The story clock and the difficulty.
label(cheat, "CHEAT_DAY_TIME", 10, 340, 240)
edit(cheat, "CheatPlayerDayEditBox", 10, 360, 60, "Engine_Time")
edit(cheat, "CheatPlayerHourEditBox", 80, 360, 40, "Engine_Time")
edit(cheat, "CheatPlayerMinuteEditBox", 130, 360, 40, "Engine_Time")
cheat:AddCheckBox{ name = "CheatPlayerDiffCheck", onScreen = Rect:New(180, 362, 300, 380), text = "CHEAT_SENIOR",
  font = body,
  onEvent = function(event, value) if event == "checkboxChecked" or event == "checkboxUnchecked" then
    send("setValue", "Engine_PlayerDiff", value) end end }
-- Apply and stay, apply and save the cheat save, load it, or close.
button(cheat, "CHEAT_APPLY", 10, 484, "setValue", "Engine_Cheat")
button(cheat, "CHEAT_SAVE", 130, 484, "collapse", "Engine_Cheat")
button(cheat, "CHEAT_LOAD", 250, 484, "expand", "Engine_Cheat")
button(cheat, "CHEAT_CLOSE", 640, 484, "hide", "Engine_Cheat")

-- One line for each scene manager's text, shown with the dialog.
local managers
managers = Panel:Regular{ initialState = "hidden", save = false, captureClicks = false, z = Z:Closer(8.6), layout = { primaryOrder = "leftToRight", offset = Point:New(0, 2) },
  createObject = function(name, kind, text)
    if kind ~= "Manager" then return false end
    managers:AddStatic{ name = name, onScreen = Rect:New(0, 0, 740, 18), font = body }
    return true
  end }
managers:AddBg{ name = "CheatManagerTab", onScreen = Rect:New(30, 410, 770, 500) }

-- The menu, the save, load and exit dialogs and the options panel.
Scene:Include("UI_Menus")
