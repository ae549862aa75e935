/*
 * Turns a string of bytes into a Lua script that makes scene objects and then works on them with
 * valid and wrong values. Three catalogues hold the names and creation tables; the generator draws
 * from them, a byte for each choice, and joins the text. The read position is shared by all its
 * methods, so adding or moving a draw changes what the later bytes mean. The text is one Lua chunk
 * and pcall catches only run-time errors, so every piece must be well-formed Lua. The frame count
 * travels in the first line, where FramesOf reads it back.
 */
#include "script_actions.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace fuzz {

namespace {

using Names = std::vector<std::string>;

// The hooks every scene object runs (an Override runs them all).
const Names kObjectHooks = {"Run", "RunOnce", "OnDone", "OnReset", "OnSave", "OnDie", "Render", "OnKey",
                            "OnLeftClick", "OnMouseMove", "ChangeCursor"};
// Kind appends the common names to each scene object kind, so a name that all of them share is
// added here once.
const Names kObjectFields = {"active", "done", "z"};
const Names kObjectMethods = {"Reset", "Restart", "Clean"};

// Takes its lists by value, so that it can extend the copies and move them into the result. The
// common names go last: Xsheet brings four fields and ends with seven, and its single hook becomes
// twelve.
ScriptKind Kind(std::string name, std::string table, Names fields, Names methods, Names hooks) {
  fields.insert(fields.end(), kObjectFields.begin(), kObjectFields.end());
  methods.insert(methods.end(), kObjectMethods.begin(), kObjectMethods.end());
  hooks.insert(hooks.end(), kObjectHooks.begin(), kObjectHooks.end());
  return {std::move(name), std::move(table), std::move(fields), std::move(methods), std::move(hooks)};
}

// The particle stages: the adder's name after "Add", and a table it takes.
struct Stage {
  // Pasted after "Add" to form the method name, so "Drag" becomes a call of AddDrag.
  const char* name;
  // A whole table with its braces, since a draw may cut the opening brace to put init = true in
  // front. Empty marks the stage whose functions are generated instead.
  const char* table;
};
const Stage kStages[] = {
    {"Angle", "{ min = 0, max = 1 }"},
    {"Color", "{ base = Color:New(255, 255, 150, 50), min = 0.5, max = 1 }"},
    {"Position", "{ min = Vector:New(-30, -4, 0), max = Vector:New(30, 4, 0) }"},
    {"PositionPerspective", "{ min = Vector:New(-0.5, -0.9, 0.4), max = Vector:New(-0.4, -0.8, 0.5), fovy = 0.78, "
                            "aspectRatio = 1.6, zN = 1, zF = 10 }"},
    {"Scale", "{ min = 0.5, max = 2 }"},
    {"Sources", "{ Rect:New(0, 0, 8, 8), Rect:New(8, 0, 16, 8) }"},
    {"Velocity", "{ direction = Vector:New(0, -1, 0), minSpeed = 30, maxSpeed = 70, azimuthVariance = 0.3 }"},
    {"Script", ""},  // its Init and Emit are drawn from the input
    {"Path", "{ position = Vector:New(0, 0, 0), scale = 1, alpha = 1 }"},
    {"Drag", "{ factor = 0.95 }"},
    {"Force", "{ vector = Vector:New(0, -1, 0) }"},
    {"Turbulence", "{ factor = 0.95, x = true, y = true, z = false }"},
    {"Fade", "{ start = 0.4, duration = 0.6, alpha1 = 255, alpha2 = 0 }"},
    {"PlaneCollision", "{ position = Vector:New(0, 100, 0), normal = Vector:New(0, -1, 0), elasticity = 0.5, "
                       "friction = 0.5 }"},
    {"Revolve", "{ position = Vector:New(0, 0, 0), factor = 1, distanceMod = 1 }"},
};
// One list for all stages: a setting is paired with a stage name without knowing which stage is
// there, so Drag may be given fovy as easily as factor.
const Names kStageSettings = {"min",   "max",    "base",     "direction", "minSpeed", "maxSpeed", "factor", "vector",
                              "start", "duration", "alpha1", "alpha2",    "position", "normal",   "scale",  "alpha",
                              "init",  "Init",   "Emit",     "elasticity", "fovy",    "zN",       "zF"};

// The panel's control adders, each with the keys of its own.
struct Control {
  const char* adder;
  // Spliced between onScreen and onEvent inside the control's table, so it has neither braces nor
  // a comma at either end. It may be empty.
  const char* keys;
};
const Control kControls[] = {
    {"AddStatic", "text = 'FUZZ'"},
    {"AddVarStatic", "preText = 'A', postText = 'B', preDecimal = 3, postDecimal = 1"},
    {"AddButton", "text = 'FUZZ', pressedOffset = Point:New(1, 1)"},
    {"AddCheckBox", "initiallyChecked = true"},
    {"AddRadioButton", "groupName = 'FuzzGroup'"},
    {"AddSlider", "min = 0, max = 100, initialValue = 5"},
    {"AddScrollBar", ""},
    {"AddListBox", "scrollBar = { name = 'FuzzListBar' }"},
    {"AddEditBox", "spacing = 1"},
};

// UI actions and the names they are sent to: the scene, the panels and
// controls the script makes, what the engine and the sample game's UI answer.
const Names kActions = {"show",       "hide",        "enable",       "disable",  "setText",   "addText",
                        "setValue",   "getValue",    "getText",      "collapse", "expand",    "toggleHidden",
                        "toggleDisabled", "beginFlash", "endFlash",  "setImage", "bogus"};
// The FuzzPanel and FuzzCtl names are the ones that the panel statements build from a drawn 1 or
// 2, so a rename must be made in both places. Actions and victims are pasted between single
// quotes; an entry holding such a quote would break the script's syntax.
const Names kVictims = {"FuzzScene",    "FuzzPanel1",  "FuzzPanel2",   "FuzzCtl1",     "FuzzCtl2",       "FuzzBell",
                        "CCText",       "ErrorDialog", "WatchDialog",  "Engine_Index", "Engine_Autotext", "Engine_Flags",
                        "Engine_Saver", "Engine_Loader", "Engine_SaveQuery", "Engine_Cheat", "Engine_Stream",
                        "ManagerMain_SC", "UI_Main_SC", "InvDialog", "nobody", ""};

// Values of every kind: valid ones for the sample game, wrong types, NaN,
// huge, negative, empty and nil.
const Names kLiterals = {
    "nil", "true", "false", "0", "1", "-1", "2", "0.5", "30", "-30", "1000", "0/0", "1/0", "-1/0", "1e308", "-1e308",
    "2147483648", "-2147483649", "4294967296", "1e-300", "1e-9", "0.0001", "3600", "7200.5",
    "{ days = 1, hours = 2147483647, minutes = 0 }", "{ days = 1, hours = 1e308, minutes = 0/0 }",
    "{ days = 2147483647, hours = 24, minutes = -1/0 }", "''", "'x'", "'FX1'", "'s1'", "'s0'", "'MainStream'",
    "'FuzzStream'", "'FuzzScene'", "'Door'", "'Candle'", "'Sparks'", "'Items'", "'Gulls'", "'Gallery'", "'Waves'",
    "'DoorKnock'", "'SeaWind'", "'lighthouse'", "'Keeper'", "'Gull'", "'LAMP_LIT_FL'", "'COINS_VT'",
    "'KEEPER_NAME_ST'", "'TASK_LIGHT_LAMP'", "'PAGE_LOG'", "'OnDownAndUp'", "'center'", "'hidden'", "'NoSuchThing'",
    "'\\0'", "string.rep('w', 300)", "{}", "{ 1, 2, 3 }", "{ {} }", "Rect:New(0, 0, 32, 32)", "Rect:New(0, 0, 60, 140)",
    "Rect:New(40, 40, 200, 160)", "Rect:New(10, 10, 5, 5)", "Rect:New(0, 0, 0, 0)", "Rect:New(-100000, -5, 100000, 9)",
    "Rect:New(0, 0, 800, 600)", "Rect:New(-2000000000, 0, 2000000000, 10)", "Rect:New(0, -2000000000, 10, 2000000000)",
    "{ Rect:New(0, 0, 8, 8), Rect:New(-2000000000, 0, 2000000000, 10) }", "Point:New(1, 1)", "Point:New(-5, 1e9)", "Color:New(255, 0, 0, 255)",
    "Color:New(0xFFE8DCC0)", "Vector:New(1, 2, 3)", "Vector:New(0, 12, 20, 0)", "Vector:New(0/0, 0, 0)",
    "Vector:New(0, -10)", "Matrix:Translation(10, 20, 0)", "Matrix.Scaling(2, 2, 1)", "Matrix.Scaling(0, 0, 0)",
    "SoundChannel.FX1", "SoundChannel.THEME", "SoundChannel.NPCVOICE", "Cursor.look.Hot", "Inventory.Key",
    "Inventory.Letter", "Inventory.Coins", "Key.HOME", "Z:Closer(1)", "Z.max", "{ Rect:New(0, 0, 32, 64), "
    "Rect:New(32, 0, 64, 64) }", "{ 'DoorKnock', 'Thunder' }", "{ LAMP_LIT_FL = true }", "summary", "Scene", "Player",
    "coroutine.create(function() end)", "newproxy and newproxy() or nil",
};

// A fresh name for the panels, controls and stages the script makes.
// Rectangles for the places that take nothing else: fitting, inverted,
// empty, and with edges so far apart that the width or height is beyond
// 32 bits.
const Names kRects = {"Rect:New(0, 0, 8, 8)", "Rect:New(10, 10, 5, 5)", "Rect:New(0, 0, 0, 0)",
                      "Rect:New(-2000000000, 0, 2000000000, 10)", "Rect:New(0, -2000000000, 10, 2000000000)",
                      "Rect:New(2147483647, 0, -2147483648, 10)"};

// A stage is added under one of these names and later reached by the same name as a field of the
// object. The last two are also fields of the Particle kind, so a stage can take a name already in
// use.
const Names kStageNames = {"st1", "st2", "st3", "frequency", "count"};

}  // namespace

