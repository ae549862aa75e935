// The sample game's ending played by a player: the built game runs in this
// process on a clock that moves 50 ms a frame. Each run starts where the
// lamp has just been lit (its flags set, the keeper's backpack filled, the
// main stream sent to the ship's passage), then watches the passage, the
// dawn with its credits, and the title menu; "New game" there starts the
// story again. The frames of the passage, the dawn and the menu over it are
// written as build/ending_passage.png, build/ending_dawn.png and
// build/ending_title.png to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "played_fixture.h"
#include "render/movie_processor.h"
#include "scene/scene_request.h"
#include "scene/stack.h"
#include "sdl_keys.h"
#include "ship.h"
#include "shell/engine_app.h"
#include "sound/sound.h"
#include "state/engine_flags.h"
#include "state/player.h"

namespace {

namespace fs = std::filesystem;
using namespace played;

constexpr int kFramesPerSecond = 1000 / kFrameMs;
// The passage lasts as many of the engine's movie frames as the movie has.
constexpr int kPassageFrames = moviegen::kShipFrames * kFramesPerSecond / 15;

// The texts' light ink (colour set 1).
bool Ink(uint32_t pixel) { return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xB0; }

// The topmost row of the credits' window with ink in it; -1 for none.
int CreditsTop(const Shot& shot) {
  for (int y = 24; y < 204; ++y)
    if (CountPixels(shot, 560, y, 784, y + 1, Ink) > 2) return y;
  return -1;
}

// The menus' colour, 0x142030 (near it in a screenshot).
bool LooksLikePanel(uint32_t pixel) {
  const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return red >= 0x10 && red <= 0x34 && green >= 0x1A && green <= 0x40 && blue >= 0x28 && blue <= 0x50 && blue > red;
}
// A point of the title menu's panel (UI_Menus) clear of its controls, and
// its "New game" button.
constexpr int kMenuBareX = 296, kMenuBareY = 300;
constexpr int kNewGameX = 400, kNewGameY = 215;
// The title menu's rows: new game 0, load 1, options 2, quit 3.
constexpr int TitleRow(int row) { return kNewGameY + row * 42; }
// Where the game's menu, taller, has its last row ("Back to the game"):
// below the title menu.
constexpr int kGameMenuLastRowY = TitleRow(5);
// Points of the options panel and the load dialog clear of their controls
// and of the title menu; the options' close button, the load dialog's
// cancel button; the corner's menu button.
constexpr int kOptionsBareX = 176, kOptionsBareY = 300, kOptionsCloseX = 558, kOptionsCloseY = 475;
constexpr int kLoadBareX = 156, kLoadBareY = 440, kLoadCancelX = 578, kLoadCancelY = 435;
constexpr int kCornerX = 52, kCornerY = 580, kCornerBareX = 10, kCornerBareY = 580;
// The load dialog's first row and its Load button.
constexpr int kLoadRowX = 240, kLoadFirstRowY = 175, kLoadButtonX = 458, kLoadButtonY = 435;

// The frame each scene of the main stream was first seen in, and the moves
// of the player; `probe` sees every frame after its move.
class EndingRun : public UI::EventHandler {
 public:
  EndingRun(Stack& stack, Moves moves, std::function<void(int frame)> probe)
      : stack_(stack), input_(std::move(moves)), probe_(std::move(probe)) {}
  void Render() const override {
    input_.Render();
    const std::string scene = stack_.GetSceneName(Stack::kMainStream);
    if (!scene.empty() && !firstSeen_.count(scene)) firstSeen_[scene] = input_.Frames();
    probe_(input_.Frames());
  }
  void OnPaused() override {}
  void OnResumed() override {}
  // The frame `scene` was first seen in; -1 when it never was.
  int FirstSeen(const std::string& scene) const {
    const auto found = firstSeen_.find(scene);
    return found == firstSeen_.end() ? -1 : found->second;
  }

