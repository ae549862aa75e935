// The "SceneStack" chunk: its bytes, and a stack loaded back from it.
#include <gtest/gtest.h>

#include <cstring>

#include "save/savable_chunk_store.h"
#include "scene/stack.h"
#include "stack_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Little-endian fields, written out by hand.
struct Bytes {
  // The bytes written so far. Each appender adds at the end and returns the same object, so a
  // chain of calls reads in the order the fields lie in the chunk.
  std::string data;
  // The cast to unsigned keeps the shifts well defined for negative values. The lowest byte goes
  // first: 3 becomes 03 00 00 00 and -1 becomes FF FF FF FF.
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  // The length goes in as four bytes, then the characters with no terminator: "s1" takes six bytes
  // and an empty string four zero bytes.
  Bytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    data += s;
    return *this;
  }
  Bytes& Byte(int b) {
    data += static_cast<char>(b);
    return *this;
  }
  // Used for doubles, lowest byte first. Kid's Z of 10.0 has the IEEE 754 pattern
  // 0x4024000000000000, hence six zeros, then 0x24 and 0x40.
  Bytes& Raw(std::initializer_list<int> bytes) {
    for (int b : bytes) Byte(b);
    return *this;
  }
};

class StackSave : public StackFixture {
 protected:
  // MainStream at frame 2 with a paused, capturing child; a UI stream with a
  // pause requested and a scene change waiting; and streams that are not
  // saved: one begun so, an ended one, the environment stream and the
  // player UI stream.
  void BuildStreams() {
    stack->LoadSceneInfo({{"CAVE", {"The Cave", "cave_env"}}});
    factory->environments = {{"s1", "CAVE"}};
    Stream& main = Begin("MainStream", "s1");
    static_cast<FakeContext*>(main.GetCurrentContext())->SetFrame(2);
    StreamOptions kid = Capturing();
    kid.ends = StreamOptions::WithScene;
    kid.restartParent = true;
    Begin("Kid", "k1", kid, "MainStream");
    stack->PauseStream("Kid");
    // Turns Kid's pause request into its paused flag. Side gets no update after its own requests
    // below, so both are still waiting when the chunk is written.
    stack->Update();
    StreamOptions ui;
    ui.isUI = true;
    Begin("Side", "s3", ui);
    stack->ChangeScene("Side", std::make_unique<SceneRequest>("s4", 9));
    stack->PauseStream("Side");
    StreamOptions unsaved;
    unsaved.saved = false;
    Begin("Temp", "t1", unsaved);
    Begin("Gone", "g1");
    // An ended stream stays listed until the next update, so the save has to pass over it by
    // itself.
    stack->EndStream("Gone");
    stack->BeginUIStream();
    factory->Take();
    ASSERT_NE(stack->FindStream("EnvStream"), nullptr);
  }

  // The explicit length matters because the chunk is full of zero bytes, at which a plain C string
  // would stop. A missing chunk gives an empty string, so the comparison fails instead of a null
  // pointer being read.
  std::string SavedChunk() {
    stack->OnSave("slot");
    OutputBuffer* chunk = loadSave.GameStore().GetChunk("SCENESTACK");
    if (!chunk) return {};
    return std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length());
  }

  void StoreChunk(const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>("SceneStack");
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    loadSave.GameStore().SetChunk(std::move(chunk), "SceneStack");
  }
};

// The layout is a stream count, then for each stream its name, parent stream, parent scene, own
// scene, frame, capture and UI flags, Z, three state flags, a child count and the children. Z is
// the local one, without the root's offset.
std::string GoldenChunk() {
  Bytes b;
  b.I32(3);
  // MainStream: scene s1 at frame 2, Z 0.0, one child.
  b.Str("MainStream").Str("").Str("").Str("s1").I32(2).Byte(0).Byte(0).Raw({0, 0, 0, 0, 0, 0, 0, 0});
  b.Byte(0).Byte(0).Byte(0).I32(1);
  // A child entry is a name, the ends value as four bytes and four flags; the one zero among the
  // flags is isUI.
  b.Str("Kid").I32(1).Byte(1).Byte(1).Byte(0).Byte(1);
  // Kid: capturing at Z 10.0, paused by its own flag.
  b.Str("Kid").Str("MainStream").Str("s1").Str("k1").I32(0).Byte(1).Byte(0).Raw({0, 0, 0, 0, 0, 0, 0x24, 0x40});
  b.Byte(1).Byte(0).Byte(0).I32(0);
  // Side: a UI stream whose running scene is saved, not the waiting one; a pause requested.
  b.Str("Side").Str("").Str("").Str("s3").I32(0).Byte(0).Byte(1).Raw({0, 0, 0, 0, 0, 0, 0, 0});
  // The first flag is the applied pause and the second the requested one, so Side differs from
  // Kid, whose bytes are 1, 0, 0.
  b.Byte(0).Byte(1).Byte(0).I32(0);
  return b.data;
}