// Built at the first call, since Kind reads lists such as kObjectHooks, which must be constructed
// by then. The order matters: the first entry, Summary, is what a pick of 0 makes, also once the
// input has run out. Each creation table is either {} or ends in a space and a brace, because
// Table cuts off those two characters to add keys.
const std::vector<ScriptKind>& SceneObjectKinds() {
  static const std::vector<ScriptKind> kinds = {
      Kind("Summary", "{ env = 'lighthouse', bg = 'Gallery' }",
           {"env", "bg", "wrap", "enableUturn", "enableRotate", "frame", "facade", "modColor", "onScreen", "transform"},
           {}, {}),
      Kind("Overlay", "{ ovl = 'Door', source = Rect:New(0, 0, 60, 140), onScreen = Rect:New(340, 180, 400, 320) }",
           {"ovl", "source", "onScreen", "transform", "modColor", "tree"}, {}, {}),
      Kind("NavLogic", "{ onScreen = Rect:New(340, 180, 460, 420), cursor = Cursor.look.Hot }",
           {"onScreen", "cursor", "scene", "stream", "flags", "ref", "refColor", "source", "mouseMode", "rightClick",
            "frame", "transform", "down", "mouseOver"},
           {}, {"OnClick", "OnDown", "OnUp", "OnDownAndUp"}),
      Kind("Timer", "{ duration = 0.1 }",
           {"duration", "minDuration", "maxDuration", "firstFrame", "lastFrame", "maxPlays", "fps", "t", "elapsed",
            "frame", "plays", "paused"},
           {}, {}),
      Kind("AnimOverlay",
           "{ ovl = 'Candle', onScreen = Rect:New(120, 380, 152, 444), sources = { Rect:New(0, 0, 32, 64), "
           "Rect:New(32, 0, 64, 64) }, fps = 8, loop = true }",
           {"ovl", "onScreen", "sources", "source", "fps", "loop", "pauseOnLastFrame", "firstFrame", "lastFrame",
            "frame", "frames", "paused", "visible", "modColor", "transform", "endTime"},
           {"Play", "Pause"}, {"OnPause"}),
      Kind("Transformer", "{}", {"timeMultiplier", "transform", "blendedTransform", "sinLerp", "swing", "wall"},
           {"PushTranslation", "PushRotation", "PushScale", "Attach", "Blend", "FinishBlend", "IsBlending",
            "RemoveAllStages"},
           {"swingDone", "wallDone", "swingAffectLerp"}),
      Kind("Override", "{}", {"messagingName"}, {"Done", "Send", "SetMessagingName"},
           {"ReceiveMessage", "OnActivation", "OnDeactivation", "OnLeftDown", "OnLeftUp", "OnRightClick",
            "OnRightDown", "OnRightUp", "OnMouseScroll"}),
      Kind("Movie", "{ movie = 'Gulls', onScreen = Rect:New(40, 40, 200, 160), volume = 0.5 }",
           {"movie", "onScreen", "source", "firstFrame", "lastFrame", "loop", "pauseOnLastFrame", "frame", "frames",
            "visible", "paused", "transform", "modColor", "volume"},
           {}, {"OnPause"}),
      Kind("Xsheet", "{ xsheet = 'Waves' }", {"xsheet", "frame", "lastFrame", "paused"}, {}, {"OnPause"}),
      Kind("Sound", "{ channel = SoundChannel.FX1, sounds = { 'DoorKnock' } }",
           {"channel", "sounds", "volume", "loop", "useCC", "duration", "endTime", "preempted", "channelType"},
           {"StopIfPlaying"}, {}),
      Kind("Physics", "{ bounds = Vector:New(0, 12, 20, 0), gravity = Vector:New(0, -10) }",
           {"bounds", "gravity", "timeStep", "iterationCount", "inactiveSleep", "transform"},
           {"CreateBody", "DestroyBody", "CreateJoint", "DestroyJoint", "FastForward"},
           {"OnStep", "OnContact", "OnContactResolved"}),
      Kind("Text", "{ onScreen = Rect:New(60, 330, 460, 450), text = 'Fuzz text', useAutotext = false, fontNum = 1 }",
           {"onScreen", "text", "fontNum", "fontColor", "bold", "font", "yOffset", "yVelocity", "useAutotext",
            "revealAll", "useBackground", "bg", "frame", "transform"},
           {"RevealNext"}, {}),
      Kind("Particle", "{ ovl = 'Sparks', frequency = 30, life = 1 }",
           {"ovl", "frequency", "life", "fastForward", "perspective", "count", "timestep", "paused", "transform", "st1",
            "st2"},
           {"FastForward", "AddAngle", "AddColor", "AddPosition", "AddPositionPerspective", "AddScale", "AddSources",
            "AddVelocity", "AddScript", "AddPath", "AddDrag", "AddForce", "AddTurbulence", "AddFade",
            "AddPlaneCollision", "AddRevolve"},
           {"Emit", "Init"}),
  };
  return kinds;
}