 private:
  Stack& stack_;
  ScriptedInput input_;
  std::function<void(int)> probe_;
  mutable std::map<std::string, int> firstSeen_;
};

const std::pair<std::string, std::string> kLastEntry{"ENTRY_DAWN", "PAGE_LOG"};

// The story as it stands when the lamp is lit: the puzzle's flags set, the
// keeper carrying what was found, and the passage begun.
void LampJustLit(CEngineApp& app) {
  for (const char* flag : {"LAMP_LIT_FL", "LENS_SET_FL", "STORE_OPEN_FL", "LETTER_READ_FL"})
    app.flags->SetFlag(flag, true);
  Player& keeper = app.players->GetPlayer("Keeper");
  keeper.GetInventory().AddItemToInventory("KEY", false);
  keeper.GetInventory().AddItemToInventory("LETTER", false);
  app.stack->ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s7", 0));
}

class DemoEnding : public GameTest {};

// The passage plays to its end, the dawn shows the keeper's last entry and
// rolls the credits, and the title menu comes back by itself; "New game"
// there starts the story again with nothing of the ended one left.
TEST_F(DemoEnding, ThePassagePlaysToDawnTheCreditsRollToTheTitleMenuAndANewGameStartsClean) {
  constexpr int kStart = 2, kLimit = kStart + kPassageFrames + 30 * kFramesPerSecond;
  Shot passage, dawn, creditsLater, title, newGame;
  std::vector<std::string> moviesHalfway;  // "<name> - Frame <n>" of each open movie
  int dawnAt = -1, titleAt = -1, newGameAt = -1;
  bool musicAtDawn = false, endedAtDawn = false;
  int musicGroup = -1;
  Entries entriesAtDawn;
  // After the new game: the first scene, the flags, the keeper, the music.
  std::string newScene, newPlayer;
  bool litAfter = true, endedAfter = true, musicAfter = true;
  std::deque<std::string> backpackAfter{"unread"};
  Entries entriesAfter{kLastEntry};
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    Player& keeper = app.players->GetPlayer("Keeper");
    EndingRun* self = nullptr;
    EndingRun run(*app.stack, Timeline().Then(kStart, [&] { LampJustLit(app); }), [&](int frame) {
      const int passageAt = self->FirstSeen("s7");
      if (passageAt > 0 && frame == passageAt + kPassageFrames / 2) {
        passage = PresentedShot();
        app.movies->GetStatusLines(moviesHalfway);
      }
      if (dawnAt < 0 && (dawnAt = self->FirstSeen("s8")) < 0) return;
      if (frame == dawnAt + 2 * kFramesPerSecond) {
        dawn = PresentedShot();
        musicAtDawn = app.sound->IsChannelPlaying(0);
        musicGroup = app.sound->Record(0).group;
        endedAtDawn = app.flags->GetFlag("GAME_ENDED_FL");
        entriesAtDawn = EntriesOf(keeper);
      }
      if (frame == dawnAt + 3 * kFramesPerSecond) creditsLater = PresentedShot();
      if (titleAt < 0 && frame > dawnAt + 3 * kFramesPerSecond && frame % 5 == 0 &&
          LooksLikePanel(PresentedShot().At(kMenuBareX, kMenuBareY))) {
        titleAt = frame;
        title = PresentedShot();
        PushButtonAt(SDL_MOUSEBUTTONDOWN, kNewGameX, kNewGameY);
      }
      if (titleAt > 0 && frame == titleAt + 1) PushButtonAt(SDL_MOUSEBUTTONUP, kNewGameX, kNewGameY);
      if (titleAt > 0 && newGameAt < 0 && frame > titleAt + 1 && app.stack->GetSceneName(Stack::kMainStream) == "s0") {
        newGameAt = frame;
        newScene = app.stack->GetSceneName(Stack::kMainStream);
        newPlayer = app.players->CurrentName();
        litAfter = app.flags->GetFlag("LAMP_LIT_FL");
        endedAfter = app.flags->GetFlag("GAME_ENDED_FL");
        musicAfter = app.sound->IsChannelPlaying(0);
        backpackAfter = app.players->GetPlayer("Keeper").GetInventory().Backpack();
        entriesAfter = EntriesOf(app.players->GetPlayer("Keeper"));
      }
      if (newGameAt > 0 && frame == newGameAt + 3) newGame = PresentedShot();
    });
    self = &run;
    EXPECT_EQ(Play(app, run, kLimit), 0);
    const int passageAt = run.FirstSeen("s7");
    ASSERT_GT(passageAt, 0) << "the passage began";
    ASSERT_GT(dawnAt, 0) << "dawn came";
    // The movie's own length on the fixed clock, give or take the frame of
    // the scene change.
    EXPECT_NEAR(dawnAt - passageAt, kPassageFrames, 3);
  }
  WriteShot(passage, "ending_passage.png");
  WriteShot(dawn, "ending_dawn.png");
  WriteShot(title, "ending_title.png");
  const std::string log = Log();
  EXPECT_NE(log.find("s7: the ship has passed the rocks"), std::string::npos) << log;
  EXPECT_EQ(log.find("s7: the passage skipped"), std::string::npos) << "nobody clicked";

