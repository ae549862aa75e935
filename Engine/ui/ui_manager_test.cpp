/*
 * Exercises the engine UI manager without a drawing device: where an action goes, how deep actions
 * may nest, who holds a receiver name, and what a player's UI chunk keeps. Fixture tests start
 * with a fresh manager over their own save store, and their panels write what they take into one
 * shared log. Small receivers play the engine's part: one records, one answers by sending to
 * another name, one sends to itself until the nesting bound stops it. Chunks are compared as
 * bytes, so the saved layout is fixed along with its effect. The last test uses the texture loader
 * alone.
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "base/output_buffer.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/test_panel.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"

namespace {

using UI::Action;
using UI::ActionContext;
using UI::testing::TestPanel;

// Takes every action and keeps it; answers `answer`.
struct Recorder final : UI::CanTakeAction {
  explicit Recorder(bool answer = true) : answer(answer) {}
  bool TakeAction(const ActionContext& context) override {
    seen.push_back(context);
    return answer;
  }
  bool answer;
  std::vector<ActionContext> seen;
};

// With the default host every callback is empty and does nothing, so a test fills in only those it
// watches.
std::unique_ptr<UIManager> MakeManager(CLoadSave* loadSave, UIManagerHost host = {}) {
  return std::make_unique<UIManager>(loadSave, std::move(host), EngineUIHost{}, UITextureLoader::SurfaceSource{},
                                     std::make_unique<platform::text::fixed::FixedFontSystem>());
}

class EngineUIManager : public ::testing::Test {
 protected:
  // The manager owns the panel; the reference is good until the panels are deleted, which a UI
  // reset does.
  TestPanel& Add(UIManager& to, const std::string& name, std::vector<std::string> controls = {}) {
    auto panel = std::make_unique<TestPanel>(name, &log);
    for (std::string& control : controls) panel->controls.push_back({std::move(control)});
    return static_cast<TestPanel&>(to.AddPanel(std::move(panel), nullptr));
  }
  std::string Chunk(const std::string& key) {
    OutputBuffer* chunk = saves.GameStore().GetChunk(key);
    return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : "<none>";
  }
  // Stores the bytes as they are, with no length or count added, so a test can write a damaged
  // chunk too.
  void PutChunk(const std::string& key, const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("UIManager");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    saves.GameStore().SetChunk(std::move(chunk), key);
  }

  FatalTrap trap;
  // Declared before the manager, which registers it as a receiver and keeps its chunk in its
  // store, so it must be destroyed later.
  CLoadSave saves{LoadSaveHost{}};
  std::vector<std::string> log;
  std::unique_ptr<UIManager> manager = MakeManager(&saves);
};

ActionContext To(const char* victim) {
  return ActionContext(Action(UI::Event::ButtonClicked, Action::Show, victim, "Button"), 1.0);
}

TEST_F(EngineUIManager, RegisteredNamesNeverReachThePanels) {
  Add(*manager, "Flags_Panel", {"Engine_Flags"});
  Add(*manager, "Other", {"Label"});
  // The receiver refuses, and a panel has a control of the same name: if a refusal were passed on
  // to the panels, that panel would take the action and the log would show it.
  Recorder flags(false);
  ASSERT_TRUE(manager->RegisterHandler("Engine_Flags", &flags));
  struct Case {
    const char* victim;
    bool taken;
    size_t receiverCalls;
    const char* panelLine;
  } cases[] = {
      {"Engine_Flags", false, 1, nullptr},  // the receiver's answer stands even when it refuses
      {"engine_flags", true, 0, "Flags_Panel took engine_flags"},  // the registry compares exactly
      {"Label", true, 0, "Other took Label"},
      {"Nothing", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    log.clear();
    flags.seen.clear();
    EXPECT_EQ(manager->TakeAction(To(c.victim)), c.taken);
    EXPECT_EQ(flags.seen.size(), c.receiverCalls);
    if (c.panelLine) EXPECT_EQ(log, std::vector<std::string>{c.panelLine});
    else EXPECT_TRUE(log.empty());
  }
}

TEST_F(EngineUIManager, ARefusedActionIsReportedOnlyWithDebugOutput) {
  Recorder refuser(false);
  manager->RegisterHandler("Engine_Index", &refuser);
  {
    WarningLog warnings;  // turns "DebugOutput" on
    manager->TakeAction(To("Engine_Index"));
    ASSERT_EQ(warnings.Warnings().size(), 1u);
    EXPECT_NE(warnings.All().find("Tried to apply invalid action to object \"Engine_Index\""), std::string::npos);
  }
  WarningLog quiet;
  // Constructing the WarningLog turned the output on, so it is switched off after that and not
  // before.
  ErrorReporting::SetDebugOutput(false);
  manager->TakeAction(To("Engine_Index"));
  EXPECT_TRUE(quiet.Warnings().empty());
}

// A panel's mistake (a control past its edge) is for the game's maker: said
// once with "DebugOutput", on stderr too, and not at all without it.
TEST_F(EngineUIManager, APanelMistakeIsAWarningOnceAndOnlyWithDebugOutput) {
  const std::string mistake = "Control \"Quit\" (UI_Menus.lua:12) at (0, 0, 90, 30) sticks out of panel \"Menu\"";
  {
    WarningLog warnings;  // turns "DebugOutput" on
    ::testing::internal::CaptureStderr();
    manager->ReportPanelMistake(mistake);
    manager->ReportPanelMistake(mistake);
    // The whole text is compared, so a second line from the second call would fail here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning in UI Manager: " + mistake + "\n");
    ASSERT_EQ(warnings.Warnings().size(), 1u) << warnings.All();
    EXPECT_NE(warnings.All().find(mistake), std::string::npos);
  }
  WarningLog quiet;
  ErrorReporting::SetDebugOutput(false);
  ::testing::internal::CaptureStderr();
  // A text not reported before, so the silence comes from the switch and not from the rule of
  // saying each text once.
  manager->ReportPanelMistake(mistake + " again");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(quiet.Warnings().empty());
}

// A receiver that answers each action with one to another: two scenes whose
// "ReceiveMessage" send to each other.
struct Echo final : UI::CanTakeAction {
  Echo(UIManager& manager, const char* answerTo) : manager(manager), answerTo(answerTo) {}
  bool TakeAction(const ActionContext&) override {
    ++taken;
    // `taken` is at least 1 by now, so a `throwAt` of 0 never throws.
    if (taken == throwAt) throw std::runtime_error("script error");
    // Passes on the answer of the nested action, so a refusal at the bound travels out through
    // every level to the first caller.
    return manager.TakeAction(To(answerTo));
  }
  UIManager& manager;
  const char* answerTo;
  int taken = 0;
  int throwAt = 0;
};

TEST_F(EngineUIManager, ActionsSentWhileTakingActionsNestOnlySoDeep) {
  Echo ping(*manager, "Pong"), pong(*manager, "Ping");
  manager->RegisterHandler("Ping", &ping);
  manager->RegisterHandler("Pong", &pong);
  WarningLog warnings;
  // The two receivers take 64 actions between them, 32 each. The 65th is dropped with false, and
  // that false is what the outermost call answers.
  EXPECT_FALSE(manager->TakeAction(To("Ping")));
  EXPECT_EQ(ping.taken + pong.taken, UIManager::kMaxNestedActions);
  EXPECT_NE(warnings.All().find("nest more than 64 deep"), std::string::npos) << warnings.All();

  // An error that unwinds the nested calls leaves the whole depth to the next action.
  ping.taken = pong.taken = 0;
  // Ping's third call is the fifth level (Ping, Pong, Ping, Pong, Ping), so the error unwinds five
  // nested actions.
  ping.throwAt = 3;
  EXPECT_THROW(manager->TakeAction(To("Ping")), std::runtime_error);
  ping.throwAt = 0;
  ping.taken = pong.taken = 0;
  manager->TakeAction(To("Ping"));
  // If the unwinding had left any level counted, fewer than 64 actions would be taken here.
  EXPECT_EQ(ping.taken + pong.taken, UIManager::kMaxNestedActions);
}

// A scene whose "ReceiveMessage" sends `sends` actions to itself for each it
// takes, then one to `alsoTo` (when given; numbered by the depth when it
// holds "%d"), and answers `answer`. Past `runaway` calls it throws: the
// nesting bound has not held.
struct SelfSender final : UI::CanTakeAction {
  SelfSender(UIManager& manager, int sends, bool answer, const char* alsoTo)
      : manager(manager), sends(sends), answer(answer), alsoTo(alsoTo) {}
  bool TakeAction(const ActionContext&) override {
    // With two sends for each action taken, a bound on depth alone would allow 2^64 - 1 calls.
    // Throwing makes such a failure end the test instead of hanging it.
    if (++taken > runaway) throw std::runtime_error("runaway");
    // Calls are taken only on the way down, so the count equals the depth, 1 to 64. It is kept in
    // a local because the nested sends below raise `taken` further.
    const int depth = taken;
    for (int i = 0; i < sends; ++i) manager.TakeAction(To("s0"));
    // Sent after the nested sends have returned, so the deepest call sends first: "Journal64",
    // then "Journal63" and so on outwards.
    if (*alsoTo) {
      std::string name = alsoTo;
      if (const size_t at = name.find("%d"); at != std::string::npos) name.replace(at, 2, std::to_string(depth));
      manager.TakeAction(To(name.c_str()));
    }
    return answer;
  }
  UIManager& manager;
  int sends;
  bool answer;
  const char* alsoTo;
  int taken = 0;
  static constexpr int runaway = 100000;
};

// However the runaway sends and answers, it ends at the bound, is said in one
// warning, and that warning's own actions reach the error dialog.
TEST_F(EngineUIManager, ARunawayOfActionsGivesOneWarningThatTheErrorDialogShows) {
  struct Case {
    const char* name;
    // With one send, only the 64th call's send is dropped. With two, that call loses both and each
    // of the 63 calls above it loses its second, 65 in all.
    int sends;
    bool answer;
    bool countsTheDropped;  // more than one action dropped
    const char* alsoTo;     // see SelfSender
    // The warning keeps four names besides the first victim. With a new name at each depth, 64 to
    // 61 are named and the other 60 are covered by "other receivers".
    const char* alsoNamed;  // how the warning names the actions sent there ("": not at all)
  } cases[] = {
      {"sends one and takes", 1, true, false, "", ""},
      {"sends one and refuses", 1, false, false, "", ""},
      {"sends two and takes", 2, true, true, "", ""},
      // Actions to others are dropped while the runaway unwinds, and said.
      {"sends one and another elsewhere", 1, true, true, "Journal", ", among them actions sent to \"Journal\")"},
      {"sends one and another to a new receiver each time", 1, true, true, "Journal%d",
       ", among them actions sent to \"Journal64\", \"Journal63\", \"Journal62\", \"Journal61\" and to other "
       "receivers)"},
  };
  // The order matters: index 1 is the dialog, whose visibility is reset and checked below.
  TestPanel& errors = Add(*manager, "Errors", {"ErrMessage", "ErrorDialog"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before has shown the dialog, so it is hidden again to prove that this one shows it.
    errors.controls[1].visible = false;
    std::vector<std::string> shown;  // the texts set on "ErrMessage"
    // Set again for each case, as it writes to a list that belongs to this turn of the loop.
    errors.onAction = [&shown](const ActionContext& action) {
      if (std::string(action.GetVictim()) == "ErrMessage") shown.push_back(action.GetText());
    };
    std::vector<std::string> warnings;
    WarningLog debugOutput;  // "DebugOutput" on
    // As the game presents a warning: its text, then the dialog; a warning
    // raised meanwhile is only noted.
    bool presenting = false;
    ErrorReporting::SetWarningPresenter([&](const std::string& text) {
      warnings.push_back(text);
      // A warning raised by the two actions below is added to the list, where the count check
      // finds it, but isn't presented, which would recurse.
      if (presenting) return;
      presenting = true;
      // This runs inside the manager's own report, sent once the nesting is back to zero and the
      // dropped count cleared. Reported any earlier, these two actions would be dropped as well
      // and the dialog would stay hidden.
      manager->TakeAction(Action::SetText, "ErrMessage", text.c_str());
      manager->TakeAction(Action::Show, "ErrorDialog", 0.0);
      presenting = false;
    });
    SelfSender scene(*manager, c.sends, c.answer, c.alsoTo);
    manager->RegisterHandler("s0", &scene);
    // A failed bound shows here as the receiver's "runaway" error.
    EXPECT_NO_THROW(manager->TakeAction(To("s0")));
    // The registry holds a plain pointer, so the name is removed before the receiver goes out of
    // scope and the next case registers its own.
    manager->UnregisterHandler("s0", &scene);

    EXPECT_EQ(scene.taken, UIManager::kMaxNestedActions);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("Action sent to \"s0\" dropped: actions sent while taking actions nest more than 64 "
                               "deep"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(warnings[0].find("actions dropped until") != std::string::npos, c.countsTheDropped) << warnings[0];
    if (*c.alsoNamed) EXPECT_NE(warnings[0].find(c.alsoNamed), std::string::npos) << warnings[0];
    else EXPECT_EQ(warnings[0].find("among them"), std::string::npos) << warnings[0];
    EXPECT_EQ(shown, warnings) << "the warning's text reached the dialog";
    EXPECT_TRUE(errors.controls[1].visible) << "and the dialog was shown";

    // The next action has the whole depth again and warns afresh.
    warnings.clear();
    // A single plain action is enough to check this: a dropped count left above zero would refuse
    // it whatever its depth.
    Recorder plain;
    manager->RegisterHandler("Plain", &plain);
    EXPECT_TRUE(manager->TakeAction(To("Plain")));
    manager->UnregisterHandler("Plain", &plain);
    EXPECT_TRUE(warnings.empty());
  }
}

TEST_F(EngineUIManager, TheRegistryKeepsOneReceiverPerName) {
  Recorder a, b;
  EXPECT_TRUE(manager->IsRegistered("Engine_Font")) << "the option panels' names come registered";
  EXPECT_FALSE(manager->RegisterHandler("X", nullptr));
  EXPECT_TRUE(manager->RegisterHandler("X", &a));
  // Registering never replaces: `a` keeps the name, and only SetHandler can hand it over.
  EXPECT_FALSE(manager->RegisterHandler("X", &b));
  manager->UnregisterHandler("X", &b);  // not its entry
  EXPECT_TRUE(manager->IsRegistered("X"));
  EXPECT_EQ(manager->SetHandler("X", &b), &a);
  manager->TakeAction(To("X"));
  EXPECT_EQ(b.seen.size(), 1u);
  EXPECT_TRUE(a.seen.empty());
  // Null removes the entry and still answers the receiver that held it.
  EXPECT_EQ(manager->SetHandler("X", nullptr), &b);
  EXPECT_FALSE(manager->IsRegistered("X"));
  // Null for an unknown name must not leave an entry without a receiver, which IsRegistered would
  // report and TakeAction would call.
  EXPECT_EQ(manager->SetHandler("Y", nullptr), nullptr);
  EXPECT_FALSE(manager->IsRegistered("Y"));
  // For a name nobody holds, SetHandler registers the receiver and answers null, as there was no
  // former one.
  EXPECT_EQ(manager->SetHandler("Y", &a), nullptr);
  EXPECT_TRUE(manager->IsRegistered("Y"));
  manager->UnregisterHandler("Y", &a);
  EXPECT_FALSE(manager->IsRegistered("Y"));
}

TEST_F(EngineUIManager, TheUIDataChunkKeepsEveryRecordOfANameAndRoundTrips) {
  TestPanel& inv = Add(*manager, "Inv", {"Slot"});
  inv.own = {"Inv", 0, false, false};        // hidden and disabled: both records
  inv.controls[0] = {"Slot", 2, true, true};  // loaded hidden, now shown
  // The save name plays no part in the chunk's key. The key is the player's data name, still empty
  // here, followed by "_UIData".
  manager->OnSave("slot");
  const std::string bytes = Chunk("_UIData");
  // A count, then for each record the name's length, the name and the type, with 4-byte
  // little-endian numbers: 4 + 11 + 11 + 12 = 38 bytes. Names are in byte order, and records of
  // one name keep the order in which the panel set them. The lengths are given explicitly because
  // the literals contain zeros.
  const std::string expected = std::string("\x03\0\0\0", 4) +                              //
                               std::string("\x03\0\0\0Inv\x09\0\0\0", 11) +                // disable
                               std::string("\x03\0\0\0Inv\x02\0\0\0", 11) +                // hide
                               std::string("\x04\0\0\0Slot\x01\0\0\0", 12);                // show
  EXPECT_EQ(bytes, expected);

  // A fresh UI replays the records through the panels alone.
  auto fresh = MakeManager(&saves);
  Recorder registered;
  // Registered under the panel's own name: sent through TakeAction, the replayed records would end
  // up here instead of in the panel.
  fresh->RegisterHandler("Inv", &registered);
  TestPanel& again = Add(*fresh, "Inv", {"Slot"});
  // Hidden again, as when it was loaded, so the Show record has something to change and the next
  // save has a difference to record.
  again.controls[0] = {"Slot", 2, false, true};  // as loaded
  std::vector<ActionContext> replayed;
  again.onAction = [&](const ActionContext& context) { replayed.push_back(context); };
  fresh->OnLoad();
  EXPECT_TRUE(registered.seen.empty());
  ASSERT_EQ(replayed.size(), 3u);
  const Action::Type types[] = {Action::Disable, Action::Hide, Action::Show};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(replayed[i].GetType(), types[i]);
    EXPECT_EQ(replayed[i].GetCause(), UI::Event::LoadGame);
    EXPECT_STREQ(replayed[i].GetSender(), "LoadGame");
    EXPECT_EQ(replayed[i].GetValue(), -1.0);
    EXPECT_TRUE(replayed[i].HasContext());
  }
  fresh->OnSave("again");
  EXPECT_EQ(Chunk("_UIData"), bytes) << "written back byte for byte";
}

TEST_F(EngineUIManager, NothingToRecordRemovesThePlayersChunk) {
  // A chunk is put there first, so that its absence afterwards shows a removal and not merely that
  // nothing was written.
  PutChunk("_UIData", std::string("\0\0\0\0", 4));
  Add(*manager, "Plain");
  manager->OnSave("slot");
  EXPECT_EQ(Chunk("_UIData"), "<none>");
  manager->OnLoad();  // and an absent chunk changes nothing
  EXPECT_TRUE(log.empty());
}

TEST_F(EngineUIManager, ACorruptUIDataChunkIsFatal) {
  // In turn: no room for the count; a count of -1 as a signed number; one record with 7 bytes left
  // where it needs at least 8; two records with 11 bytes left where they need at least 16.
  const std::string corrupt[] = {
      std::string(),
      std::string("\xFF\xFF\xFF\xFF", 4),
      std::string("\x01\0\0\0\x03\0\0\0Inv", 11),
      std::string("\x02\0\0\0\x03\0\0\0Inv\x02\0\0\0", 15),
  };
  for (const std::string& bytes : corrupt) {
    PutChunk("_UIData", bytes);
    EXPECT_FATAL(manager->OnLoad(), "MemIterator::operator>>", "Incorrect AR size: UIManager");
  }
}

TEST_F(EngineUIManager, APlayerChangeSavesTheOldUIAndRebuildsTheNewOneFromItsScene) {
  std::vector<std::string> steps;
  UIManagerHost host;
  // The callbacks need the manager, which is made only after the host is complete. They capture
  // this pointer by reference, and it is set before the reset calls them.
  UIManager* self = nullptr;
  host.endPlayerUIStream = [&] { steps.push_back("end stream"); };
  host.loadFontData = [&] { steps.push_back("fonts"); };
  host.beginPlayerUIStream = [&] {
    steps.push_back("begin stream");
    // The UI scene makes the panels again, as loaded.
    Add(*self, "Journal", {"Page"});
  };
  host.panelsDeleted = [&] { steps.push_back("deleted, " + std::to_string(self->PanelCount()) + " left"); };
  host.resendWatched = [&] { steps.push_back("watched"); };
  manager = MakeManager(&saves, host);
  self = manager.get();
  Recorder cursor;
  manager->RegisterHandler("Engine_Cursor", &cursor);

  // Hidden, so that the former player's UI has one difference to save; with nothing to record, its
  // chunk would be removed.
  Add(*manager, "Journal", {"Page"}).own.visible = false;
  // One record that disables "Page". It can take effect only once the new stream has made the
  // panel with that control, so the replay has to come last in the reset.
  PutChunk("Bob_UIData", std::string("\x01\0\0\0\x04\0\0\0Page\x09\0\0\0", 16));
  std::vector<ActionContext> replayed;
  EXPECT_TRUE(manager->ResetUI("Bob", true));
  // The stream ends before its panels are deleted, and the fonts are loaded before the new stream
  // makes panels again.
  EXPECT_EQ(steps, (std::vector<std::string>{"end stream", "deleted, 0 left", "fonts", "begin stream", "watched"}));
  // The save must come before the player's name changes, or this state would overwrite Bob's
  // chunk.
  EXPECT_EQ(Chunk("_UIData"), std::string("\x01\0\0\0\x07\0\0\0Journal\x02\0\0\0", 19))
      << "the former player's UI saved under its name";
  EXPECT_EQ(cursor.seen.size(), 1u) << "the cursor is told of the reset";
  // The Journal made by the new stream is the only panel; the old one of the same name is gone.
  EXPECT_EQ(manager->PanelCount(), 1u);
  EXPECT_EQ(manager->PlayerDataName(), "Bob");
  EXPECT_NE(std::find(log.begin(), log.end(), "Journal took Page"), log.end()) << "Bob's state replayed";
}

TEST(UITextureLoaderTest, ProvidersComeBeforeTheSurfaces) {
  std::vector<std::string> asked;
  UITextureLoader loader([&](const std::string& name, Render::ImageInfo* info) {
    asked.push_back(name);
    info->width = 7;
    return std::shared_ptr<const platform::gfx::Texture>();
  });
  int provided = 0;
  EXPECT_TRUE(loader.RegisterProvider("Engine_LoadSave", [&](Render::ImageInfo* info) {
    ++provided;
    info->width = 160;
    return std::shared_ptr<const platform::gfx::Texture>();
  }));
  // The second provider for a name is refused and the first stays, which the width of 160 below
  // confirms.
  EXPECT_FALSE(loader.RegisterProvider("Engine_LoadSave", [](Render::ImageInfo*) { return nullptr; }));
  Render::ImageInfo info;
  loader.Load("Engine_LoadSave", &info);
  EXPECT_EQ(provided, 1);
  EXPECT_EQ(info.width, 160);
  // The provider answered a null texture, and even so the surfaces weren't asked: a provided name
  // is the provider's alone.
  EXPECT_TRUE(asked.empty());
  loader.Load("ui/button.png", &info);
  EXPECT_EQ(asked, std::vector<std::string>{"ui/button.png"});
  EXPECT_EQ(info.width, 7);
}

}  // namespace
