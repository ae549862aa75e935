#include "walkthrough.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

#include "game_process.h"
#include "platform/os/files.h"
#include "played_fixture.h"
#include "played_game.h"
#include "played_steps.h"
#include "render/d3d9.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "state/cursor.h"
#include "state/engine_flags.h"
#include "state/player.h"

namespace walk {

namespace {

namespace fs = std::filesystem;
using platform::IntRect;
using played::ClickAt;
using played::Flag;
using played::Frames;
using played::Holding;
using played::InMain;
using played::MoveTo;
using played::Playing;

// ---- where the demo puts things, in design pixels -------------------------------------------

// The menu (UI_Menus.lua): the corner button, the menu's rows, the
// questions' answers, the load dialog's list and button.
constexpr int kMenuOpenX = 52, kMenuOpenY = 580;
constexpr int kMenuX = 400;
enum MenuRow { kNewGame, kLoad, kSave, kOptions, kQuit };
int MenuRowY(int row) { return 130 + 85 + row * 42; }
// The title menu after the end has no save: its way out is the fourth row.
constexpr int kTitleQuitRow = 3;
constexpr int kQuestionLeaveX = 396, kQuestionY = 325;
constexpr int kLoadRowX = 240;
int LoadRowY(int row) { return 166 + 19 * row + 9; }
constexpr int kLoadButtonX = 458, kLoadButtonY = 435;

// The inventory strip (UI_Player.lua): buttons of 32 pixels from (14, 506),
// 4 apart, in the backpack's order.
SDL_Point ItemButton(CEngineApp& app, const std::string& item) {
  const std::deque<std::string>& backpack = app.players->Current()->GetInventory().Backpack();
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  return {14 + int(found - backpack.begin()) * 36 + 16, 506 + 16};
}

// What the scenes lay out, where the keeper and the gull click.
constexpr SDL_Point kTower{455, 320};                                   // s0: down to the lamp room
constexpr SDL_Point kGalleryMatchbox{616, 408};                         // s0, once the gull dropped it
constexpr SDL_Point kLetter{616, 316}, kLamp{400, 190}, kFillLamp{696, 448};  // s1 (the fill button is the UI's)
constexpr SDL_Point kStairs{400, 460};                                  // s1 down, s2 up
constexpr SDL_Point kHook{588, 196}, kStoreDoor{690, 220};              // s2
constexpr SDL_Point kLens{200, 420};                                    // s3: the lens on the floor,
constexpr SDL_Point kOverTheWall[] = {{250, 360}, {300, 320}, {400, 320}, {500, 320}, {600, 320}};  // carried over the wall,
constexpr SDL_Point kIntoTheHolder[] = {{600, 380}, {600, 400}};        // and let down into the holder
constexpr SDL_Point kCask{330, 330};                                    // s4
constexpr SDL_Point kShoreMark{317, 328};                               // the map's mark of the shore
constexpr SDL_Point kLeftStrip{20, 240}, kNest{580, 100};               // s5: turned left, the nest in view
constexpr SDL_Point kNestMatchbox{512, 334}, kFlyAway{100, 220};        // s6
// The task list (UI_Player.lua): its button, its first box, its close button.
constexpr SDL_Point kOpenTasks{541, 522}, kFirstTask{226, 164}, kCloseTasks{544, 126};
constexpr SDL_Point kAway{400, 300};

// Where a click does nothing, by scene: walls, sky and sea away from every
// hot spot, the node strips and the panels. None in the lens puzzle (a click
// anywhere takes or drops the lens), the passage (a click skips it) and the
// dawn (a click ends it).
const std::map<std::string, std::vector<IntRect>> kQuietAreas = {
    {"s0", {{60, 80, 420, 170}, {500, 80, 740, 170}}},
    {"s1", {{60, 20, 330, 300}, {480, 20, 740, 120}}},
    {"s2", {{240, 40, 540, 130}, {420, 330, 640, 420}}},
    {"s4", {{440, 220, 760, 420}, {200, 20, 540, 140}}},
    {"s5", {{60, 360, 740, 430}}},
    {"s6", {{300, 40, 760, 300}}},
};

// ---- waiting ----------------------------------------------------------------------------------

bool Always() { return true; }

// The game's debug log has the line `text` (scripts write what they do there).
std::function<bool()> LogSays(CEngineApp& app, std::string text) {
  return [&app, text = std::move(text)] {
    std::string log;
    return platform::ReadWholeFile((fs::path(app.settings.savedGamesFolder) / "Debug.LOG").string(), log) &&
           log.find(text) != std::string::npos;
  };
}


// The saves in the player's folder, oldest first, as the load dialog lists them.
std::vector<std::string> ListedSaves(const fs::path& folder) {
  struct Found {
    std::string name;
    fs::file_time_type time;
  };
  std::vector<Found> saves;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".sav") saves.push_back({entry.path().stem().string(), entry.last_write_time()});
  std::sort(saves.begin(), saves.end(), [](const Found& a, const Found& b) {
    return a.time != b.time ? a.time < b.time : a.name < b.name;
  });
  std::vector<std::string> names;
  for (const Found& save : saves) names.push_back(save.name);
  return names;
}

}  // namespace

