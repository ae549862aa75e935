// fuzz_make_seeds <demo folder> <seeds folder>: the seed corpus of every fuzz
// target, made from the sample game's own files (its archive tree and
// settings and scripts) and from a save, an attic and script data written by the engine
// itself with the names of the sample game.
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/cif.h"
#include "base/output_buffer.h"
#include "cif_writer.h"
#include "fuzz_support.h"
#include "game_state.h"
#include "platform/text/ttf/ttf_font_system.h"
#include "players_state.h"
#include "save/save_script.h"
#include "scene/objects/xsheet_file.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"

namespace fs = std::filesystem;

namespace {

fs::path g_out;
int g_written = 0;

void Seed(const std::string& target, const std::string& name, std::string_view bytes) {
  fs::create_directories(g_out / target);
  std::ofstream(g_out / target / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++g_written;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Chunk(CLoadSave& manager, const std::string& key) {
  const OutputBuffer* chunk = manager.GameStore().GetChunk(key);
  return chunk ? std::string(reinterpret_cast<const char*>(chunk->Data()), chunk->Length()) : std::string();
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_make_seeds: %s\n", why.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: fuzz_make_seeds <demo folder> <seeds folder>");
  const fs::path demo = argv[1];
  g_out = argv[2];
  fuzz::Setup();

  // The archive: the tree whole, each picture (bare, with its alpha flag, in
  // a loose file) and each script in a loose file.
  const fs::path treePath = demo / "Ciftree" / "CIFTREE.DAT";
  const std::string tree = ReadAll(treePath);
  if (tree.empty()) Fail("no archive tree at " + treePath.string());
  Seed("cif_tree", "demo-CIFTREE.DAT", tree);
  Cif archive;
  if (!archive.LoadTree(treePath.string(), true)) Fail("cannot read " + treePath.string());
  std::optional<cifpack::PackedFile> smallestPicture;
  std::vector<cifpack::PackedFile> small;
  for (const std::string& name : archive.FileNames("CIFTREE")) {
    cifpack::PackedFile file{name, {}, {}};
    std::optional<std::string> bytes = archive.ExtractFile("CIFTREE", name, &file.header);
    if (!bytes) Fail("cannot extract " + name);
    file.data = std::move(*bytes);
    std::string error;
    if (std::optional<std::string> loose = cifpack::LooseFileBytes(file, error)) Seed("cif_loose", name + ".CIF", *loose);
    std::string reason;
    const bool sheet = ParseXsheet(file.data, reason).has_value();
    if (sheet) Seed("xsheet", name, file.data);
    // Every other entry that is no picture is a script.
    else if (file.header.kind != Cif::kPictureKind) Seed("lua_chunk", name, file.data);
    if (file.header.kind == Cif::kPictureKind) {
      Seed("picture", name, file.data);
      Seed("ref_bitmap", name, std::string(1, static_cast<char>(file.header.flag)) + file.data);
      if (!smallestPicture || file.data.size() < smallestPicture->data.size()) smallestPicture = file;
    } else if (file.data.size() < 2048) {
      small.push_back(file);
    }
  }
  if (!smallestPicture) Fail("the archive holds no picture");
  small.push_back(*smallestPicture);
  std::string error;
  if (std::optional<std::string> smallTree = cifpack::TreeBytes(small, error)) Seed("cif_tree", "small.DAT", *smallTree);

  // The sounds, as the game ships them.
  for (const auto& entry : fs::directory_iterator(demo / "Sound"))
    if (entry.path().extension() == ".bws") Seed("bws", entry.path().filename().string(), ReadAll(entry.path()));

  // The settings file.
  const std::string ini = ReadAll(demo / "game.INI");
  if (ini.empty()) Fail("no settings file in " + demo.string());
  Seed("ini", "demo-game.INI", ini);

  // A save of a game in progress, its attic and its chunks one by one.
  {
    fuzz::GameState game((fuzz::Scratch() / "seed_saves").string());
    game.vars.SetValue(3, "COINS_VT");
    game.vars.SetValue(2, "NIGHTS_VT");
    game.strs.SetValue("Riru", "KEEPER_ST");
    game.flags.SetFlag("LAMP_LIT_FL", true);
    StreamOptions child;
    child.captureInput = true;
    game.stack->BeginStream("MainStream", "", "s1", 0, {});
    game.stack->BeginStream("Lamp", "MainStream", "s0", 4, child);
    CLoadSave& manager = game.Manager();
    auto picture = std::make_unique<OutputBuffer>("picture");
    *picture << Cif::kPictureKind << smallestPicture->header.width << smallestPicture->header.height << uint32_t(1)
             << static_cast<uint32_t>(smallestPicture->data.size());
    picture->AppendBytes(smallestPicture->data.data(), static_cast<uint32_t>(smallestPicture->data.size()));
    manager.GameStore().SetChunk(std::move(picture), "Lamp_SSPIC");
    if (!manager.SaveGame("Lamp Room", false)) Fail("cannot save: " + manager.LastError());
    Seed("save_file", "lamp-room.sav", ReadAll(fuzz::Scratch() / "seed_saves" / "Lamp Room.sav"));
    OutputBuffer list("attic");
    manager.GameStore().AppendChunkList(list);
    Seed("attic", "lamp-room.att", std::string_view(reinterpret_cast<const char*>(list.Data()), list.Length()));
    const char* const keys[] = {CVarTable::kChunkName, CStrTable::kChunkName, EngineFlags::kChunkName,
                                Stack::kChunkName, "Lamp_SSPIC"};
    for (size_t kind = 0; kind < std::size(keys); ++kind)
      Seed("chunks", keys[kind], std::string(1, static_cast<char>(kind)) + Chunk(manager, keys[kind]));
  }

  // The players' chunks: a keeper with a task, a journal entry, an item in
  // hand and one in the backpack.
  {
    fuzz::GameState game((fuzz::Scratch() / "seed_players").string());
    fuzz::PlayersState state(game);
    Player& keeper = state.players->GetPlayer("Keeper");
    keeper.AddJournalEntry("ENTRY_ARRIVED", "PAGE_DIARY");
    keeper.GetInventory().AddItemToInventory("Map", false);
    keeper.GetInventory().AddItemToInventory("Coins", false);
    state.players->OnSave("seed");
    CLoadSave& manager = game.Manager();
    Seed("player_chunks", "PlayerChar", std::string(1, '\0') + std::string(1, '\6') + std::string(3, '\0') + "Keeper");
    Seed("player_chunks", "Keeper_PlayerData", std::string(1, '\1') + Chunk(manager, "Keeper_PlayerData"));
  }

  // Script data as scenes keep it.
  {
    CLoadSave manager{LoadSaveHost{}};
    Lua::Save save(manager, nullptr);
    Lua::RectHelper rects;
    Lua::PointHelper points;
    lua_State* L = Lua::State::CreateAndInit(false, "Seeds_SC");
    const char* const values[][2] = {
        {"nested", "{ room = 3, name = 'Lamp Room', lit = true, nights = { 1, 2, 3.5 }, none = false }"},
        {"rect", "{ area = Rect:New(10, 20, 110, 220), [2] = 'two' }"},
        {"string", "'the keeper\\0of the lamp'"},
        {"number", "-0.25"},
    };
    for (const auto& [name, value] : values) {
      if (luaL_dostring(L, (std::string("Save:Data('SEED', ") + value + ")").c_str()) != 0)
        Fail(std::string("script data ") + name + ": " + lua_tostring(L, -1));
      Seed("script_data", name, Chunk(manager, "SEED"));
    }
    lua_close(L);
  }
  // Movies with and without a sound track, and the small ones' pictures.
  for (const char* movie : {"GULLS", "WAVE_A", "WAVE_B"}) {
    const std::string bytes = ReadAll(demo / "Video" / (std::string(movie) + ".BIK"));
    if (bytes.empty()) Fail(std::string("no movie ") + movie);
    if (std::string_view(movie) != "WAVE_B") Seed("movie_sound", movie, bytes);
    Seed("movie_video", movie, bytes);
  }
  // The faces of the families the sample game's font script names (its
  // "winName" fields), as the font system finds them.
  {
    const std::optional<std::string> script = archive.ExtractFile("CIFTREE", "FONT_SC");
    if (!script) Fail("no font script in the archive");
    platform::text::ttf::TtfFontSystem fonts;
    constexpr std::string_view kField = "winName = \"";
    for (size_t at = script->find(kField); at != std::string::npos; at = script->find(kField, at + 1)) {
      const size_t start = at + kField.size();
      const std::string family = script->substr(start, script->find('"', start) - start);
      const std::vector<std::string> files = fonts.FaceFiles(family, 400);
      if (files.empty()) Fail("no face for the font family " + family);
      Seed("font", family, ReadAll(files.front()));
    }
  }
  // Text as other programs put it on the desktop's clipboard (UTF-8).
  Seed("clipboard", "accents", "Caf\xC3\xA9 \xE2\x82\xAC" "5 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\xA0ibenik");
  Seed("clipboard", "lines-and-tabs", "two\r\nlines\tand \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80");

  std::printf("%d seeds in %s\n", g_written, g_out.string().c_str());
  return 0;
}
