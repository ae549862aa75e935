/*
 * Turns a semicolon-separated script into a list of timed actions and posts the ones due as
 * synthetic mouse and key events. Parse cuts the text into entries, splits each into words and
 * appends one action per entry; one bad entry refuses the whole script. AfterFrame keeps no
 * position in the list: it scans all of it on each call, so entries need not be in frame order,
 * and a second call for the same frame posts its actions again.
 */
#include "shell/injected_input.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/errors.h"
#include "platform/window/synthetic_input.h"

namespace {

using Kind = InjectedInput::Kind;
using platform::SyntheticMouse;

// "key" is absent because its entry has another shape, and Parse reads it before searching this
// table.
constexpr std::pair<std::string_view, Kind> kWords[] = {
    {"move", Kind::Move}, {"click", Kind::Click}, {"rclick", Kind::RightClick}, {"down", Kind::Down},
    {"up", Kind::Up},     {"rdown", Kind::RightDown}, {"rup", Kind::RightUp},
};

// The words of `text` split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < text.size()) {
    const size_t begin = text.find_first_not_of(" \t", at);
    if (begin == std::string_view::npos) break;
    // The last word has no blank after it: the search then gives npos, which min brings down to
    // the end of the text.
    const size_t end = std::min(text.find_first_of(" \t", begin), text.size());
    words.push_back(text.substr(begin, end - begin));
    at = end;
  }
  return words;
}

template <class Int>
bool ReadInteger(std::string_view word, Int& out) {
  // from_chars stops at the first character it cannot use and still reports success, so the word
  // must also be used up: "1x" reads 1 but ends before the x and is refused. A number too large
  // for Int sets the error.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
  return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

std::optional<InjectedInput> InjectedInput::Parse(std::string_view text, std::string& error) {
  InjectedInput input;
  size_t at = 0;
  // After the last entry `at` is size + 1, which ends the loop. `at` equal to size is still a
  // valid start for substr and gives an empty entry, as for empty text or after a closing
  // semicolon.
  while (at <= text.size()) {
    const size_t end = std::min(text.find(';', at), text.size());
    const std::string_view entry = text.substr(at, end - at);
    at = end + 1;
    const std::vector<std::string_view> words = Words(entry);
    if (words.empty()) continue;
    Action action{};
    const bool frameRead = words.size() > 1 && ReadInteger(words[0], action.afterFrame) && action.afterFrame > 0;
    // frameRead implies two words, so words[1] exists. The name runs from the start of the third
    // word to the end of the last; this works because the words are views into the same text.
    if (frameRead && words[1] == "key") {
      // The words after "key" are the name, which may hold spaces ("Left Shift").
      const std::string_view name =
          words.size() < 3 ? std::string_view{}
                           : std::string_view(words[2].data(),
                                              static_cast<size_t>(words.back().data() + words.back().size() - words[2].data()));
      action.kind = Kind::Key;
      // Code 0 means no key, for a missing name as for an unknown one.
      action.key = name.empty() ? 0 : platform::SyntheticKeyFromName(std::string(name));
      if (action.key == 0) {
        error = Format("'%.*s' names no key (key names are SDL's: Home, B, Escape)", static_cast<int>(entry.size()),
                       entry.data());
        return std::nullopt;
      }
      input.actions_.push_back(action);
      continue;
    }
    const auto* word = std::find_if(std::begin(kWords), std::end(kWords),
                                    [&](const auto& known) { return words.size() > 1 && known.first == words[1]; });
    // The word count is tested first, so words[2] and words[3] exist when they are read. A key
    // entry with a bad frame, such as "0 key Home", also ends here.
    if (words.size() != 4 || !frameRead || word == std::end(kWords) || !ReadInteger(words[2], action.at.x) ||
        !ReadInteger(words[3], action.at.y)) {
      error = Format("'%.*s' is not <frame from 1> <move|click|rclick|down|up|rdown|rup> <x> <y> or <frame from 1> key <name>",
                     static_cast<int>(entry.size()), entry.data());
      return std::nullopt;
    }
    action.kind = word->second;
    input.actions_.push_back(action);
  }
  return input;
}

void InjectedInput::AfterFrame(uint32_t frame, const ToWindow& toWindow) const {
  for (const Action& action : actions_) {
    if (action.afterFrame != frame) continue;
    if (action.kind == Kind::Key) {
      platform::PostSyntheticKeyPress(action.key);
      continue;
    }
    // The point is mapped when the action is posted, not when it is parsed, so it follows the
    // mapping the caller passes for this frame.
    const platform::IntPoint at = toWindow(action.at);
    auto post = [&](SyntheticMouse what) { platform::PostSyntheticMouse(what, at.x, at.y); };
    // This is all that Kind::Move needs, so its case below posts nothing more.
    post(SyntheticMouse::Move);
    switch (action.kind) {
      case Kind::Move: break;
      case Kind::Click: post(SyntheticMouse::LeftDown); post(SyntheticMouse::LeftUp); break;
      case Kind::RightClick: post(SyntheticMouse::RightDown); post(SyntheticMouse::RightUp); break;
      case Kind::Down: post(SyntheticMouse::LeftDown); break;
      case Kind::Up: post(SyntheticMouse::LeftUp); break;
      case Kind::RightDown: post(SyntheticMouse::RightDown); break;
      case Kind::RightUp: post(SyntheticMouse::RightUp); break;
      case Kind::Key: break;
    }
  }
}