// ---- noise ------------------------------------------------------------------------------------

void Noise::Frame(const std::vector<IntRect>& quiet) {
  // About one frame in three.
  if (Below(3) != 0) return;
  ++events_;
  const int kind = Below(10);
  if (kind < 4) {
    played::MoveMouse(Below(800), Below(600));
  } else if (kind < 7) {
    static constexpr SDL_Keycode kKeys[] = {SDLK_a, SDLK_b, SDLK_e, SDLK_g, SDLK_h, SDLK_j, SDLK_k, SDLK_n,
                                            SDLK_q, SDLK_x, SDLK_z, SDLK_1, SDLK_7, SDLK_SPACE,
                                            SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
    const SDL_Keycode key = kKeys[Below(int(std::size(kKeys)))];
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
    PushKey(SDL_KEYDOWN, key, scancode, KMOD_NONE);
    PushKey(SDL_KEYUP, key, scancode, KMOD_NONE);
  } else if (!quiet.empty()) {
    const IntRect& area = quiet[size_t(Below(int(quiet.size())))];
    const int x = area.left + Below(area.Width()), y = area.top + Below(area.Height());
    played::MoveMouse(x, y);
    SDL_Event event{};
    if (kind == 9) {
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = Below(2) ? 1 : -1;
      SDL_PushEvent(&event);
      return;
    }
    const Uint8 button = kind == 8 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    for (const SDL_EventType type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
      played::PushButton(type, button, played::OnScreen(x, y));
  }
}

// ---- the walker ---------------------------------------------------------------------------------

Walker::Walker(std::vector<Chapter> chapters, int patienceFrames) : patience_(patienceFrames) {
  played::PendingRelease().reset();
  for (Chapter& chapter : chapters)
    for (Step& step : chapter.steps) steps_.push_back({chapter.name, std::move(step)});
}

void Walker::Render() const {
  played::Clock::now += played::kFrameMs;
  ++frames_;
  if (auto& release = played::PendingRelease()) {
    played::PushLeftButton(SDL_MOUSEBUTTONUP, release->x, release->y);
    release.reset();
    return;
  }
  if (next_ >= steps_.size()) return;
  const Placed& placed = steps_[next_];
  const bool settled = frames_ - last_ >= gap_ + placed.step.settle;
  if (settled && placed.step.ready()) {
    placed.step.act();
    last_ = frames_;
    ++next_;
    return;
  }
  if (frames_ - last_ > patience_) {
    stuck_ = placed.chapter + ": " + placed.step.what;
    if (describe_) stuckState_ = describe_();
    next_ = steps_.size();
    return;
  }
  if (!placed.step.calm && frames_ - last_ >= 2 && between_) between_();
}

// ---- what a checkpoint sees -----------------------------------------------------------------

std::string Describe(CEngineApp& app) {
  std::ostringstream text;
  text << Observe(app);
  return text.str();
}

std::ostream& operator<<(std::ostream& out, const GameState& state) {
  const auto list = [&out](const char* name, const auto& items) {
    out << "\n  " << name << ":";
    for (const auto& item : items) out << " " << item;
  };
  const auto ticks = [&out](const char* name, const std::map<std::string, bool>& tasks) {
    out << "\n  " << name << ":";
    for (const auto& [task, done] : tasks) out << " " << task << (done ? "(done)" : "");
  };
  out << "{scene " << state.scene << ", playing " << state.player;
  list("flags", state.flags);
  list("keeper's items", state.keeperItems);
  list("gull's items", state.gullItems);
  list("keeper's journal", state.keeperJournal);
  list("gull's journal", state.gullJournal);
  ticks("keeper's tasks", state.keeperTasks);
  ticks("gull's tasks", state.gullTasks);
  return out << "}";
}

GameState Observe(CEngineApp& app) {
  GameState state;
  state.scene = app.stack->GetSceneName(Stack::kMainStream);
  state.player = app.players->CurrentName();
  for (const auto& [flag, set] : app.flags->Flags())
    if (set) state.flags.insert(flag);
  Player& keeper = app.players->GetPlayer("Keeper");
  Player& gull = app.players->GetPlayer("Gull");
  state.keeperItems = keeper.GetInventory().Backpack();
  state.gullItems = gull.GetInventory().Backpack();
  for (const Player::JournalEntry& entry : keeper.Entries()) state.keeperJournal.push_back(entry.entry);
  for (const Player::JournalEntry& entry : gull.Entries()) state.gullJournal.push_back(entry.entry);
  // Done: ticked in the task list, or complete as its function finds it now.
  for (const Player::Task& task : keeper.Tasks()) state.keeperTasks[task.name] = task.done || keeper.IsTaskComplete(task);
  for (const Player::Task& task : gull.Tasks()) state.gullTasks[task.name] = task.done || gull.IsTaskComplete(task);
  return state;
}

bool WriteWalkSettings(const fs::path& gameFolder, const fs::path& userFolder) {
  return WriteGameSettings(gameFolder, userFolder,
                           {{"AutoSave=1", "AutoSave=0"}, {"VerticalSync=1", "VerticalSync=0"}});
}

std::vector<std::string> ReportedErrors(const std::string& log) {
  std::vector<std::string> errors;
  size_t at = 0;
  while ((at = log.find(":  Error: ", at)) != std::string::npos) {
    const size_t end = log.find('\n', at);
    errors.push_back(log.substr(at + 3, end == std::string::npos ? std::string::npos : end - at - 3));
    at = end;
  }
  return errors;
}

platform::image::Picture TakeShot() {
  platform::image::Picture frame, shot;
  D3D9* renderer = D3D9::Current();
  platform::gfx::Size size;
  if (!renderer || !renderer->Device()->ReadPresentedFrame(frame.pixels, size)) return shot;
  const IntRect& game = renderer->GameRect();
  if (game.Width() <= 0 || game.right > size.width || game.bottom > size.height) return shot;
  shot.width = game.Width();
  shot.height = game.Height();
  for (int y = game.top; y < game.bottom; ++y) {
    const auto row = frame.pixels.begin() + ptrdiff_t(y) * size.width;
    shot.pixels.insert(shot.pixels.end(), row + game.left, row + game.right);
  }
  return shot;
}

// ---- the walkthrough ----------------------------------------------------------------------------

const std::vector<std::string> Walkthrough::kMoments = {"title_menu", "workshop", "save_dialog", "load_dialog",
                                                        "nest", "the_end"};

const GameState Walkthrough::kExpected[kCheckpoints] = {
    // 1: back in the lamp room with the lens set; the letter read, the key
    // back in the backpack from the store room's door.
    {"s1",
     "Keeper",
     {"KEY_TAKEN_FL", "LENS_SET_FL", "LETTER_READ_FL", "LETTER_TAKEN_FL", "MET_THE_KEEPER_FL", "STORE_OPEN_FL"},
     {"KEY", "LETTER", "MAP", "COINS"},
     {},
     {"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ", "ENTRY_STORE_OPENED", "ENTRY_LENS_SET"},
     {},
     {{"TASK_FIND_MATCHES", false}, {"TASK_FIND_OIL", false}, {"TASK_LIGHT_LAMP", false}, {"TASK_OPEN_STORE", true}},
     {}},
    // 2: saved in the store room with the oil (and so after the load).
    {"s4",
     "Keeper",
     {"KEY_TAKEN_FL", "LENS_SET_FL", "LETTER_READ_FL", "LETTER_TAKEN_FL", "MET_THE_KEEPER_FL", "OIL_TAKEN_FL",
      "STORE_OPEN_FL"},
     {"OIL", "KEY", "LETTER", "MAP", "COINS"},
     {},
     {"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ", "ENTRY_STORE_OPENED", "ENTRY_LENS_SET",
      "ENTRY_OIL_TAKEN"},
     {},
     {{"TASK_FIND_MATCHES", false}, {"TASK_FIND_OIL", true}, {"TASK_LIGHT_LAMP", false}, {"TASK_OPEN_STORE", true}},
     {}},
    // 3: dawn, the title menu over it: the oil and the matches used up, the
    // gull's matchbox delivered, every task done.
    {"s8",
     "Keeper",
     {"GAME_ENDED_FL", "GULL_CALLED_FL", "KEY_TAKEN_FL", "LAMP_FILLED_FL", "LAMP_LIT_FL", "LENS_SET_FL",
      "LETTER_READ_FL", "LETTER_TAKEN_FL", "MATCHES_DROPPED_FL", "MATCHES_FOUND_FL", "MATCHES_TAKEN_FL",
      "MET_THE_KEEPER_FL", "OIL_TAKEN_FL", "STORE_OPEN_FL"},
     {"KEY", "LETTER", "MAP", "COINS"},
     {},
     {"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ", "ENTRY_STORE_OPENED", "ENTRY_LENS_SET",
      "ENTRY_OIL_TAKEN", "ENTRY_GULL_CALLED", "ENTRY_MATCHES_DROPPED", "ENTRY_MATCHES_TAKEN", "ENTRY_LAMP_FILLED",
      "ENTRY_LAMP_LIT", "ENTRY_DAWN"},
     {"ENTRY_GULL_WOKEN", "ENTRY_GULL_FOUND_MATCHES"},
     {{"TASK_FIND_MATCHES", true}, {"TASK_FIND_OIL", true}, {"TASK_LIGHT_LAMP", true}, {"TASK_OPEN_STORE", true}},
     {{"TASK_BRING_MATCHES", true}}},
};

Step Walkthrough::Checkpoint(CEngineApp& app, int number) {
  return {"checkpoint " + std::to_string(number), Always, [this, &app, number] { seen[number] = Observe(app); }};
}

Step Walkthrough::Shot(const std::string& moment, std::function<bool()> ready) {
  // A few frames after `ready` first holds, for what it waited for to be drawn.
  auto drawn = [ready = std::move(ready), since = -1]() mutable {
    if (since < 0 && ready()) since = 0;
    return since >= 0 && ++since > 3;
  };
  return {"the moment " + moment, std::move(drawn),
          [this, moment] {
            if (takeShots) shots[moment] = TakeShot();
          },
          true};
}

std::vector<IntRect> Walkthrough::QuietAreas(CEngineApp& app) {
  if (!app.cursor->ItemCursor().name.empty()) return {};
  for (const std::string& stream : app.stack->GetStreamNames(false))
    if (stream.rfind("INVSTR_", 0) == 0) return {};
  const auto found = kQuietAreas.find(app.stack->GetSceneName(Stack::kMainStream));
  return found == kQuietAreas.end() ? std::vector<IntRect>{} : found->second;
}

namespace {

// The title menu opened from the corner button; `row` chosen. A question
// about the game so far, when asked, is answered "leave" (nothing saved).
std::vector<Step> FromTheMenu(CEngineApp& app, MenuRow row, std::vector<Step> between = {}) {
  std::vector<Step> steps;
  steps.push_back({"the menu opened", Always, ClickAt(kMenuOpenX, kMenuOpenY)});
  for (Step& step : between) steps.push_back(std::move(step));
  steps.push_back({"a row of the menu", Always, ClickAt(kMenuX, MenuRowY(row)), true});
  steps.push_back({"the question, if asked", Always,
                   [&app] {
                     if (app.loadSave->HasPendingAction()) played::HandClick(kQuestionLeaveX, kQuestionY);
                   },
                   true});
  return steps;
}

// Quit from the menu once `ready` holds; the game has changed since it was
// saved or loaded, so the question comes, and "leave" ends the game.
std::vector<Step> QuitThroughTheQuestion(CEngineApp& app, std::function<bool()> ready) {
  return {{"the menu opened to quit", std::move(ready), ClickAt(kMenuOpenX, kMenuOpenY)},
          {"quit", Always, ClickAt(kMenuX, MenuRowY(kQuit)), true},
          {"the quit question", [&app] { return app.loadSave->HasPendingAction(); },
           ClickAt(kQuestionLeaveX, kQuestionY), true}};
}

Step ClickItem(CEngineApp& app, const char* what, const char* item, std::function<bool()> ready) {
  return {what, std::move(ready), [&app, item] {
            const SDL_Point at = ItemButton(app, item);
            played::HandClick(at.x, at.y);
          }};
}

}  // namespace

std::vector<Chapter> Walkthrough::FirstSitting(CEngineApp& app) {
  std::vector<Chapter> chapters;

  // The title menu: a new game.
  {
    Chapter title{"the title menu", {}};
    title.steps.push_back({"the first scene", InMain(app, "s0"), [] {}});
    std::vector<Step> menu = FromTheMenu(app, kNewGame);
    menu.insert(menu.begin() + 1, Shot("title_menu", Always));
    for (Step& step : menu) title.steps.push_back(std::move(step));
    chapters.push_back(std::move(title));
  }

  // The gallery and the lamp room: down the tower; the letter taken from
  // the table and read.
  chapters.push_back({"the gallery and the lamp room",
                      {
                          {"the gallery's task given", [&app] {
                             return InMain(app, "s0")() && !app.players->GetPlayer("Keeper").Tasks().empty();
                           }, ClickAt(kTower)},
                          {"the lamp room", InMain(app, "s1"), ClickAt(kLetter)},
                          ClickItem(app, "the letter taken", "LETTER", Flag(app, "LETTER_TAKEN_FL")),
                          {"the letter shown", [&app] { return app.stack->FindStream("INVSTR_Letter") != nullptr; },
                           ClickAt(kAway), true},
                          {"the letter read", [&app] { return app.stack->FindStream("INVSTR_Letter") == nullptr; },
                           ClickAt(kStairs)},
                      }});

  // The workshop: the key from its hook opens the store room; up to the
  // lamp, whose lens lies on the floor.
  chapters.push_back({"the workshop",
                      {
                          {"the workshop", InMain(app, "s2"), ClickAt(kHook)},
                          ClickItem(app, "the key taken", "KEY", Flag(app, "KEY_TAKEN_FL")),
                          {"the key on the cursor", Holding(app, "KEY"), ClickAt(kStoreDoor), true},
                          Shot("workshop", Flag(app, "STORE_OPEN_FL")),
                          {"up the stairs", Always, ClickAt(kStairs)},
                          {"the lamp room again", InMain(app, "s1"), ClickAt(kLamp)},
                      }});

  // The lens puzzle: the lens carried over the holder's wall and let down
  // into it, then back in the lamp room.
  {
    Chapter lens{"the lens", {{"the lens on the floor", InMain(app, "s3"), ClickAt(kLens), true}}};
    for (SDL_Point at : kOverTheWall) lens.steps.push_back({"the lens carried", Always, MoveTo(at), true});
    lens.steps.push_back({"the lens over the holder", Frames(40), MoveTo(kIntoTheHolder[0]), true});
    lens.steps.push_back({"the lens let down", Always, MoveTo(kIntoTheHolder[1]), true});
    lens.steps.push_back({"the lens set", Flag(app, "LENS_SET_FL"), [] {}, true});
    lens.steps.push_back({"back in the lamp room", InMain(app, "s1"), [] {}});
    lens.steps.push_back(Checkpoint(app, 1));
    chapters.push_back(std::move(lens));
  }

  // The store room: a flask of oil from the cask.
  chapters.push_back({"the store room",
                      {
                          {"down the stairs", Always, ClickAt(kStairs)},
                          {"the workshop again", InMain(app, "s2"), ClickAt(kStoreDoor)},
                          {"the store room", InMain(app, "s4"), ClickAt(kCask)},
                          {"the oil taken", Flag(app, "OIL_TAKEN_FL"), [] {}},
                      }});

  // Saved through the save dialog under a typed name; then off to the shore
  // with the map, and the quit question answered "leave".
  {
    Chapter save{"the save in the middle", FromTheMenu(app, kSave)};
    save.steps.push_back({"the name typed", Always, [] { Type(kSaveName); }, true});
    save.steps.push_back(Shot("save_dialog", Always));
    save.steps.push_back({"saved", Always, PressEnter, true});
    save.steps.push_back({"the state saved", [&app] { return app.loadSave->CurrentSaveName() == kSaveName; },
                          [this, &app] { seen[2] = Observe(app); }});
    save.steps.push_back(ClickItem(app, "the map after the save", "MAP", Always));
    save.steps.push_back({"the map open", [&app] { return app.stack->FindStream("INVSTR_Map") != nullptr; },
                          ClickAt(kShoreMark), true});
    // The game changed since the save: the question must be asked.
    for (Step& step : QuitThroughTheQuestion(app, InMain(app, "s5"))) save.steps.push_back(std::move(step));
    chapters.push_back(std::move(save));
  }
  return chapters;
}

std::vector<Chapter> Walkthrough::SecondSitting(CEngineApp& app) {
  std::vector<Chapter> chapters;

  // The title menu again: the save loaded from the load dialog's list.
  {
    Chapter title{"the title menu, to load", {}};
    title.steps.push_back({"the first scene", InMain(app, "s0"), [] {}});
    for (Step& step : FromTheMenu(app, kLoad)) title.steps.push_back(std::move(step));
    title.steps.push_back({"the save's row", Always, [&app] {
                             const std::vector<std::string> saves = ListedSaves(app.settings.savedGamesFolder);
                             const int row = int(std::find(saves.begin(), saves.end(), kSaveName) - saves.begin());
                             played::HandClick(kLoadRowX, LoadRowY(row));
                           },
                           true});
    title.steps.push_back(Shot("load_dialog", Always));
    title.steps.push_back({"loaded", Always, ClickAt(kLoadButtonX, kLoadButtonY), true});
    title.steps.push_back({"the loaded game", [&app] { return app.loadSave->CurrentSaveName() == kSaveName; },
                           [this, &app] { loaded = Observe(app); }});
    title.steps.push_back(Shot("loaded", Always));
    chapters.push_back(std::move(title));
  }

  // The shore: the map to the shore, the view turned to the cliff, the
  // keeper's call to the nest; the gull answers.
  chapters.push_back({"the shore",
                      {
                          ClickItem(app, "the map", "MAP", InMain(app, "s4")),
                          {"the map open", [&app] { return app.stack->FindStream("INVSTR_Map") != nullptr; },
                           ClickAt(kShoreMark), true},
                          // The strip turns the view while the mouse is on it.
                          {"the shore", InMain(app, "s5"), ClickAt(kLeftStrip), true},
                          {"turned to the cliff", Always, MoveTo(kAway), true},
                          {"the nest in view", Always, ClickAt(kNest), true},
                          {"the gull called", Flag(app, "GULL_CALLED_FL"), [] {}, true},
                      }});

  // The nest, as the gull: the matchbox taken, the task ticked, and the box
  // dropped on the gallery; the keeper plays again.
  chapters.push_back({"the gulls' nest",
                      {
                          {"the gull in its nest", Playing(app, "Gull", "s6"), ClickAt(kNestMatchbox)},
                          Shot("nest", Flag(app, "MATCHES_FOUND_FL")),
                          {"the task list", Always, ClickAt(kOpenTasks)},
                          {"the gull's task", Always, ClickAt(kFirstTask), true},
                          {"the task ticked", [&app] {
                             const auto& tasks = app.players->GetPlayer("Gull").Tasks();
                             return !tasks.empty() && tasks.front().done;
                           }, ClickAt(kCloseTasks), true},
                          {"the task list closed", Always, ClickAt(kFlyAway)},
                      }});

  // The lamp lit: the matches from the gallery's floor, the oil poured in,
  // the flame put to the wick.
  chapters.push_back({"the lamp lit",
                      {
                          {"the keeper on the gallery", Playing(app, "Keeper", "s0"), ClickAt(kGalleryMatchbox)},
                          {"the matches taken", Flag(app, "MATCHES_TAKEN_FL"), ClickAt(kTower)},
                          {"the lamp room", InMain(app, "s1"), ClickAt(kFillLamp)},
                          ClickItem(app, "the lamp filled", "MATCHES", Flag(app, "LAMP_FILLED_FL")),
                          {"the matches on the cursor", Holding(app, "MATCHES"), ClickAt(kLamp), true},
                          {"the lamp lit", Flag(app, "LAMP_LIT_FL"), [] {}},
                      }});

  // The end: the ship's passage, the dawn and its credits, the title menu
  // over it; the game left from there, with nothing left to save or ask.
  {
    Chapter end{"the end",
                {
                    {"the ship's passage", InMain(app, "s7"), [] {}},
                    {"the dawn", InMain(app, "s8"), [] {}},
                    Shot("the_end", LogSays(app, "back to the title menu")),
                    Checkpoint(app, 3),
                    {"quit", Always, ClickAt(kMenuX, MenuRowY(kTitleQuitRow)), true},
                }};
    chapters.push_back(std::move(end));
  }
  return chapters;
}

}  // namespace walk