  // Halfway through the passage: the movie halfway through its frames, and
  // the lamp burning at the top of the tower.
  ASSERT_EQ(moviesHalfway.size(), 1u);
  const size_t frameAt = moviesHalfway[0].find(" - Frame ");
  ASSERT_NE(frameAt, std::string::npos) << moviesHalfway[0];
  EXPECT_NEAR(std::stoi(moviesHalfway[0].substr(frameAt + 9)), moviegen::kShipFrames / 2, 2) << moviesHalfway[0];
  ASSERT_FALSE(passage.picture.IsEmpty());
  EXPECT_TRUE(Near(passage.At(moviegen::kShipLampX, moviegen::kShipLampY), moviegen::kShipLampRgb))
      << std::hex << passage.At(moviegen::kShipLampX, moviegen::kShipLampY);

  // The dawn: its sky, the keeper's entry in its box, the music on the
  // music group's channel, the story marked as ended and the entry in the
  // log, once.
  ASSERT_FALSE(dawn.picture.IsEmpty());
  EXPECT_TRUE(Near(dawn.At(moviegen::kDawnSkyX, moviegen::kDawnSkyY), moviegen::kDawnSkyTopRgb))
      << std::hex << dawn.At(moviegen::kDawnSkyX, moviegen::kDawnSkyY);
  EXPECT_GT(CountPixels(dawn, 200, 330, 620, 470, [](uint32_t p) { return Near(p, 0x10353C); }), 2000)
      << "the entry's box";
  EXPECT_GT(CountPixels(dawn, 200, 330, 620, 470, Ink), 100) << "the entry's first words";
  EXPECT_TRUE(musicAtDawn);
  EXPECT_EQ(musicGroup, CSound::kMusic);
  EXPECT_TRUE(endedAtDawn);
  EXPECT_EQ(std::count(entriesAtDawn.begin(), entriesAtDawn.end(), kLastEntry), 1);

  // The credits rise 30 pixels a second.
  const int before = CreditsTop(dawn), after = CreditsTop(creditsLater);
  ASSERT_GT(before, 0);
  ASSERT_GT(after, 0);
  EXPECT_NEAR(before - after, 30, 3);

  // The title menu came by itself once the credits were over, and "New
  // game" began the story again: the gallery, the keeper, nothing carried,
  // written or set, and the ending's music stopped.
  ASSERT_GT(titleAt, 0) << "the title menu came back";
  EXPECT_GT(titleAt - dawnAt, 8 * kFramesPerSecond) << "after the credits, not at once";
  EXPECT_NE(log.find("s8: the credits are over"), std::string::npos) << log;
  ASSERT_GT(newGameAt, 0) << "the new game began";
  EXPECT_EQ(newScene, "s0");
  EXPECT_EQ(newPlayer, "Keeper");
  EXPECT_FALSE(litAfter);
  EXPECT_FALSE(endedAfter);
  EXPECT_FALSE(musicAfter);
  // Only what every new game gives: the purse and the map (the newest first).
  EXPECT_EQ(backpackAfter, (std::deque<std::string>{"MAP", "COINS"}));
  EXPECT_EQ(std::count(entriesAfter.begin(), entriesAfter.end(), kLastEntry), 0) << "the ended game's log is gone";
  // The new game has its corner button again, and no menu over the gallery.
  ASSERT_FALSE(newGame.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(newGame.At(kCornerBareX, kCornerBareY)));
  EXPECT_FALSE(LooksLikePanel(newGame.At(kMenuBareX, kMenuBareY)));
}

