-- The current player's panels, included by the UI scene (UI_Main_SC): the
-- inventory strip, the bar that opens the journal and the task list, the
-- journal with its pages and the task list. The engine fills them: it makes
-- the item buttons in "InvDialog", the entries of the journal's pages and
-- the task list's entries through each panel's createObject, and the
-- controls answer "Engine_Inv", "Engine_Journal" and "Engine_Tasklist".

-- The inventory strip in the bottom left corner, above the floor: one button per
-- item in the backpack, the newest first. A click on a button picks the item
-- (or, while an item is held, puts the held one back); the pointer resting on
-- one names the item ("ITEM_" and the item's name, in Texts). Like the
-- player's bar it lies over the scenes, so clicks beside its buttons go
-- through to them.
local inv = Panel:Regular{
  color = Color:New(0xA0102030), captureClicks = false, setCursor = false,
  layout = { primaryOrder = "leftToRight", offset = Point:New(4, 4), border = Rect:New(6, 6, 6, 6) },
}
inv.createObject = function(name, kind, text)
  if kind ~= "InvButton" then return false end
  inv:AddButton{
    name = name, onScreen = Rect:New(0, 0, 32, 32), tooltipText = "ITEM_" .. name,
    -- The engine picks the item's picture with setImage.
    foregroundOverlay = { ovl = "Items", source = Rect:New(0, 0, 32, 32) },
    font = { name = "Body", horzAlign = "right", vertAlign = "bottom" },
    renderStates = { normal = Color:New(0xFF304050), mouseOver = Color:New(0xFF506070), pressed = Color:New(0xFF203040) },
    onEvent = function(event, value)
      if event == "default" then
        Message:Send("setText", "Engine_Inv", 0, name, false)
      end
    end,
  }
  return true
end
inv:AddBg{ name = "InvDialog", onScreen = Rect:New(8, 500, 304, 544) }  -- room for eight items in a row

-- The journal with its pages, and the task list: one shuts as the other
-- opens, so that neither lies half under the other.
local journalPages = { "PAGE_LOG", "PAGE_GULL" }
local pageChosen = false  -- a page shown since this UI was made
local function CloseJournal()
  Message:Send("hide", "JournalDialog")
  for _, page in ipairs(journalPages) do Message:Send("hide", page) end
end
local function CloseTasks()
  Message:Send("hide", "TasklistDialog")
  Message:Send("hide", "Engine_Tasklist")  -- the reply's caption goes
end

-- The player's bar beside it: the journal and the task list.
local bar = Panel:Regular{ color = Color:New(0xA0102030), captureClicks = false, setCursor = false }
bar:AddBg{ name = "PlayerBar", onScreen = Rect:New(404, 500, 592, 544) }
bar:AddButton{
  name = "OpenJournal", onScreen = Rect:New(6, 8, 88, 36), text = "UI_JOURNAL", font = { name = "Body" },
  onEvent = function(event)
    if event == "default" then
      CloseTasks()
      Message:Send("show", "JournalDialog")
      Message:Send("show", "Engine_Journal")  -- the page last opened
      -- The first time, the first page (the list's row 0, with its event).
      if not pageChosen then Message:Send("setValue", "JournalItems", 0) end
    end
  end,
}
bar:AddButton{
  name = "OpenTasks", onScreen = Rect:New(96, 8, 178, 36), text = "UI_TASKS", font = { name = "Body" },
  onEvent = function(event)
    if event == "default" then
      CloseJournal()
      Message:Send("show", "TasklistDialog")
    end
  end,
}

-- The journal: the list of pages ("JournalItems", one row per page as its
-- first entry comes) on the left; choosing a row shows that page.
-- Opaque, as the menus: nothing of the scene shows through.
local journal = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF181410), z = 5 }
journal:AddBg{ name = "JournalDialog", onScreen = Rect:New(100, 80, 700, 500) }
journal:AddStatic{ name = "JournalTitle", onScreen = Rect:New(16, 12, 300, 0), text = "UI_JOURNAL",
                   font = { name = "Body", horzAlign = "left" } }