// These do not go through Kind, so they carry no common scene object names. Statement picks
// entries by position: indexes 0 to 2 must stay the physics body, shape and joint, and index 3 the
// panel.
const std::vector<ScriptKind>& MadeObjectKinds() {
  static const std::vector<ScriptKind> kinds = {
      {"PhysicsBody", "{ position = Vector:New(5, 5), angle = 0 }",
       {"position", "angle", "velocity", "angularVelocity", "linearDampening", "angularDampening", "fixedAngle",
        "fastMoving", "asleep", "inactiveSleep", "massData"},
       {"CreateShape", "DestroyShape", "ApplyForce"}, {}},
      {"PhysicsShape", "{ radius = 0.5, density = 1 }",
       {"position", "body", "vertices", "radius", "filter", "friction", "restitution", "density", "sensor"}, {}, {}},
      {"PhysicsJoint", "{ target = Vector:New(5, 5), maxForce = 200 }", {"target"}, {"SetTarget"}, {}},
      {"Panel", "{ save = false }", {"title", "enabled", "z", "createObject"},
       {"AddBg", "AddStatic", "AddVarStatic", "AddButton", "AddCheckBox", "AddRadioButton", "AddSlider",
        "AddScrollBar", "AddListBox", "AddEditBox"},
       {"onEvent", "createObject"}},
      {"ParticleStage", "", kStageSettings, {}, {"Init", "Emit"}},
      {"Ref", "{ ref = 'CoastMap' }", {"x", "y"},
       {"At", "IsAt", "IsOpaqueAt", "Add", "Remove", "Difference", "SampleArea"}, {}},
  };
  return kinds;
}

