-- Included by the scenes where the keeper finds an item lying about, after
-- HotSpots.
--
-- TakeableItem{ item = Inventory.Key, flag = "KEY_TAKEN_FL", name = "SPOT_KEY",
-- source = <the item's cell of the "Items" sheet>, at = <where it lies>,
-- z = <optional>, taken = function() ... end }: the item's picture lies at
-- `at`, with the look cursor and its name (an autotext key) over it, until a
-- click takes it: the flag is set, the item goes into the backpack, the
-- picture goes and `taken` says the rest. Not made at all once the flag is
-- set. Answers the picture's overlay.
function TakeableItem(t)
  if Flags[t.flag] then return nil end
  local picture = AR:Overlay{ ovl = "Items", source = t.source, onScreen = t.at, z = t.z }
  NamedSpot{
    name = t.name,
    onScreen = t.at,
    cursor = Cursor.look.Hot,
    active = function(self) return not Flags[t.flag] end,
    OnDone = function(self)
      Flags[t.flag] = true
      Player:AddInventoryItem(t.item, false)
      picture.onScreen = Rect:New(0, 0, 0, 0)
      picture.source = Rect:New(0, 0, 0, 0)
      t.taken()
    end,
  }
  return picture
end