// A click skips what is left: in the passage it brings the dawn at once, and
// at dawn it brings THE END and the title menu without waiting for the
// credits.
TEST_F(DemoEnding, ClicksSkipThePassageAndTheCredits) {
  constexpr int kStart = 2, kSkipAfter = 20, kLimit = kStart + 4 * kFramesPerSecond + 2 * kSkipAfter;
  int dawnAt = -1, titleAt = -1;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    EndingRun* self = nullptr;
    EndingRun run(*app.stack,
                  Timeline().Then(kStart, [&] { LampJustLit(app); }).Click(kSkipAfter, 600, 300), [&](int frame) {
                    if (dawnAt < 0 && (dawnAt = self->FirstSeen("s8")) < 0) return;
                    if (frame == dawnAt + kSkipAfter) PushButtonAt(SDL_MOUSEBUTTONDOWN, 600, 300);
                    if (frame == dawnAt + kSkipAfter + 1) PushButtonAt(SDL_MOUSEBUTTONUP, 600, 300);
                    if (titleAt < 0 && frame > dawnAt + kSkipAfter &&
                        LooksLikePanel(PresentedShot().At(kMenuBareX, kMenuBareY)))
                      titleAt = frame;
                  });
    self = &run;
    EXPECT_EQ(Play(app, run, kLimit), 0);
    const int passageAt = run.FirstSeen("s7");
    ASSERT_GT(passageAt, 0);
    ASSERT_GT(dawnAt, 0) << "the click brought the dawn";
    EXPECT_LE(dawnAt - passageAt, kSkipAfter + 4) << "well before the passage's end at " << kPassageFrames;
  }
  ASSERT_GT(titleAt, 0) << "the click brought the title menu";
  EXPECT_LE(titleAt - dawnAt, kSkipAfter + 4);
  const std::string log = Log();
  EXPECT_NE(log.find("s7: the passage skipped"), std::string::npos) << log;
  EXPECT_EQ(log.find("s7: the ship has passed the rocks"), std::string::npos) << "the movie did not end";
  EXPECT_NE(log.find("s8: THE END; back to the title menu"), std::string::npos) << log;
  EXPECT_EQ(log.find("s8: the credits are over"), std::string::npos) << "the credits were cut short";
}

// The lamp just lit, a click that skips the passage and one that skips the
// credits: the title menu. `atTitle` sees each frame from the one the menu
// was first seen in (0) on, and `beforeTitle` the dawn's frames before it
// (0 the first).
struct ToTitle {
  int dawnAt = -1, titleAt = -1, lastFrame = -1;
};
ToTitle PlayToTitleMenu(int limit, const std::function<void(CEngineApp&, int step)>& atTitle,
                        const std::function<void(int step)>& beforeTitle) {
  constexpr int kStart = 2, kSkipAfter = 20;
  ToTitle seen;
  CEngineApp app;
  if (!StartGame(app)) {
    ADD_FAILURE() << "the game did not start";
    return seen;
  }
  EndingRun* self = nullptr;
  EndingRun run(*app.stack, Timeline().Then(kStart, [&] { LampJustLit(app); }).Click(kSkipAfter, 600, 300),
                [&](int frame) {
                  seen.lastFrame = frame;
                  if (seen.dawnAt < 0 && (seen.dawnAt = self->FirstSeen("s8")) < 0) return;
                  if (seen.titleAt < 0) {
                    beforeTitle(frame - seen.dawnAt);
                    if (frame == seen.dawnAt + kSkipAfter) PushButtonAt(SDL_MOUSEBUTTONDOWN, 600, 300);
                    if (frame == seen.dawnAt + kSkipAfter + 1) PushButtonAt(SDL_MOUSEBUTTONUP, 600, 300);
                    if (frame > seen.dawnAt + kSkipAfter &&
                        LooksLikePanel(PresentedShot().At(kMenuBareX, kMenuBareY)))
                      seen.titleAt = frame;
                    else
                      return;
                  }
                  atTitle(app, frame - seen.titleAt);
                });
  self = &run;
  EXPECT_EQ(Play(app, run, limit), 0);
  return seen;
}

// A press at `at`, its release a frame later.
void ClickAt(int step, int at, int x, int y) {
  if (step == at) PushButtonAt(SDL_MOUSEBUTTONDOWN, x, y);
  if (step == at + 1) PushButtonAt(SDL_MOUSEBUTTONUP, x, y);
}