// These are Lua globals, used by name and not through a slot. They stay out of the generator's
// pools, so a name such as NO_SUCH_FL is tried on its own global only. Either list of an entry may
// be empty; Statement then falls back to another form.
const std::vector<ScriptKind>& GlobalKinds() {
  static const std::vector<ScriptKind> kinds = {
      {"Scene", "", {"name", "streamName", "time", "elapsedTime", "frame", "isUI", "ReceiveMessage"},
       {"ChangeScene", "BeginStream", "EndStream", "PauseStream", "ResumeStream", "Include", "GetStreams",
        "GetStreamScene", "GetStreamTime", "GetStreamFrame", "GetStreamZ", "GetStreamTransform", "SetStreamTransform"},
       {"ReceiveMessage"}},
      {"Flags", "", {"LAMP_LIT_FL", "lamp_lit_fl", "NO_SUCH_FL"}, {}, {}},
      {"VarTable", "", {"COINS_VT", "NIGHTS_VT", "NO_SUCH_VT"}, {}, {}},
      {"StrTable", "", {"KEEPER_NAME_ST", "NO_SUCH_ST"}, {}, {}},
      {"Inventory", "", {"Key", "Letter", "Coins", "Map", "Oil", "Nothing"}, {}, {}},
      {"Player", "", {"name", "time", "curViewableStream"},
       {"Switch", "AddInventoryItem", "RemoveInventoryItem", "ClearInventory", "HasInventoryItem",
        "GetInventoryIndex", "GetInventorySize", "AddTask", "LoadTaskCompletion", "AddJournalEntry"},
       {"AddTask"}},
      {"Cursor", "", {"activePoint", "activeUIPoint", "currentInv", "inViewport", "look", "ring"}, {"MoveTo"}, {}},
      {"Save", "", {}, {"Game", "Data", "Attic", "CheckSaveExists", "CheckSaveName", "DeleteGame", "RenameGame",
                        "SetAutosaveName", "CanSave", "GetScreenshotNames"}, {}},
      {"Load", "", {}, {"Data", "Attic", "Game"}, {}},
      {"Log", "", {"DebugOutput"}, {"Write", "WriteAll", "Assert", "ShowWarning", "Watch", "AddManager"},
       {"Watch", "AddManager"}},
      {"Message", "", {}, {"Send", "EncodeRect", "DecodeRect"}, {}},
      {"Ref", "", {}, {"New"}, {}},
      {"Viewport", "", {"size", "location", "transform"}, {}, {}},
      {"Z", "", {"min", "middle", "max"}, {"Closer", "Farther"}, {}},
      {"UI", "", {}, {"CreateObject", "DestroyObject"}, {}},
      {"Panel", "", {}, {"Regular", "Scroll"}, {}},
      {"Sound", "", {}, {"Duration", "SetVolume", "GetVolume", "Stop"}, {}},
      {"SoundChannel", "", {"FX1", "allvoice", "THEME", "NPCVOICE", "nothing"}, {}, {}},
      {"Game", "", {"time", "difficulty", "environment", "cheatMode", "fastConvo", "hourFormat", "loadName"},
       {"ShowLink"}, {}},
      {"Partner", "", {"anything"}, {}, {}},
      {"Autotext", "", {"newline", "TASK_LIGHT_LAMP", "NO_SUCH_KEY"}, {"ShowCC", "RemoveCC"}, {}},
      {"Draw", "", {}, {"Rect", "Tri", "Line", "Circle", "OVL"}, {}},
      {"Rect", "", {}, {"New"}, {}},
      {"Point", "", {}, {"New"}, {}},
      {"Color", "", {}, {"New"}, {}},
      {"Vector", "", {}, {"New"}, {}},
      {"Matrix", "", {}, {"Translation", "Scaling", "RotationQuaternion", "Perspective", "Identity"}, {}},
      {"Quaternion", "", {}, {"RotationZ", "New"}, {}},
      {"Path", "", {}, {"New"}, {}},
      {"Key", "", {"HOME", "ESCAPE", "NOPE"}, {}, {}},
      {"AR", "", {}, {"GetActualField"}, {}},
  };
  return kinds;
}

