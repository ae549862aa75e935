#pragma once
// The sample game played from its title menu to its end, in this process:
// the steps a player takes, chapter by chapter, each waiting for what the
// game shows before it acts; the state the game must have at three
// checkpoints; and the random extra input a soak run mixes in between the
// steps. The walkthrough test plays it once; the soak benchmark plays it in a
// loop.
//
//   walk::Walkthrough walkthrough;
//   walk::Walker walker(walkthrough.FirstSitting(app));
//   UI::EventHandler::CreateLink(app.stack.get(), &walker);
//   app.Run();  // ends when the player quits through the menu

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/image/picture.h"
#include "platform/os/rect.h"
#include "qvui/handlers/event_handler.h"

class CEngineApp;

namespace walk {

// One thing the player does: once `ready` holds (and at least two frames
// after the step before, so that its clicks have arrived and been drawn),
// `act` runs. No extra input comes before a calm step: it is part of a
// gesture or a dialog that a stray click or key would spoil.
struct Step {
  std::string what;
  std::function<bool()> ready;
  std::function<void()> act;
  bool calm = false;
  // Frames to wait beyond the gap, for what the step before started to be
  // drawn.
  int settle = 0;
};

struct Chapter {
  std::string name;
  std::vector<Step> steps;
};

// Random extra input, from a seed: mouse moves anywhere, keys that no
// scene or dialog takes as an order (letters, digits, space, arrows), and
// left and right clicks and wheel turns at points where a click does
// nothing (the scene's quiet areas, in design pixels).
class Noise {
 public:
  explicit Noise(uint32_t seed) : random_(seed) {}
  // Maybe some input this frame; clicks only inside `quiet`.
  void Frame(const std::vector<platform::IntRect>& quiet);
  int Events() const { return events_; }

 private:
  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  std::mt19937 random_;
  int events_ = 0;
};

// Drawn once a frame from the scene stack: moves the clock on, releases the
// button a step pressed the frame before, and plays the steps in order. A
// step that waits too long ends the walk there; `between` runs on the
// frames while the walk waits outside a calm step.
class Walker : public UI::EventHandler {
 public:
  explicit Walker(std::vector<Chapter> chapters, int patienceFrames = 1200);
  void Render() const override;
  void OnPaused() override {}
  void OnResumed() override {}

  void Between(std::function<void()> noise) { between_ = std::move(noise); }
  // What the game looked like when a step waited too long (the game is gone
  // once Run returns): `describe` is asked then.
  void DescribeWhenStuck(std::function<std::string()> describe) { describe_ = std::move(describe); }
  const std::string& StuckState() const { return stuckState_; }
  // The least number of frames from one step to the next (2 by default).
  void SetGap(int frames) { gap_ = frames; }
  bool Finished() const { return next_ >= steps_.size() && stuck_.empty(); }
  // "chapter: step" of the step that waited too long; empty when none did.
  const std::string& Stuck() const { return stuck_; }
  int Frames() const { return frames_; }

 private:
  struct Placed {
    std::string chapter;
    Step step;
  };
  std::vector<Placed> steps_;
  int patience_;
  int gap_ = 2;
  std::function<void()> between_;
  std::function<std::string()> describe_;
  mutable std::string stuckState_;
  mutable size_t next_ = 0;
  mutable int frames_ = 0;
  mutable int last_ = 0;
  mutable std::string stuck_;
};

// What a checkpoint compares: the main scene, who plays, the flags that are
// set, both players' backpacks (newest first), both journals' entries
// (oldest first) and each player's tasks, each done or not (ticked, or complete as the
// task's function finds it).
struct GameState {
  std::string scene;
  std::string player;
  std::set<std::string> flags;
  std::deque<std::string> keeperItems, gullItems;
  std::vector<std::string> keeperJournal, gullJournal;
  std::map<std::string, bool> keeperTasks, gullTasks;
  bool operator==(const GameState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const GameState& state);
GameState Observe(CEngineApp& app);
// Observe's state as text.
std::string Describe(CEngineApp& app);

// The player's settings for a walk, written into the player's folder: the
// game's own, without the autosave (the quit asks about the game since the
// player's own save) and without the wait for the display between frames.
// False when the game's settings cannot be read.
bool WriteWalkSettings(const std::filesystem::path& gameFolder, const std::filesystem::path& userFolder);

// Every "Error: " line of a debug log: warnings and script errors.
std::vector<std::string> ReportedErrors(const std::string& log);

// The frame last presented, cut to the game's 800 x 600.
platform::image::Picture TakeShot();

// The walkthrough: its two sittings, what it saw and the moments it kept.
class Walkthrough {
 public:
  // The name the game is saved under in the middle.
  static constexpr const char* kSaveName = "Midway";
  static constexpr int kCheckpoints = 3;
  static const GameState kExpected[kCheckpoints];
  // The moments kept as pictures, in the order taken.
  static const std::vector<std::string> kMoments;

  // From the title menu: a new game played to the middle, saved through the
  // save dialog, then changed and left through the quit question without
  // saving.
  std::vector<Chapter> FirstSitting(CEngineApp& app);
  // From the title menu again: the save loaded through the load dialog, and
  // the game played to its end.
  std::vector<Chapter> SecondSitting(CEngineApp& app);

  // Where a click does nothing in the main scene as it is now; empty while
  // something is open over it, an item is held, or the scene is not known.
  static std::vector<platform::IntRect> QuietAreas(CEngineApp& app);

  // The state seen at each checkpoint, by number; the state right after
  // the load.
  std::map<int, GameState> seen;
  std::optional<GameState> loaded;
  // Pictures are taken only when asked (the soak does not).
  bool takeShots = false;
  std::map<std::string, platform::image::Picture> shots;

 private:
  Step Checkpoint(CEngineApp& app, int number);
  Step Shot(const std::string& moment, std::function<bool()> ready);
};

}  // namespace walk