// Once the story has ended the title menu offers a new game, a saved one, the
// options and the way out, and nothing of a game to go back to: no save, no
// "Back to the game", no corner button. The options and the load dialog
// opened from it give way to it again when closed, and its Quit ends the
// program at once.
TEST_F(DemoEnding, TheTitleMenuAfterTheEndOffersOnlyANewGameALoadTheOptionsAndQuit) {
  constexpr int kQuitAt = 38, kLimit = 400;
  Shot dawn, title, options, titleAgain, load, titleAfterLoad, titleAfterClicks;
  std::string sceneAtQuit;
  const ToTitle seen = PlayToTitleMenu(
      kLimit,
      [&](CEngineApp& app, int step) {
        // Each click's outcome is looked at four frames after its press.
        const auto shoot = [step](int at, Shot& shot) {
          if (step == at) shot = PresentedShot();
        };
        shoot(2, title);
        ClickAt(step, 4, kNewGameX, TitleRow(2));  // options
        shoot(8, options);
        ClickAt(step, 10, kOptionsCloseX, kOptionsCloseY);
        shoot(14, titleAgain);
        ClickAt(step, 16, kNewGameX, TitleRow(1));  // load
        shoot(20, load);
        ClickAt(step, 22, kLoadCancelX, kLoadCancelY);
        shoot(26, titleAfterLoad);
        // Where the corner button was, and where the game's menu has "Back
        // to the game": nothing there now.
        ClickAt(step, 28, kCornerX, kCornerY);
        ClickAt(step, 31, kNewGameX, kGameMenuLastRowY);
        shoot(36, titleAfterClicks);
        if (step == kQuitAt - 1) sceneAtQuit = app.stack->GetSceneName(Stack::kMainStream);
        ClickAt(step, kQuitAt, kNewGameX, TitleRow(3));
      },
      [&](int step) {
        if (step == 2) dawn = PresentedShot();
      });
  WriteShot(titleAfterClicks, "ending_title_menu.png");
  ASSERT_GT(seen.titleAt, 0) << "the title menu came";

  // The dawn has the corner button; the title menu takes it away, and is
  // shorter than the game's menu: its last row is Quit.
  ASSERT_FALSE(dawn.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(dawn.At(kCornerBareX, kCornerBareY))) << "the corner button at dawn";
  const struct {
    const char* what;
    const Shot& shot;
  } titles[] = {{"the title menu", title},
                {"after the options", titleAgain},
                {"after the load dialog", titleAfterLoad},
                {"after clicks where the corner and Back to the game were", titleAfterClicks}};
  for (const auto& menu : titles) {
    SCOPED_TRACE(menu.what);
    ASSERT_FALSE(menu.shot.picture.IsEmpty());
    EXPECT_TRUE(LooksLikePanel(menu.shot.At(kMenuBareX, kMenuBareY))) << "the title menu";
    EXPECT_FALSE(LooksLikePanel(menu.shot.At(kCornerBareX, kCornerBareY))) << "no corner button";
    EXPECT_FALSE(LooksLikePanel(menu.shot.At(kMenuBareX, kGameMenuLastRowY))) << "no row below Quit";
    EXPECT_FALSE(LooksLikePanel(menu.shot.At(kOptionsBareX, kOptionsBareY))) << "no options panel";
    EXPECT_FALSE(LooksLikePanel(menu.shot.At(kLoadBareX, kLoadBareY))) << "no load dialog";
  }
  // The menu hides the dawn's entry under it: nothing of it shows through
  // the menu left of the buttons, where its text lies, down to the menu's
  // foot, below the entry's box.
  EXPECT_EQ(CountPixels(title, 196, 330, 316, 420, [](uint32_t p) { return (p & 0xFFFFFF) != 0x142030; }), 0)
      << "the scene through the menu or below it";
  // Its third row opens the options, its second the load dialog without
  // asking to save first.
  ASSERT_FALSE(options.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(options.At(kOptionsBareX, kOptionsBareY))) << "the options panel";
  ASSERT_FALSE(load.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(load.At(kLoadBareX, kLoadBareY))) << "the load dialog";

  // Nothing started a game, and Quit ended the program at once, without a
  // question to answer.
  EXPECT_EQ(sceneAtQuit, "s8");
  EXPECT_LE(seen.lastFrame, seen.titleAt + kQuitAt + 4) << "quit well before the frame limit " << kLimit;
  EXPECT_EQ(Log().find("Loaded game"), std::string::npos) << Log();
}