namespace {

// Reads the input a byte at a time; past the end every read is 0.
class Bytes {
 public:
  // Holds a view, not a copy: the caller's bytes must stay alive and unchanged while the script is
  // built.
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  bool Done() const { return at_ >= bytes_.size(); }
  // The cast matters to the remainder in Pick: where char is signed, the byte 0xC8 would otherwise
  // count as -56 instead of 200.
  uint8_t Next() { return Done() ? 0 : static_cast<uint8_t>(bytes_[at_++]); }
  // A count of 0 gives 0 and reads nothing; any other count uses up one byte, even a count of 1.
  // The byte 0xFF with a count of 40 gives 255 % 40 = 15. One byte reaches no further than index
  // 255, so later entries of a longer list would never be drawn.
  size_t Pick(size_t count) { return count == 0 ? 0 : Next() % count; }
  template <class List>
  const auto& From(const List& list) {
    // The list must have an entry: for an empty one Pick answers 0, and that index is already out
    // of range. Table tests a kind's hooks and fields for this reason.
    return list[Pick(std::size(list))];
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

constexpr int kSlots = 6;             // O[1] .. O[6]; bodies, shapes, joints, panels, coroutines alike
// Ends the main loop even when bytes remain; what is left over goes unread.
constexpr int kMaxTopStatements = 48;
constexpr int kMaxHookStatements = 4;
// From this depth on Function gives an empty function. A hook set at the top is made at depth 0,
// its statements have depth 1, the statements of a hook set there have depth 2, and a hook set by
// those is empty.
constexpr int kMaxDepth = 2;

// Builds the script by recursion: Statement draws a form and fills it from Value, Table and
// Function, and Function leads back to Statement through Body and Wrapped. The depth argument
// counts that nesting, and inHook says that self may be named. Past the end of the input each pick
// is 0, which makes a statement a plain Summary object and a value an object reference, so open
// nesting closes by itself.
class Generator {
 public:
  explicit Generator(std::string_view bytes) : in_(bytes) {
    // Pools the names of both catalogues, so that a field of one kind is also tried on objects of
    // another. The sets drop doubles: frame, which several kinds list, gets one entry like the
    // rest.
    for (const auto& list : {&SceneObjectKinds(), &MadeObjectKinds()})
      for (const ScriptKind& kind : *list) {
        fields_.insert(kind.fields.begin(), kind.fields.end());
        methods_.insert(kind.methods.begin(), kind.methods.end());
        hooks_.insert(kind.hooks.begin(), kind.hooks.end());
      }
  }

  GeneratedScript Make() {
    GeneratedScript script;
    // The first byte sets the frame count, from 1 to 40: 0x00 gives 1, and 0x2A gives 1 + 42 % 40
    // = 3.
    script.frames = 1 + in_.Pick(40);
    // FramesOf expects this exact prefix at the very start, so nothing may go before it, and
    // kPrefix must change along with it. To Lua the line is a comment.
    std::string text = "-- frames " + std::to_string(script.frames) + "\n";
    text += "summary = AR:Summary" + SummaryTable() + "\n";
    // The tables must exist before the first statement, since storing into a slot of a missing
    // table would be an error.
    text += "O, B, S, J, P, C = {}, {}, {}, {}, {}, {}\n";
    // The result of pcall is dropped, so an error ends one statement and the next still runs.
    // Fuzz:Check stands outside that pcall and so also runs after a failed statement. As try is
    // local, it must be defined above the functions that call it.
    text += "local function try(f, ...) pcall(f, ...) Fuzz:Check() end\n";
    // An empty input skips the loop and leaves a script of one frame with just the lines above.
    for (int i = 0; i < kMaxTopStatements && !in_.Done(); ++i) text += Wrapped(0, false) + "\n";
    script.lua = std::move(text);
    return script;
  }

 private:
  // Gives 1 to 6. Nothing records which slots are filled, so a statement may index an empty one;
  // in a wrapped statement the error that follows ends in pcall.
  std::string Slot() { return std::to_string(1 + in_.Pick(kSlots)); }
  std::string Object(bool inHook) {
    // Outside a hook the test reads no byte. In a function whose parameters lack self, the word
    // means an enclosing function's self or a global.
    if (inHook && in_.Pick(3) == 0) return "self";
    return "O[" + Slot() + "]";
  }
  template <class Set>
  std::string FromSet(const Set& set) {
    // A set has no index, so the iterator walks to the picked entry in sorted order. A name added
    // to any pooled kind therefore shifts what existing bytes select. The set must not be empty,
    // or the end iterator would be read.
    auto it = set.begin();
    std::advance(it, in_.Pick(set.size()));
    return *it;
  }

  std::string SummaryTable() {
    switch (in_.Pick(4)) {
      case 0: return "{ env = 'lighthouse' }";
      case 1: return "{ env = 'lighthouse', bg = 'Gallery', wrap = true, enableUturn = true, enableRotate = true }";
      // At kMaxDepth Value gives nil or {} in place of a generated function or a filled table,
      // which keeps generated statements out of the summary.
      case 2: return "{ env = " + Value(kMaxDepth, false) + ", bg = " + Value(kMaxDepth, false) + " }";
      default: return "{ env = 'lighthouse', bg = 'Shore' }";
    }
  }

  // One statement run protected, or (in a hook, now and then) bare: an error
  // then ends the game, which is a fine end for a script.
  std::string Wrapped(int depth, bool inHook) {
    // The statement is drawn first, so the choice to leave it bare reads the byte after the
    // statement's own. Past the end that pick is 0, so hook statements begun after the input has
    // run out are bare.
    std::string statement = Statement(depth, inHook);
    if (inHook && in_.Pick(16) == 0) return statement;
    return "try(function() " + statement + " end)";
  }

  std::string Body(int depth) {
    std::string body;
    // One to four statements, never none. A space is enough to part them, because no statement
    // form begins with an opening parenthesis, which Lua could take for a call on the expression
    // before it.
    const size_t count = 1 + in_.Pick(kMaxHookStatements);
    for (size_t i = 0; i < count; ++i) body += " " + Wrapped(depth + 1, true);
    return body;
  }

  std::string Function(int depth, const char* parameters = "self, a, b, c") {
    // At the limit no byte is read and the parameters are dropped, as the body is empty.
    if (depth >= kMaxDepth) return "function() end";
    return std::string("function(") + parameters + ")" + Body(depth) + " return " + ReturnValue() + " end";
  }
  // A particle stage's answer for one particle, whose rectangle is drawn
  // from the input.
  std::string Answer() {
    // Only the rectangle varies. A pick of 3 gives Rect:New(-2000000000, 0, 2000000000, 10), whose
    // width of 4000000000 does not fit in a signed 32-bit integer.
    return "function(slot) return Vector:New(0, 0, 0), Vector:New(0, -30, 0), 0, 1, Color:New(255, 255, 255, 255), " +
           in_.From(kRects) + " end";
  }
  // Mostly the placement given, sometimes another rectangle.
  std::string OnScreen(const char* usual) { return in_.Pick(4) ? usual : in_.From(kRects); }
  std::string ReturnValue() {
    // Under the default parameter list, a and self hand back an argument; under another list they
    // refer to an outer variable or a global.
    static const Names returns = {"nil", "true", "false", "1", "'x'", "{}", "a", "self"};
    return in_.From(returns);
  }

  std::string Value(int depth, bool inHook) {
    // Eight of the twelve picks give a literal. Functions and nested tables test the depth before
    // they draw anything and add one to it, so from depth 0 the deepest table is of the form { z =
    // { z = {} } }.
    switch (in_.Pick(12)) {
      case 0: return Object(inHook);
      case 1: return depth < kMaxDepth ? Function(depth + 1) : "nil";
      case 2: return depth < kMaxDepth ? "{ " + Field() + " = " + Value(depth + 1, inHook) + " }" : "{}";
      case 3: return in_.Pick(2) ? "B[" + Slot() + "]" : "S[" + Slot() + "]";
      default: return in_.From(kLiterals);
    }
  }
  std::string Field() {
    // Hook names are mixed in, so an assignment can also put a plain value where a function
    // belongs.
    return in_.Pick(4) == 0 ? FromSet(hooks_) : FromSet(fields_);
  }
  std::string Arguments(int depth, bool inHook) {
    std::string args;
    // Zero to three arguments, whatever the method takes.
    const size_t count = in_.Pick(4);
    for (size_t i = 0; i < count; ++i) args += (i ? ", " : "") + Value(depth, inHook);
    return args;
  }

  // A creation table: the kind's valid one with some keys set to other
  // values, and hooks among them.
  std::string Table(const ScriptKind& kind, int depth, bool inHook) {
    const std::string table = kind.validTable.empty() ? "{}" : kind.validTable;
    std::string extra;
    const size_t count = in_.Pick(4);
    for (size_t i = 0; i < count; ++i) {
      // A kind without hooks reads no byte here and goes straight to its fields.
      if (!kind.hooks.empty() && in_.Pick(2) == 0) {
        extra += ", " + in_.From(kind.hooks) + " = " + Function(depth);
      } else if (!kind.fields.empty()) {
        extra += ", " + in_.From(kind.fields) + " = " + Value(depth + 1, inHook);
      }
    }
    if (extra.empty()) return table;
    // Keys given later in a table constructor win: the extras go last.
    if (table == "{}") return "{ " + extra.substr(2) + " }";
    // Cuts the closing space and brace, adds the keys and closes the table again: with fps = 30
    // drawn for a Timer, { duration = 0.1 } becomes { duration = 0.1, fps = 30 }. The extras bring
    // their own leading comma, which the case of the empty table has to strip.
    return table.substr(0, table.size() - 2) + extra + " }";
  }

  std::string Statement(int depth, bool inHook) {
    const auto& kinds = SceneObjectKinds();
    // A new form needs a larger count here as well as its case, or the default, which now takes
    // pick 19, would lose its place. Changing the count also changes what existing inputs produce.
    switch (in_.Pick(20)) {
      case 0:
      case 1: {  // a scene object of any kind
        const ScriptKind& kind = kinds[in_.Pick(kinds.size())];
        return "O[" + Slot() + "] = AR:" + kind.name + Table(kind, depth, inHook);
      }
      case 2: return Object(inHook) + "." + Field() + " = " + Value(depth, inHook);
      // If the field holds a table, walking it with pairs reads its entries too.
      case 3: return "local v = " + Object(inHook) + "." + Field() + " if type(v) == 'table' then for k in pairs(v) do end end";
      // The method comes from the pool of all kinds, so an object is also asked for methods that
      // its own kind does not list.
      case 4: return Object(inHook) + ":" + FromSet(methods_) + "(" + Arguments(depth, inHook) + ")";
      case 5: {  // a global
        const auto& globals = GlobalKinds();
        const ScriptKind& global = globals[in_.Pick(globals.size())];
        const size_t how = in_.Pick(3);
        // A pick of 0 on a global without methods drops through and ends as a read, such as local
        // v = Flags.LAMP_LIT_FL. With fields present, 1 writes and 2 reads. A global without
        // fields, such as Rect, is asked for a name that it does not list.
        if (how == 0 && !global.methods.empty())
          return global.name + ":" + in_.From(global.methods) + "(" + Arguments(depth, inHook) + ")";
        if (global.fields.empty()) return "local v = " + global.name + ".nothing";
        if (how == 1) return global.name + "." + in_.From(global.fields) + " = " + Value(depth, inHook);
        return "local v = " + global.name + "." + in_.From(global.fields);
      }
      case 6: {  // a hook
        const std::string target = Object(inHook);
        return target + "." + FromSet(hooks_) + " = " + Function(depth);
      }
      case 7: {  // deletion: dropped and collected, cleaned, or done
        // Setting the slot to nil leaves the object to the collector, which is called at once.
        // Clean and Done leave the slot filled, so later statements can go on using the object.
        switch (in_.Pick(3)) {
          case 0: return "O[" + Slot() + "] = nil Fuzz:Collect()";
          case 1: return Object(inHook) + ":Clean()";
          default: return Object(inHook) + ":Done()";
        }
      }
      case 8: {  // coroutines, resumed, dropped and collected
        // Drawn once and kept, because the create form names the slot twice and a second draw
        // could give another one.
        const std::string slot = Slot();
        switch (in_.Pick(3)) {
          case 0:
            // The yield parks the coroutine after the first body; the second runs only if a later
            // statement resumes the same slot. The object becomes self at the first resume.
            // coroutine.resume returns an error instead of raising it, so even a bare statement
            // that fails in here ends only the coroutine.
            return "C[" + slot + "] = coroutine.create(function(self)" + Body(depth) + " coroutine.yield()" +
                   Body(depth) + " end) coroutine.resume(C[" + slot + "], " + Object(inHook) + ")";
          case 1: return "coroutine.resume(C[" + slot + "])";
          default: return "C[" + slot + "] = nil Fuzz:Collect()";
        }
      }
      case 9:
        // Action and receiver are drawn apart, so setText may go to a name that nobody answers to.
        return "Message:Send('" + in_.From(kActions) + "', '" + in_.From(kVictims) + "', " + Value(depth, inHook) +
               ", " + Value(depth, inHook) + (in_.Pick(2) ? ", false" : "") + ")";
      case 10: return Object(inHook) + ":FastForward(" + Value(depth, inHook) + ")";
      case 11: {  // physics bodies, shapes, joints
        // Only the CreateBody form uses this pick, so a body may be asked for with the table of a
        // shape or a joint. The other forms still spend the byte.
        const ScriptKind& made = MadeObjectKinds()[in_.Pick(3)];
        switch (in_.Pick(5)) {
          case 0: return "B[" + Slot() + "] = " + Object(inHook) + ":CreateBody" + Table(made, depth, inHook);
          case 1: {
            // The last entry names a box but gives it neither width nor height.
            static const Names shapes = {"{ radius = 0.5, density = 1 }",
                                         "{ box = { width = 1, height = 2 }, density = 1, friction = 0.2 }",
                                         "{ vertices = { Vector:New(0, 0), Vector:New(1, 0), Vector:New(0, 1) } }",
                                         "{ radius = 0.5, sensor = true }", "{ radius = 0.5, box = {} }"};
            return "S[" + Slot() + "] = B[" + Slot() + "]:CreateShape" + in_.From(shapes);
          }
          case 2:
            return "J[" + Slot() + "] = " + Object(inHook) + ":CreateJoint{ target = " + Value(depth, inHook) +
                   ", bodies = { nil, B[" + Slot() + "] }, maxForce = 200 }";
          // Owner and body are drawn apart, so the body may belong to another object, be destroyed
          // already or be nil.
          case 3: return Object(inHook) + ":DestroyBody(B[" + Slot() + "])";
          default: return "B[" + Slot() + "]:DestroyShape(S[" + Slot() + "], " + Value(depth, inHook) + ")";
        }
      }
      case 12: {  // particle stages
        const Stage& stage = in_.From(kStages);
        const std::string name = in_.From(kStageNames);
        // An empty table gets generated Init and Emit functions. Of the others, one draw in three
        // puts init = true first, by cutting the opening brace: { factor = 0.95 } then starts with
        // { init = true, and keeps its factor.
        std::string table = stage.table;
        if (table.empty())
          table = "{ Init = " + Function(depth, "slot") + ", Emit = " + (in_.Pick(2) ? Function(depth, "slot") : Answer()) +
                  " }";
        else if (in_.Pick(3) == 0)
          table = "{ init = true, " + table.substr(1);
        // Drawn after the table is finished, so it can replace any stage's table with an unrelated
        // value; the bytes spent on the table stay spent.
        if (in_.Pick(4) == 0) table = Value(depth, inHook);
        return Object(inHook) + ":Add" + stage.name + "('" + name + "', " + table + ")";
      }
      case 13: {  // a stage's settings through its handle
        // Needs a stage of that name on the object: where the name gives nil, assigning into it is
        // an error.
        return Object(inHook) + "." + in_.From(kStageNames) + "." + in_.From(kStageSettings) + " = " +
               Value(depth, inHook);
      }
      case 14: {  // panels and their controls
        const std::string slot = Slot();
        switch (in_.Pick(3)) {
          case 0:
            return "P[" + slot + "] = Panel:" + (in_.Pick(2) ? "Regular" : "Scroll") + "{ save = false, " +
                   "initialState = " + Value(depth, inHook) + ", createObject = " + Function(depth, "name, kind, text") +
                   " }";
          case 1:
            // With only two names to draw from, panels in different slots can end up with the same
            // one.
            return "P[" + slot + "]:AddBg{ name = 'FuzzPanel" + std::to_string(1 + in_.Pick(2)) +
                   "', onScreen = " + OnScreen("Rect:New(0, 0, 200, 100)") +
                   ", onEvent = " + Function(depth, "event, value, text") + " }";
          default: {
            const Control& control = in_.From(kControls);
            // The comma after the keys is written only if there are keys. AddScrollBar has none,
            // and a doubled comma would be a syntax error, which stops the whole script from
            // loading and not just this statement.
            return "P[" + slot + "]:" + control.adder + "{ name = 'FuzzCtl" + std::to_string(1 + in_.Pick(2)) +
                   "', onScreen = " + OnScreen("Rect:New(0, 0, 80, 20)") + ", " + control.keys +
                   (*control.keys ? ", " : "") +
                   "onEvent = " + Function(depth, "event, value, text") + " }";
          }
        }
      }
      case 15: return "P[" + Slot() + "]." + in_.From(MadeObjectKinds()[3].fields) + " = " + Value(depth, inHook);
      case 16:
        // There is one Scene, so each of these replaces the handler set before it.
        return "Scene.ReceiveMessage = " + Function(depth, "m");
      case 17: {  // a transformer's stages and blends
        // The same words are fields of the Transformer kind, so a stage made here can be met again
        // by a field drawn from the pool.
        static const Names stages = {"swing", "wall"};
        const std::string target = Object(inHook);
        switch (in_.Pick(4)) {
          case 0: return target + ":PushRotation('" + in_.From(stages) + "', " + Value(depth, inHook) + ")";
          case 1: return target + ":Blend('" + in_.From(stages) + "', " + Value(depth, inHook) + ", " + Value(depth, inHook) + ")";
          case 2: return target + ":Attach(" + Object(inHook) + ")";
          default: return target + ":FinishBlend()";
        }
      }
      case 18: return "Fuzz:Collect()";
      default: {  // a UI object made or destroyed through the UI manager
        // The names match those of the panel statements, so this may hit a control that a panel
        // made or one that never existed.
        if (in_.Pick(2)) return "UI:DestroyObject('FuzzCtl" + std::to_string(1 + in_.Pick(2)) + "')";
        return "UI:CreateObject('FuzzPanel1', 'FuzzCtl" + std::to_string(1 + in_.Pick(2)) + "', " +
               Value(depth, inHook) + ", " + Value(depth, inHook) + ")";
      }
    }
  }

  Bytes in_;
  std::set<std::string> fields_, methods_, hooks_;
};

}  // namespace

// The generator lives for this call only and the script owns its text, so the bytes may go
// afterwards. Nothing but the bytes feeds the choices.
GeneratedScript ScriptFromBytes(std::string_view bytes) { return Generator(bytes).Make(); }

// Reads the count from a script's first line: 12 gives 12 and 900 is cut to 600, while 0, a
// negative count, a word or a missing line gives the fallback. The fallback is handed back as it
// is, without the cap.
int FramesOf(const std::string& lua, int fallback) {
  static const std::string kPrefix = "-- frames ";
  if (lua.compare(0, kPrefix.size(), kPrefix) != 0) return fallback;
  // atoi stops at the first character that is no digit, here the newline, and gives 0 when no
  // number follows the prefix.
  const int frames = std::atoi(lua.c_str() + kPrefix.size());
  return frames > 0 ? std::min(frames, 600) : fallback;
}

}  // namespace fuzz
