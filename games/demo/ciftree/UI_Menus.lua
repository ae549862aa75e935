-- The player's menu, the save, load and exit dialogs and the options panel,
-- included by the UI scene (UI_Main_SC). The engine fills and answers the
-- dialogs: it shows and hides the panels and controls it knows by name
-- ("SaveDialog", "SaveList", "SaveName", ...), and the controls here tell it
-- what the player did by messages to "Engine_Saver", "Engine_Loader",
-- "Engine_SaveQuery", "Engine_ExitQuery" and "Engine_SaveOverwrite".
-- Every control picture is a part of one sheet, MenuParts.

local kParts = "MenuParts"
-- Opaque: nothing of the scene shows through a menu or a dialog.
local kPanelColor = 0xFF142030

local function Part(left, top, right, bottom)
  return { ovl = kParts, source = Rect:New(left, top, right, bottom) }
end
local function White() return { normal = Color:New(0xFFFFFFFF), mouseOver = Color:New(0xFFFFFFFF),
                                 pressed = Color:New(0xFFFFFFFF), disabled = Color:New(0xFF808080) } end
local function Ink() return { normal = Color:New(0xFFE8DCC0), mouseOver = Color:New(0xFFFFF4D8),
                              pressed = Color:New(0xFFC8B890), disabled = Color:New(0xFF807868) } end

-- A panel hidden until something shows it, filled with the menus' colour;
-- `onEvent` gets the panel's own events ("show", "hide").
local function Dialog(name, rect, onEvent)
  local panel = Panel:Regular{ initialState = "hidden", color = Color:New(kPanelColor) }
  panel:AddBg{ name = name, onScreen = rect, onEvent = onEvent }
  return panel
end

-- A line of text; `key` an autotext key, or nothing for a text the engine sets.
local function Label(panel, name, rect, key, font)
  panel:AddStatic{ name = name, onScreen = rect, text = key, fontStates = Ink(),
                   font = { name = font or "Body", horzAlign = "left", wrap = true } }
end

-- A button that calls `onClick` when clicked.
local function Button(panel, name, rect, key, onClick)
  panel:AddButton{
    name = name, onScreen = rect, text = key, overlay = Part(0, 0, 128, 28), renderStates = White(),
    fontStates = Ink(), font = { name = "Body", horzAlign = "center", vertAlign = "center" },
    pressedOffset = Point:New(1, 1),
    onEvent = function(event) if event == "default" then onClick() end end,
  }
end