journal:AddListBox{
  name = "JournalItems", onScreen = Rect:New(16, 48, 196, 400), font = { name = "Body", horzAlign = "left" },
  scrollBar = { name = "JournalItemsBar" },
  selected = { font = { name = "Body", horzAlign = "left", bold = true } },
  fontStates = { normal = Color:New(0xFFE8DCC0), mouseOver = Color:New(0xFFFFFFFF), pressed = Color:New(0xFFFFE080) },
  onEvent = function(event, value)
    if event == "default" then
      pageChosen = true
      Message:Send("setText", "Engine_Journal", value)
    end
  end,
}
journal:AddButton{
  name = "CloseJournal", onScreen = Rect:New(510, 12, 590, 40), text = "UI_CLOSE", font = { name = "Body" },
  onEvent = function(event)
    if event == "default" then CloseJournal() end
  end,
}

-- A page of the journal: its entries, newest first, each a label that the
-- engine gives the entry's text. A long log scrolls, with the wheel or with
-- the scroll bar beside the page, shown with it.
local function Sheet(left, top, right, bottom) return { ovl = "MenuParts", source = Rect:New(left, top, right, bottom) } end
for _, name in ipairs(journalPages) do
  local bar = name .. "Bar"
  journal:AddScrollBar{
    name = bar, onScreen = Rect:New(574, 50, 590, 410), initialState = "hidden", pixelsToScroll = 360,
    overlay = Sheet(68, 80, 76, 96), upArrow = { overlay = Sheet(16, 80, 32, 96) },
    downArrow = { overlay = Sheet(32, 80, 48, 96) }, handle = { overlay = Sheet(48, 80, 64, 96) },
    onEvent = function(event, value)
      if event == "default" then Message:Send("setValue", name, value) end
    end,
  }
  local page = Panel:Scroll{
    initialState = "hidden", color = Color:New(0xFF2A2218), z = 6, scrollBarName = bar, scrollPixels = 16,
    layout = { primaryOrder = "leftToRight", offset = Point:New(0, 10), border = Rect:New(12, 12, 12, 12) },
  }
  page.createObject = function(entry, kind, text)
    if kind ~= "JournalEntry" then return false end
    page:AddStatic{ name = entry, onScreen = Rect:New(0, 0, 338, 0), font = { name = "Body", horzAlign = "left", wrap = true } }
    return true
  end
  page:AddBg{
    name = name, onScreen = Rect:New(310, 130, 672, 490),
    onEvent = function(event)
      if event == "show" or event == "hide" then Message:Send(event, bar) end
    end,
  }
end

-- The task list: one check box per task, one under the other. Ticking one
-- asks the task's completion function; an unfinished task's mark goes
-- again, the player's "no" sound plays and the keeper's manager scene
-- (ManagerMain_SC) says in a caption that it is not done yet. The line at
-- the bottom tells the player so.
local tasks = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF181410), z = 5 }
local taskRows = 0
tasks.createObject = function(task, kind, text)
  if kind ~= "TasklistEntry" then return false end
  local top = 52 + taskRows * 32
  taskRows = taskRows + 1
  tasks:AddCheckBox{
    name = task, onScreen = Rect:New(16, top, 384, top + 24), font = { name = "Body", horzAlign = "left" },
    -- An empty box, ticked when the task is done (both in "Items").
    overlay = { ovl = "Items", source = Rect:New(160, 0, 176, 16) },
    checkOverlay = { ovl = "Items", source = Rect:New(176, 0, 192, 16) },
    onEvent = function(event, value)
      if event == "checkboxChecked" then Message:Send("getValue", "ManagerMain_SC", 0, task, false) end
      if event == "checkboxChecked" or event == "checkboxUnchecked" then
        Message:Send("setValue", "Engine_Tasklist", value)
      end
    end,
  }
  return true
end
tasks:AddBg{ name = "TasklistDialog", onScreen = Rect:New(200, 100, 600, 400) }
tasks:AddStatic{ name = "TasksTitle", onScreen = Rect:New(16, 12, 300, 0), text = "UI_TASKS",
                 font = { name = "Body", horzAlign = "left" } }
tasks:AddStatic{ name = "TasksHow", onScreen = Rect:New(16, 236, 384, 0), text = "UI_TASKS_HOW",
                 font = { name = "Body", horzAlign = "left", wrap = true } }
tasks:AddButton{
  name = "CloseTasks", onScreen = Rect:New(304, 12, 384, 40), text = "UI_CLOSE", font = { name = "Body" },
  onEvent = function(event)
    if event == "default" then CloseTasks() end
  end,
}
Log:Write("UI_Player built the panels InvDialog, PlayerBar, JournalDialog and TasklistDialog")