// A game loaded from the title menu is played on: its own UI with the corner
// button, and no title menu over it.
TEST_F(DemoEnding, AGameLoadedFromTheTitleMenuHasTheCornerButtonAndNoTitleMenu) {
  constexpr int kLoadedAt = 14;
  Shot loaded;
  std::string sceneLoaded;
  const ToTitle seen = PlayToTitleMenu(
      120,
      [&](CEngineApp& app, int step) {
        ClickAt(step, 2, kNewGameX, TitleRow(1));  // load
        ClickAt(step, 6, kLoadRowX, kLoadFirstRowY);  // the first save: the game saved itself on the way
        ClickAt(step, 9, kLoadButtonX, kLoadButtonY);
        if (step == kLoadedAt) {
          loaded = PresentedShot();
          sceneLoaded = app.stack->GetSceneName(Stack::kMainStream);
          app.PostQuit();
        }
      },
      [](int) {});
  ASSERT_GT(seen.titleAt, 0) << "the title menu came";
  const std::string log = Log();
  EXPECT_NE(log.find("Loaded game"), std::string::npos) << log;
  EXPECT_FALSE(sceneLoaded.empty());
  ASSERT_FALSE(loaded.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(loaded.At(kCornerBareX, kCornerBareY))) << "the corner button";
  EXPECT_FALSE(LooksLikePanel(loaded.At(kMenuBareX, kMenuBareY))) << "no title menu";
  EXPECT_FALSE(LooksLikePanel(loaded.At(kLoadBareX, kLoadBareY))) << "no load dialog";
}

// The passage skipped by a click, by Enter or by Space, and the player's
// clicks go on in the moment after, where the title menu's options row will
// be: they neither end the dawn nor reach the menu. The dawn stays, with no
// menu over it.
TEST_F(DemoEnding, ClicksRightAfterASkipDoNotRunOnThroughTheDawnToTheTitleMenu) {
  constexpr int kSkipAt = 20;
  struct Case {
    const char* what;
    SDL_Keycode key;  // none: a click
    SDL_Scancode scancode;
  };
  for (const Case& c : {Case{"a click", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN}, Case{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN},
                        Case{"Space", SDLK_SPACE, SDL_SCANCODE_SPACE}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(userFolder / "Debug.LOG");
    int passageAt = -1, dawnAt = -1;
    std::string sceneAfter;
    bool menuAfter = true;
    {
      CEngineApp app;
      ASSERT_TRUE(StartGame(app));
      EndingRun* self = nullptr;
      EndingRun run(*app.stack, Timeline().Then(2, [&] { LampJustLit(app); }), [&](int frame) {
        if (self->FirstSeen("s7") < 0) return;
        const int step = frame - self->FirstSeen("s7");
        for (int down : {0, 1}) {
          if (step != kSkipAt + 1 - down) continue;
          if (c.key == SDLK_UNKNOWN)
            PushButtonAt(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, 600, 300);
          else
            PushKey(down ? SDL_KEYDOWN : SDL_KEYUP, c.key, c.scancode, KMOD_NONE);
        }
        // A click every three frames, the last one released about half a
        // second into the dawn.
        for (int at : {kSkipAt + 3, kSkipAt + 6, kSkipAt + 9, kSkipAt + 12}) ClickAt(step, at, kNewGameX, TitleRow(2));
        if (step == kSkipAt + 20) {
          sceneAfter = app.stack->GetSceneName(Stack::kMainStream);
          menuAfter = LooksLikePanel(PresentedShot().At(kMenuBareX, kMenuBareY));
          app.PostQuit();
        }
      });
      self = &run;
      EXPECT_EQ(Play(app, run, 200), 0);
      passageAt = run.FirstSeen("s7");
      dawnAt = run.FirstSeen("s8");
    }
    ASSERT_GT(passageAt, 0);
    ASSERT_GT(dawnAt, 0) << "the skip brought the dawn";
    EXPECT_LE(dawnAt - passageAt, kSkipAt + 2) << "the skip itself, not a later click, ended the passage";
    EXPECT_EQ(sceneAfter, "s8");
    EXPECT_FALSE(menuAfter) << "the title menu came over the dawn";
    const std::string log = Log();
    EXPECT_NE(log.find("s7: the passage skipped"), std::string::npos) << log;
    EXPECT_EQ(log.find("s8: THE END; back to the title menu"), std::string::npos) << log;
  }
}

}  // namespace