TEST_F(StackSave, TheChunkHoldsTheSavedLiveListedStreams) {
  BuildStreams();
  EXPECT_EQ(SavedChunk(), GoldenChunk());
}

TEST_F(StackSave, ALoadedStackWaitsWithItsScenesThenStartsThemPausedStreamsToo) {
  BuildStreams();
  const std::string saved = SavedChunk();
  // Clears the listed streams but leaves the player UI stream, which is why "UIStream" still heads
  // the names after the load.
  stack->Clear(false);
  factory->Take();
  stack->OnLoad();

  EXPECT_EQ(stack->GetStreamNames(true), (Strings{"UIStream", "MainStream", "Kid", "Side"}));
  // z is the loaded local Z plus that of the band's root: 10.0 - 1.0 = 9.0 for Kid, 0.0 + 99.0 =
  // 99.0 for Side.
  struct Expected {
    const char* name;
    const char* scene;
    int32_t frame;
    double z;
    bool paused;
  } expected[] = {{"MainStream", "s1", 2, -1.0, false}, {"Kid", "k1", 0, 9.0, true}, {"Side", "s3", 0, 99.0, false}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const Stream* stream = stack->FindStream(e.name);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->GetPendingRequest(), nullptr);
    EXPECT_EQ(stream->GetPendingRequest()->SceneName(), e.scene);
    EXPECT_EQ(stream->GetPendingRequest()->Frame(), e.frame);
    EXPECT_EQ(stream->GetCurrentContext(), nullptr);
    EXPECT_EQ(stream->GetZ(), e.z);
    EXPECT_EQ(stream->GetLocalPaused(), e.paused);
    EXPECT_TRUE(stream->IsSaved());
  }
  const Stream& kid = *stack->FindStream("Kid");
  EXPECT_TRUE(kid.CapturesInput());
  EXPECT_EQ(kid.GetParentStreamName(), "MainStream");
  EXPECT_EQ(kid.GetParentSceneName(), "s1");
  EXPECT_TRUE(stack->FindStream("Side")->PauseRequested());
  // These options come from the child entry in MainStream's record, not from Kid's own record, so
  // they are checked apart.
  const StreamOptions& kidOptions = stack->FindStream("MainStream")->GetChildren().at("Kid");
  EXPECT_EQ(kidOptions.ends, StreamOptions::WithScene);
  EXPECT_TRUE(kidOptions.captureInput && kidOptions.restartParent && kidOptions.saved);
  EXPECT_FALSE(kidOptions.isUI);
  EXPECT_EQ(stack->GetTitle(), "Initializing:MainStream");
  // No stream has a context yet, so the scene name and frame must come from the pending request;
  // otherwise a save made now would lose them.
  EXPECT_EQ(SavedChunk(), saved) << "saved again before any scene runs, the chunk is the same";

  stack->LoadPendingScenes();
  EXPECT_EQ(factory->Take(), (Strings{"load s1 2", "load k1 0", "paused k1", "load s3 0"}));
  EXPECT_TRUE(stack->IsAnySceneLoading());

  // Side still runs one frame here, because its loaded pause request takes effect only in the
  // update after its scene came in.
  stack->Update();
  EXPECT_EQ(factory->Take(),
            (Strings{"activate s1", "load cave_env 0", "activate cave_env", "frame cave_env", "frame s1", "activate k1",
                     "activate s3", "frame s3", "frame cave_env", "frame UI_Main_SC"}))
      << "the paused stream switches its scene in but runs no frame; the environment stream comes back";
  EXPECT_FALSE(stack->IsAnySceneLoading());
  EXPECT_EQ(stack->GetTitle(), "s1:MainStream");

  // One update now applies both: Kid resumes and runs a frame, while Side's stored request pauses
  // s3 before it can run another.
  stack->ResumeStream("Kid");
  stack->Update();
  EXPECT_EQ(factory->Take(),
            (Strings{"frame s1", "resumed k1", "frame k1", "paused s3", "frame cave_env", "frame UI_Main_SC"}));
}

TEST_F(StackSave, NoChunkLoadsNothing) {
  Begin("MainStream", "s1");
  stack->Clear(false);
  stack->OnLoad();
  EXPECT_TRUE(stack->GetStreamNames(true).empty());
}

