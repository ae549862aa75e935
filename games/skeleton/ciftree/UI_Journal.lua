-- The hero's notes (the journal) and tasks, included by the UI scene
-- (UI_Main_SC). The engine fills both: it adds a row to "JournalItems" for
-- each page as its first entry comes, makes each entry on its page and each
-- task in "TasklistDialog" through the panel's createObject, and then sends
-- the new control its text itself (the autotext of the entry or task).
local font = { name = "Body", horzAlign = "left", wrap = true }
local pageChosen = false  -- a row of "JournalItems" chosen since this UI was made

-- Closes both; each button opens one.
local function CloseAll()
  for _, name in ipairs({ "JournalDialog", "PAGE_NOTES", "TasklistDialog" }) do Message:Send("hide", name) end
  Message:Send("hide", "Engine_Tasklist")  -- the reply's caption goes
end

-- The journal: the list of pages on the left. Choosing a row tells
-- "Engine_Journal", which hides every page and shows the chosen one.
local journal = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF203040) }
journal:AddBg{ name = "JournalDialog", onScreen = Rect:New(100, 40, 700, 440) }
journal:AddListBox{ name = "JournalItems", onScreen = Rect:New(16, 16, 196, 360), font = font,
  scrollBar = { name = "JournalItemsBar" }, selected = { font = { name = "Body", horzAlign = "left", bold = true } },
  onEvent = function(event, value)
    if event == "default" then
      pageChosen = true
      Message:Send("setText", "Engine_Journal", value)
    end
  end }
journal:AddButton{ name = "JournalClose", onScreen = Rect:New(16, 368, 116, 392), text = "CLOSE", font = { name = "Body" },
  onEvent = function(event) if event == "default" then CloseAll() end end }

-- A page: a panel named after the page's key, made after the journal so that
-- it draws over it. Its entries lie one under the other, newest first.
local page = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF304050),
  layout = { primaryOrder = "leftToRight", offset = Point:New(0, 8), border = Rect:New(8, 8, 8, 8) } }
page.createObject = function(entry, kind)
  if kind ~= "JournalEntry" then return false end
  page:AddStatic{ name = entry, onScreen = Rect:New(0, 0, 360, 0), font = font }  -- no text: the engine sends it
  Log:Write("journal entry " .. entry)
  return true
end
page:AddBg{ name = "PAGE_NOTES", onScreen = Rect:New(312, 56, 688, 424),
  onEvent = function(event) if event == "show" then Log:Write("the notes page is shown") end end }

-- The task list: a check box per task. Ticking one asks the engine, which
-- calls the task's completion function: true keeps the tick (the task is
-- done), false takes it away again.
local tasks = Panel:Regular{ initialState = "hidden", color = Color:New(0xFF203040) }
local rows = 0
tasks.createObject = function(task, kind)
  if kind ~= "TasklistEntry" then return false end
  local top = 16 + rows * 40
  rows = rows + 1
  tasks:AddCheckBox{ name = task, onScreen = Rect:New(16, top, 384, top + 32), font = font,
    overlay = { ovl = "Pointer", source = Rect:New(0, 0, 32, 32) },        -- the plain ring
    checkOverlay = { ovl = "Pointer", source = Rect:New(0, 32, 32, 64) },  -- the hot ring: done
    onEvent = function(event, value)
      if event == "checkboxChecked" or event == "checkboxUnchecked" then
        Message:Send("setValue", "Engine_Tasklist", value)  -- the sender, this box, names the task
      end
    end }
  return true
end
tasks:AddBg{ name = "TasklistDialog", onScreen = Rect:New(200, 100, 600, 400) }
tasks:AddButton{ name = "TasksClose", onScreen = Rect:New(16, 260, 116, 284), text = "CLOSE", font = { name = "Body" },
  onEvent = function(event) if event == "default" then CloseAll() end end }

-- Two buttons beside the backpack open them. The page is shown again by
-- "show" to "Engine_Journal": choosing the row that is already chosen sends
-- no event. The first time there is no page yet: row 0 is chosen.
local bar = Panel:Regular{ color = Color:New(0xA0203040), save = false }
bar:AddBg{ name = "JournalBar", onScreen = Rect:New(312, 488, 592, 540) }
bar:AddButton{ name = "OpenNotes", onScreen = Rect:New(8, 8, 136, 44), text = "NOTES", font = { name = "Body" },
  onEvent = function(event)
    if event ~= "default" then return end
    CloseAll()
    Message:Send("show", "JournalDialog")
    if pageChosen then Message:Send("show", "Engine_Journal")
    else Message:Send("setValue", "JournalItems", 0) end
  end }
bar:AddButton{ name = "OpenTasks", onScreen = Rect:New(144, 8, 272, 44), text = "TASKS", font = { name = "Body" },
  onEvent = function(event)
    if event ~= "default" then return end
    CloseAll()
    Message:Send("show", "TasklistDialog")
  end }
