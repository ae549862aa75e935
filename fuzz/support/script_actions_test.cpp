// The script fuzzer's dictionary against the guide for game makers: every
// scene object, global, particle stage and panel control that
// docs/making-a-game.md describes is named by the dictionary, so a new one
// cannot be left out of the fuzzing.
#include "script_actions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

// Guide reads the whole markdown text, Section cuts one heading's part out of it, and Matches
// gathers a pattern's first capture group into a set, so a name repeated in the guide counts once.
// The first two tests look those names up in the dictionary's kinds. Their asserts on the set
// sizes come before the lookups, because a pattern that stopped matching would leave a loop with
// nothing to check and the test would pass. The last test leaves the guide alone and checks the
// generator.
std::string Guide() {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/docs/making-a-game.md");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of one section of the guide, from its start heading to the next
// heading of that level.
std::string Section(const std::string& guide, const std::string& heading) {
  // The newlines on both sides make the heading match only as a whole line, so "### Panel" does
  // not stop at a longer heading that begins the same way.
  const size_t start = guide.find("\n" + heading + "\n");
  if (start == std::string::npos) return {};
  // The level is the hashes with their space: "## Scene scripts" gives "## ", which a "### " line
  // does not match, so subsections stay inside the section.
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  // Starting one past the match skips the newline before the section's own heading, which would
  // otherwise be found as its end.
  const size_t end = guide.find("\n" + level, start + 1);
  return guide.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> names;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

std::set<std::string> DictionaryNames() {
  std::set<std::string> names;
  for (const auto* list : {&fuzz::SceneObjectKinds(), &fuzz::MadeObjectKinds(), &fuzz::GlobalKinds()})
    for (const fuzz::ScriptKind& kind : *list) names.insert(kind.name);
  return names;
}

const fuzz::ScriptKind& Named(const std::vector<fuzz::ScriptKind>& kinds, const std::string& name) {
  for (const fuzz::ScriptKind& kind : kinds)
    if (kind.name == name) return kind;
  // Throwing fails the test at once, where there is no kind to return a reference to.
  throw std::runtime_error("no kind " + name);
}

bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(ScriptDictionary, NamesEverySceneObjectAndGlobalOfTheGuide) {
  const std::string guide = Guide();
  ASSERT_FALSE(guide.empty());
  const std::string scenes = Section(guide, "## Scene scripts");
  // One-word headings (or "Physics (`AR:Physics`)") are the objects; the
  // Globals table's first column names the globals.
  std::set<std::string> described = Matches(scenes, R"(\n### ([A-Za-z]+)(?: \(`[^`]*`\))?\n)");
  // This heading fits the one-word pattern too, but it titles the table and is no object.
  described.erase("Globals");
  // The lookahead wants exactly one more cell before the row ends, which picks the first of two
  // columns. It consumes nothing, so several names in one cell are each found.
  const std::set<std::string> globals = Matches(Section(guide, "### Globals"), R"(`([A-Za-z]+)`(?=[^|]*\|[^|]*\|\n))");
  ASSERT_GE(described.size(), 15u);
  ASSERT_GE(globals.size(), 25u);
  described.insert(globals.begin(), globals.end());
  const std::set<std::string> known = DictionaryNames();
  for (const std::string& name : described) EXPECT_TRUE(known.count(name)) << name << " is not in the dictionary";
}

TEST(ScriptDictionary, NamesEveryParticleStageAndPanelControlOfTheGuide) {
  const std::string guide = Guide();
  const std::set<std::string> adders = Matches(Section(guide, "### Particle"), R"(\n\| `(Add[A-Za-z]+)` \|)");
  ASSERT_GE(adders.size(), 15u);
  const fuzz::ScriptKind& particle = Named(fuzz::SceneObjectKinds(), "Particle");
  for (const std::string& adder : adders) EXPECT_TRUE(Has(particle.methods, adder)) << adder;

  // The pattern lists eight names, so a set of eight means each was found; "Slider" is then looked
  // up as the method "AddSlider".
  std::set<std::string> controls = Matches(guide, R"(\n\| (Static|VarStatic|Button|CheckBox|RadioButton|ListBox|EditBox|Slider) \|)");
  const std::set<std::string> panelAdders = Matches(Section(guide, "### Panel"), R"(`(Add[A-Za-z]+)`)");
  ASSERT_EQ(controls.size(), 8u);
  const fuzz::ScriptKind& panel = Named(fuzz::MadeObjectKinds(), "Panel");
  for (const std::string& control : controls) EXPECT_TRUE(Has(panel.methods, "Add" + control)) << control;
  for (const std::string& adder : panelAdders) EXPECT_TRUE(Has(panel.methods, adder)) << adder;
}

TEST(ScriptDictionary, TheSameBytesMakeTheSameScriptAndEveryScriptStartsWithItsSummary) {
  const std::string bytes = "\x07\x13\xfe\x00\x42\x99\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0";
  const fuzz::GeneratedScript first = fuzz::ScriptFromBytes(bytes);
  EXPECT_EQ(first.lua, fuzz::ScriptFromBytes(bytes).lua);
  // The fallback of -1 would show up here if the first line carried no readable frame count.
  EXPECT_EQ(fuzz::FramesOf(first.lua, -1), first.frames);
  for (const std::string& input : {std::string(), bytes, std::string(4096, '\xff')}) {
    const std::string lua = fuzz::ScriptFromBytes(input).lua;
    EXPECT_NE(lua.find("\nsummary = AR:Summary"), std::string::npos) << lua;
    EXPECT_LT(lua.size(), 200000u) << "the script grows with the input, not beyond";
  }
}

}  // namespace
