-- The player's UI: runs on the stream "UIStream" for the whole game. The
-- engine talks to some of its panels and controls by name: "CCText" (the
-- captions), "ErrorDialog" and "ErrMessage" (warnings), "InvDialog" (the
-- backpack), the save and load dialogs and the three questions.
AR:Summary{ env = "ui" }

local function Ink() return { normal = Color:New(0xFFE8DCC0), disabled = Color:New(0xFF807868),
                              mouseOver = Color:New(0xFFFFFFFF), pressed = Color:New(0xFFC8B890) } end

-- A panel hidden until something shows it.
local function Dialog(name, rect)
  local panel = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF203040) }
  panel:AddBg{ name = name, onScreen = rect }
  return panel
end
-- A line of text: an autotext key, or nothing for a text the engine sets.
local function Label(panel, name, rect, key)
  panel:AddStatic{ name = name, onScreen = rect, text = key, fontStates = Ink(),
                   font = { name = "Body", horzAlign = "left", wrap = true } }
end
-- A button that calls `onClick`.
local function Button(panel, name, rect, key, onClick)
  panel:AddButton{ name = name, onScreen = rect, text = key, fontStates = Ink(),
                   font = { name = "Body", horzAlign = "center", vertAlign = "center" },
                   onEvent = function(event) if event == "default" then onClick() end end }
end
-- A list of saves with its scroll bar; `onEvent` gets the row picked.
local function List(panel, name, rect, onEvent)
  panel:AddListBox{ name = name, onScreen = rect, fontStates = Ink(), font = { name = "Body", horzAlign = "left" },
                    selected = { fontStates = { normal = Color:New(0xFFFFE070) }, font = { name = "Body", horzAlign = "left" } },
                    scrollBar = { name = name .. "Bar" }, onEvent = onEvent }
end

-- Captions and warnings.
local captions = Panel:Regular{ captureClicks = false, setCursor = false, save = false }
captions:AddBg{ name = "Captions", onScreen = Rect:New(8, 548, 592, 596) }
captions:AddStatic{ name = "CCText", onScreen = Rect:New(0, 0, 584, 0), fontStates = Ink(),
                    font = { name = "Body", horzAlign = "center", wrap = true } }
local errors = Dialog("ErrorDialog", Rect:New(150, 40, 650, 160))
Label(errors, "ErrMessage", Rect:New(12, 10, 488, 0))
Button(errors, "ErrClose", Rect:New(200, 84, 300, 112), "CLOSE", function() Message:Send("hide", "ErrorDialog") end)

-- The backpack: a button per item, made when the engine asks for one. A
-- click tells the engine, which puts the item in hand (or back).
local backpack
backpack = Panel:Regular{ color = Color:New(0xA0203040),
  layout = { primaryOrder = "leftToRight", offset = Point:New(4, 4), border = Rect:New(4, 4, 4, 4) },
  createObject = function(name, kind)
    if kind ~= "InvButton" then return false end
    backpack:AddButton{ name = name, onScreen = Rect:New(0, 0, 32, 32),
      foregroundOverlay = { ovl = "Items", source = Rect:New(0, 0, 32, 32) },
      onEvent = function(event)
        if event == "default" then Message:Send("setText", "Engine_Inv", 0, name, false) end
      end }
    return true
  end }
backpack:AddBg{ name = "InvDialog", onScreen = Rect:New(8, 488, 304, 540) }

-- The notes and the tasks. Panels draw in the order they are made: these
-- come before the dialogs below, which then draw over them.
Scene:Include("UI_Journal")

-- The menu: save, load and quit; the engine answers with its dialogs.
local menu = Panel:Regular{ color = Color:New(0xA0203040), save = false }
menu:AddBg{ name = "Menu", onScreen = Rect:New(600, 488, 792, 596) }
Button(menu, "MenuSave", Rect:New(8, 4, 184, 32), "SAVE", function() Message:Send("show", "Engine_Saver") end)
Button(menu, "MenuLoad", Rect:New(8, 40, 184, 68), "LOAD", function() Message:Send("show", "Engine_Loader") end)
Button(menu, "MenuQuit", Rect:New(8, 76, 184, 104), "QUIT", function() Message:Send("hide", "Engine_GameWindow") end)

-- The save dialog: the name first, so that it has the focus when shown (the
-- engine puts the default name in it, selected).
local save = Dialog("SaveDialog", Rect:New(150, 100, 650, 420))
save:AddEditBox{ name = "SaveName", onScreen = Rect:New(20, 20, 480, 44), fontStates = Ink(), font = { name = "Body" },
  onEvent = function(event, value, text)
    if event == "default" then Message:Send("setText", "Engine_Saver", 0, text, false)  -- each keystroke
    elseif event == "editboxString" then Message:Send("setValue", "Engine_Saver") end  -- Enter
  end }
List(save, "SaveList", Rect:New(20, 60, 210, 260), function(event, value, text)
  if event == "default" and text ~= "" then
    Message:Send("setText", "SaveName", 1, text, false)
    Message:Send("setText", "Engine_Saver", 0, text, false)
  end
end)
save:AddStatic{ name = "SaveScreenshot", onScreen = Rect:New(224, 60, 480, 213) }
Button(save, "SaveOk", Rect:New(256, 276, 360, 304), "OK", function() Message:Send("setValue", "Engine_Saver") end)
Button(save, "SaveCancel", Rect:New(376, 276, 480, 304), "CANCEL", function() Message:Send("hide", "Engine_Saver") end)

-- The load dialog.
local load = Dialog("LoadDialog", Rect:New(150, 100, 650, 420))
List(load, "LoadList", Rect:New(20, 20, 210, 260), function(event, value, text)
  if event == "default" then Message:Send("setText", "Engine_Loader", 0, text, false)
  elseif event == "listboxItemDblClick" then Message:Send("setValue", "Engine_Loader") end
end)
load:AddStatic{ name = "LoadScreenshot", onScreen = Rect:New(224, 20, 480, 173) }
Label(load, "LoadGameDetails", Rect:New(224, 184, 480, 0))
Button(load, "LoadButton", Rect:New(256, 276, 360, 304), "OK", function() Message:Send("setValue", "Engine_Loader") end)
Button(load, "LoadCancel", Rect:New(376, 276, 480, 304), "CANCEL", function() Message:Send("hide", "Engine_Loader") end)

-- The questions: a line and two or three answers, each a message to the engine.
local function Question(name, key, answers)
  local panel = Dialog(name, Rect:New(220, 180, 580, 300))
  Label(panel, name .. "Text", Rect:New(20, 16, 340, 0), key)
  for i, answer in ipairs(answers) do
    local left = 20 + (i - 1) * 110
    Button(panel, name .. i, Rect:New(left, 76, left + 100, 104), answer[1], function() Message:Send(answer[2], answer[3]) end)
  end
end
Question("SaveQueryDialog", "SAVE_QUERY",
         { { "SAVE", "show", "Engine_SaveQuery" }, { "NO", "hide", "Engine_SaveQuery" }, { "CANCEL", "disable", "Engine_SaveQuery" } })
Question("ExitQueryDialog", "EXIT_QUERY", { { "YES", "enable", "Engine_ExitQuery" }, { "NO", "disable", "Engine_ExitQuery" } })
Question("SaveOverwriteDialog", "OVERWRITE_QUERY",
         { { "YES", "enable", "Engine_SaveOverwrite" }, { "NO", "disable", "Engine_SaveOverwrite" } })
Log:Write("UI_Main_SC ran")