TEST_F(StackSave, ACorruptChunkIsFatalAndNeverReadsPastItsEnd) {
  const std::string golden = GoldenChunk();
  // Each broken count or length must be caught before it is used to loop, allocate or copy.
  Bytes negative;
  negative.I32(-1);
  Bytes tooMany;
  tooMany.I32(1000000);
  // A whole stream record up to its child count. The 13 zeros are two flags, the eight bytes of Z
  // and three more flags; the count that follows claims 2147483647 children.
  Bytes childCount;
  childCount.I32(1).Str("A").Str("").Str("").Str("s1").I32(0).Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  childCount.I32(0x7FFFFFFF);
  Bytes longName;
  longName.I32(1).I32(0x7FFFFFF0);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"negative count", negative.data},
      {"more streams than bytes", tooMany.data},
      {"cut short", golden.substr(0, golden.size() - 3)},
      {"more children than bytes", childCount.data},
      {"a name longer than the chunk", longName.data},
  };
  // The "cut short" case drops three of the four bytes of Side's child count, so everything before
  // the very last field is still readable.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stack->Clear(true);
    StoreChunk(c.bytes);
    EXPECT_FATAL(stack->OnLoad(), "MemIterator::operator>>", "Incorrect AR size: SceneStack");
  }
}

TEST_F(StackSave, ALoadedMainStreamWhoseSceneIsMissingNamesIt) {
  Bytes b;
  b.I32(1).Str("MainStream").Str("").Str("").Str("gone_scene").I32(0).Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  b.I32(0);
  factory->failing = {"gone_scene"};
  StoreChunk(b.data);
  stack->OnLoad();
  // Neither the load nor this call is fatal for the missing scene; the error comes in the update,
  // when the main stream would end without a scene.
  stack->LoadPendingScenes();
  EXPECT_FATAL(stack->Update(), "Scene Stack", "Its scene 'gone_scene' could not be found or loaded.");
}

// The check a load runs before it replaces the running game: every case the
// load itself finds fatal, and names that would reach outside the game's
// folders, are refused with a reason; nothing of the stack changes.
TEST_F(StackSave, TheCheckRefusesCorruptChunksWithoutEndingTheGame) {
  BuildStreams();
  const Strings before = stack->GetStreamNames(true);
  const std::string golden = GoldenChunk();
  // A chunk of one stream that is whole and well formed, so that only the name under test can be
  // the reason for a refusal.
  auto stream = [](const std::string& name, const std::string& scene, const std::string& parent = "") {
    Bytes b;
    b.I32(1).Str(name).Str(parent).Str("").Str(scene).I32(0).Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.I32(0);
    return b.data;
  };
  // Stream A itself is acceptable; the bad name sits only in its child entry, which the check must
  // read as well.
  Bytes child;
  child.I32(1).Str("A").Str("").Str("").Str("s1").I32(0).Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  child.I32(1).Str("../kid").I32(1).Byte(1).Byte(1).Byte(0).Byte(1);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "Incorrect AR size: SceneStack"},
      {"cut short", golden.substr(0, golden.size() - 3), "Incorrect AR size: SceneStack"},
      {"a scene two folders up", stream("MainStream", "../../outside_evil"), "'../../outside_evil'"},
      {"a scene with a back slash", stream("MainStream", "..\\evil"), "reaches outside"},
      {"a scene on a drive", stream("MainStream", "C:evil"), "reaches outside"},
      {"a scene with a control character", stream("MainStream", "s1\n"), "reaches outside"},
      {"a stream name with a separator", stream("a/b", "s1"), "'a/b'"},
      {"a parent stream with a separator", stream("Kid", "k1", "../Main"), "'../Main'"},
      {"a child name", child.data, "'../kid'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A store of its own keeps the bad chunk out of the running game's store.
    SavableChunkStore store;
    auto chunk = std::make_unique<OutputBuffer>("SceneStack");
    chunk->AppendBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
    store.SetChunk(std::move(chunk), "SceneStack");
    std::string problem;
    EXPECT_FALSE(stack->CheckChunk(store, problem));
    EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
  }
  // The intact chunk must pass, or a check that refused everything would satisfy the cases above.
  SavableChunkStore whole;
  auto chunk = std::make_unique<OutputBuffer>("SceneStack");
  chunk->AppendBytes(golden.data(), static_cast<uint32_t>(golden.size()));
  whole.SetChunk(std::move(chunk), "SceneStack");
  std::string problem;
  EXPECT_TRUE(stack->CheckChunk(whole, problem)) << problem;
  EXPECT_EQ(stack->GetStreamNames(true), before);
}

}  // namespace