-- A list of one-line texts, 180 pixels wide (the selected row's picture
-- leaves its right edge clear for the list's scroll bar); `onEvent` gets its
-- selection ("default") and double clicks ("listboxItemDblClick") with the
-- row's text.
local function List(panel, name, top, bottom, onEvent)
  local left, right = 20, 200
  panel:AddListBox{
    name = name, onScreen = Rect:New(left, top, right, bottom), overlay = Part(0, 104, 128, 128),
    renderStates = White(), fontStates = Ink(), font = { name = "Body", horzAlign = "left", vertAlign = "center" },
    border = 2, margin = 18,
    selected = { overlay = Part(0, 32, 176, 52), renderStates = White(), fontStates = Ink(),
                 font = { name = "Body", horzAlign = "left", vertAlign = "center" } },
    scrollBar = { name = name .. "Scroll", onScreen = Rect:New(right - 18, top + 2, right - 2, bottom - 2),
                  overlay = Part(68, 80, 76, 96), renderStates = White(),
                  upArrow = { overlay = Part(16, 80, 32, 96), renderStates = White() },
                  downArrow = { overlay = Part(32, 80, 48, 96), renderStates = White() },
                  handle = { overlay = Part(48, 80, 64, 96), renderStates = White() } },
    onEvent = onEvent,
  }
end

-- A one-line text entry; `onEvent` gets each change ("default") and Enter
-- ("editboxString") with the text.
local function Entry(panel, name, rect, onEvent)
  panel:AddEditBox{
    name = name, onScreen = rect, overlay = Part(0, 104, 128, 128), renderStates = White(), fontStates = Ink(),
    font = { name = "Body", vertAlign = "center" }, spacing = 6,
    selectedTextColor = Color:New(0xFF0C141C), selectedTextBackColor = Color:New(0xFFC8A858),
    caretColor = Color:New(0xFFFFF4D8),
    onEvent = onEvent,
  }
end

-- A volume from 0 to 100.
local function Slider(panel, name, rect, onEvent)
  panel:AddSlider{
    name = name, onScreen = rect, min = 0, max = 100, initialValue = 100,
    overlay = Part(0, 56, 128, 76), handleOverlay = Part(0, 80, 12, 100), renderStates = White(),
    onEvent = onEvent,
  }
end

-- ---- The menus ---------------------------------------------------------------------------------------
-- The game's menu, opened from the button in the bottom left corner, and the
-- title menu that comes once the story has ended (s8): there is no game left
-- to save or to go back to, so it offers only a new game, a saved one, the
-- options and the way out. While it is up the corner button is gone, and the
-- options or the load dialog opened from it give way to it again when they
-- close. A new game or a loaded one builds the UI again, with the corner
-- button and without the title menu.

local atTitle = false

local corner = Panel:Regular{ color = Color:New(kPanelColor), save = false }
corner:AddBg{ name = "MenuCorner", onScreen = Rect:New(8, 564, 96, 596) }
Button(corner, "MenuOpen", Rect:New(4, 4, 84, 28), "MENU", function() Message:Send("show", "GameMenu") end)

-- A menu of buttons in rows under its title; each hides the menu first.
-- The title has the panel's width, to stay on one line above the buttons
-- with larger fonts. `bottom`, when given, is the panel's lower edge.
local function Menu(name, items, onEvent, bottom)
  local panel = Dialog(name, Rect:New(190, 130, 610, bottom or 218 + #items * 42), onEvent)
  panel:AddStatic{ name = name .. "Title", onScreen = Rect:New(10, 10, 410, 0), text = "MENU_TITLE", fontStates = Ink(),
                   font = { name = "Title", horzAlign = "center", wrap = true } }
  for row, item in ipairs(items) do
    local top = 70 + (row - 1) * 42
    Button(panel, item[1], Rect:New(130, top, 290, top + 30), item[2], function()
      Message:Send("hide", name)
      item[3]()
    end)
  end
end

local function NewGame()
  -- The load dialog's way to a new game: the name no save can have.
  Message:Send("setText", "Engine_Loader", 0, "_StartNewGame_", false)
  Message:Send("setValue", "Engine_Loader")
end
local function Options() Message:Send("show", "Options") end

Menu("GameMenu", {
  { "MenuNewGame", "MENU_NEW_GAME", NewGame },
  { "MenuLoad", "MENU_LOAD", function() Message:Send("show", "Engine_Loader") end },  -- asks to save first
  { "MenuSave", "MENU_SAVE", function() Message:Send("show", "Engine_Saver") end },
  { "MenuOptions", "MENU_OPTIONS", Options },
  { "MenuQuit", "MENU_QUIT", function() Message:Send("hide", "Engine_GameWindow") end },  -- asks first
  { "MenuResume", "MENU_RESUME", function() end },
})

-- After the end nothing is left to save: the load dialog and the way out
-- ask nothing first (-1).
Menu("TitleMenu", {
  { "TitleNewGame", "MENU_NEW_GAME", NewGame },
  { "TitleLoad", "MENU_LOAD", function() Message:Send("show", "Engine_Loader", -1) end },
  { "TitleOptions", "MENU_OPTIONS", Options },
  { "TitleQuit", "MENU_QUIT", function() Message:Send("hide", "Engine_GameWindow", -1) end },
}, function(event)
  if event ~= "show" then return end
  atTitle = true
  Message:Send("hide", "GameMenu")
  Message:Send("hide", "MenuCorner")
end, 420)  -- down over the dawn's last entry (s8) at the normal and large text sizes

-- The options and the load dialog, closed while the title menu was up,
-- bring it back.
local function BackToTitle(event)
  if event == "hide" and atTitle then Message:Send("show", "TitleMenu") end
end

-- ---- The save dialog: the name first, so that it has the focus when shown ----------------
-- Both dialogs show a save's picture at its own size, 256 x 153 (the 800 x
-- 480 view at 0.32), right of their lists.

-- Saving says so: once the engine has written the save, a caption names it.
-- A name that is taken asks first (the overwrite question); its "yes" says
-- it then.
local typedName = ""
local function SaySaved()
  if typedName ~= "" and Save:CheckSaveExists(typedName, false) then
    Autotext:ShowCC(string.format(Autotext.GAME_SAVED, typedName), false)
    Log:Write("UI_Menus: saved as " .. typedName)
  end
end
local function SaveTyped()
  local asksFirst = typedName ~= "" and Save:CheckSaveExists(typedName, false)
  Message:Send("setValue", "Engine_Saver")
  if not asksFirst then SaySaved() end
end

local save = Dialog("SaveDialog", Rect:New(150, 110, 650, 470))
Entry(save, "SaveName", Rect:New(90, 50, 480, 78), function(event, value, text)
  if event == "default" then
    typedName = text
    Message:Send("setText", "Engine_Saver", 0, text, false)  -- put back when it cannot be saved under
  elseif event == "editboxString" then
    SaveTyped()
  end
end)
Label(save, "SaveTitle", Rect:New(20, 10, 480, 0), "SAVE_TITLE", "Title")
Label(save, "SaveNameLabel", Rect:New(20, 54, 90, 0), "SAVE_NAME")
List(save, "SaveList", 94, 300, function(event, value, text)
  -- A save picked from the list: its name to save over.
  if event == "default" and text ~= "" then
    typedName = text
    Message:Send("setText", "SaveName", 1, text, false)
    Message:Send("setText", "Engine_Saver", 0, text, false)
  end
end)
save:AddStatic{ name = "SaveScreenshot", onScreen = Rect:New(224, 94, 480, 247) }
Button(save, "SaveOk", Rect:New(256, 310, 360, 340), "SAVE_OK", SaveTyped)
Button(save, "SaveCancel", Rect:New(376, 310, 480, 340), "CANCEL", function() Message:Send("hide", "Engine_Saver") end)

-- ---- The load dialog --------------------------------------------------------------------------

local load = Dialog("LoadDialog", Rect:New(150, 110, 650, 470), BackToTitle)
List(load, "LoadList", 54, 300, function(event, value, text)
  if event == "default" then
    Message:Send("setText", "Engine_Loader", 0, text, false)  -- shows its time and picture
  elseif event == "listboxItemDblClick" then
    Message:Send("setValue", "Engine_Loader")
  end
end)
Label(load, "LoadTitle", Rect:New(20, 10, 480, 0), "LOAD_TITLE", "Title")
Label(load, "LoadGameDetails", Rect:New(224, 222, 480, 0))
load:AddStatic{ name = "LoadScreenshot", onScreen = Rect:New(224, 54, 480, 207) }
Button(load, "LoadButton", Rect:New(256, 310, 360, 340), "LOAD_OK", function() Message:Send("setValue", "Engine_Loader") end)
Button(load, "LoadCancel", Rect:New(376, 310, 480, 340), "CANCEL", function() Message:Send("hide", "Engine_Loader") end)

-- ---- The questions: two or three answers under a line --------------------------------------

-- Each answer sends its action; `after`, when given, runs once it is taken.
local function Question(name, key, answers)
  local panel = Dialog(name, Rect:New(220, 220, 580, 360))
  Label(panel, name .. "Text", Rect:New(20, 16, 340, 0), key)
  local width = 320 / #answers
  for i, answer in ipairs(answers) do
    local left = 20 + (i - 1) * width
    Button(panel, answer.name, Rect:New(left + 4, 90, left + width - 4, 120), answer.text, function()
      Message:Send(answer.action, answer.to)
      if answer.after then answer.after() end
    end)
  end
end
Question("SaveQueryDialog", "SAVE_QUERY", {
  { name = "SaveQuerySave", text = "SAVE_QUERY_SAVE", action = "show", to = "Engine_SaveQuery" },
  { name = "SaveQueryLeave", text = "SAVE_QUERY_LEAVE", action = "hide", to = "Engine_SaveQuery" },
  { name = "SaveQueryCancel", text = "CANCEL", action = "disable", to = "Engine_SaveQuery" },
})
Question("ExitQueryDialog", "EXIT_QUERY", {
  { name = "ExitQueryLeave", text = "EXIT_QUERY_LEAVE", action = "enable", to = "Engine_ExitQuery" },
  { name = "ExitQueryStay", text = "EXIT_QUERY_STAY", action = "disable", to = "Engine_ExitQuery" },
})
Question("SaveOverwriteDialog", "OVERWRITE_QUERY", {
  { name = "OverwriteYes", text = "YES", action = "enable", to = "Engine_SaveOverwrite", after = SaySaved },
  { name = "OverwriteNo", text = "NO", action = "disable", to = "Engine_SaveOverwrite" },
})

-- ---- The options panel: difficulty, the keeper's name, the volumes, full screen, text size -----

local options = Dialog("Options", Rect:New(170, 90, 630, 510), BackToTitle)
-- The keeper's name first, so that it has the focus when shown: typing
-- replaces it, Enter keeps it.
Entry(options, "KeeperName", Rect:New(230, 80, 440, 108), function(event, value, text)
  if event == "show" then
    Message:Send("setText", "KeeperName", 1, StrTable.KEEPER_NAME_ST, false)
  elseif event == "editboxString" and text ~= "" then
    StrTable.KEEPER_NAME_ST = text
    Log:Write("Options: the keeper is called " .. StrTable.KEEPER_NAME_ST)
  end
end)
Label(options, "KeeperLabel", Rect:New(230, 54, 440, 0), "OPTIONS_KEEPER")
Label(options, "OptionsTitle", Rect:New(20, 10, 440, 0), "OPTIONS_TITLE", "Title")
Label(options, "DifficultyLabel", Rect:New(20, 54, 200, 0), "OPTIONS_DIFFICULTY")
local kDifficulties = { "junior", "senior" }
List(options, "Difficulty", 80, 124, function(event, value, text)
  if event == "default" and kDifficulties[value + 1] then
    Game.difficulty = kDifficulties[value + 1]
    Log:Write("Options: difficulty " .. Game.difficulty)
  elseif event == "show" then
    -- The rows once; the game's own difficulty selected.
    Message:Send("collapse", "Difficulty")
    for _, difficulty in ipairs(kDifficulties) do Message:Send("addText", "Difficulty", 0, difficulty, false) end
    Message:Send("setValue", "Difficulty", Game.difficulty == "senior" and 1 or 0)
  end
end)
-- Each volume slider is bound to a sound group's receiver: shown, it asks
-- the group's volume (the answer sets the slider); moved, it sets it.
local function Volume(row, name, key, receiver)
  local top = 150 + row * 50
  Label(options, name .. "Label", Rect:New(20, top + 2, 130, 0), key)
  Slider(options, name, Rect:New(140, top, 440, top + 20), function(event, value)
    if event == "show" then
      Message:Send("getValue", receiver)
    elseif event == "default" then
      Message:Send("setValue", receiver, value)
    elseif event == "sliderReleased" then
      Log:Write("Options: " .. receiver .. " " .. value)
    end
  end)
end
Volume(0, "VoiceVolume", "OPTIONS_VOICE", "Engine_VoiceVolume")
Volume(1, "EffectsVolume", "OPTIONS_EFFECTS", "Engine_FXVolume")
Volume(2, "MusicVolume", "OPTIONS_MUSIC", "Engine_MusicVolume")

-- Full screen or a window: the check box asks "Engine_GameWindow" whether the
-- game fills the screen (mode 2) when shown, and switches it when clicked
-- (the window's mode is 1).
options:AddCheckBox{
  name = "FullScreen", onScreen = Rect:New(20, 300, 300, 320), text = "OPTIONS_FULL_SCREEN", fontStates = Ink(),
  font = { name = "Body", horzAlign = "left" },
  overlay = { ovl = "Items", source = Rect:New(160, 0, 176, 16) },
  checkOverlay = { ovl = "Items", source = Rect:New(176, 0, 192, 16) },
  onEvent = function(event, value)
    if event == "show" then
      Message:Send("getValue", "Engine_GameWindow", 2)
    elseif event == "checkboxChecked" or event == "checkboxUnchecked" then
      Message:Send("setValue", "Engine_GameWindow", value == 1 and 2 or 1)
      Log:Write("Options: full screen " .. (value == 1 and "on" or "off"))
    end
  end,
}

-- The size of every text, in percent of the normal size: each radio button
-- asks "Engine_Font" when shown whether the text has its size, and sets it
-- when chosen.
Label(options, "TextSizeLabel", Rect:New(20, 334, 130, 0), "OPTIONS_TEXT_SIZE")
for i, size in ipairs({ { "TextNormal", "OPTIONS_TEXT_NORMAL", 100 }, { "TextLarge", "OPTIONS_TEXT_LARGE", 125 },
                        { "TextLarger", "OPTIONS_TEXT_LARGER", 150 } }) do
  local name, key, percent = size[1], size[2], size[3]
  local left = 130 + (i - 1) * 92
  options:AddRadioButton{
    name = name, groupName = "TextSize", onScreen = Rect:New(left, 332, left + 88, 352), text = key,
    fontStates = Ink(), font = { name = "Body", horzAlign = "left" },
    overlay = { ovl = "UISheet", source = Rect:New(32, 24, 48, 40) },
    radioOverlay = { ovl = "UISheet", source = Rect:New(48, 24, 64, 40) },
    onEvent = function(event)
      if event == "show" then
        Message:Send("getValue", "Engine_Font", percent)
      elseif event == "default" then
        Message:Send("setValue", "Engine_Font", percent)
        Log:Write("Options: text size " .. percent)
      end
    end,
  }
end
Button(options, "OptionsClose", Rect:New(336, 370, 440, 400), "CLOSE", function() Message:Send("hide", "Options") end)

Log:Write("UI_Menus built the menu, the dialogs and the options")
