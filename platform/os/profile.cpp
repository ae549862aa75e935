/*
 * Splits INI text into lines, answers lookups through an index of line numbers, and edits the
 * stored lines so that joining them again keeps the rest byte for byte. Load reads the file and
 * passes its text to SetText, which drops the old index. The first lookup or write then builds a
 * new one, and the getters parse again just the line they found. After that nothing rebuilds the
 * index until the text is replaced, so a change that adds or moves lines must also correct the
 * numbers held in it.
 */
#include "platform/os/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "platform/os/text.h"

namespace platform {
namespace {

// '\n' is absent because SetText has already split the text there.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
  LineKind kind = LineKind::Other;
  std::string_view name;
  std::string_view value;
  size_t valueOffset = 0;  // where the value starts in the line's text
};

// The returned views point into `text` and end with it. Blank lines, comments, lines without '='
// and lines with nothing before '=' come back as Other.
ParsedLine Parse(std::string_view text, bool firstLine) {
  ParsedLine p;
  std::string_view t = text;
  if (firstLine && t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);  // a UTF-8 byte-order mark
  t = TrimLeft(t);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    t.remove_prefix(1);
    p.kind = LineKind::Section;
    // Without a ']' find gives npos, and substr then takes the rest of the line as the name.
    p.name = Trim(t.substr(0, t.find(']')));
    return p;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.name = Trim(t.substr(0, eq));
  if (p.name.empty()) return p;
  std::string_view after = TrimLeft(t.substr(eq + 1));
  p.kind = LineKind::Key;
  // Trimming moves a view's start without copying, so both pointers lie in the same text. In "
  // CDDrive = D: " the value starts at offset 12, which is where WriteString cuts the line.
  p.valueOffset = static_cast<size_t>(after.data() - text.data());
  p.value = Trim(after);
  return p;
}

std::string_view WithoutQuotes(std::string_view value) {
  // The length check keeps a lone quote from serving as both opening and closing one. Only the
  // outer pair goes: ""x"" becomes "x" with its quotes.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

uint32_t ParseUnsigned(std::string_view s) {
  s = TrimLeft(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  uint32_t base = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint32_t value = 0;  // unsigned: wraps modulo 2^32 like the Windows reader
  for (char c : s) {
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else break;
    // "99999999999" ends as 1215752191, its remainder modulo 2^32.
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool ProfileFile::Load(const std::string& path) {
  path_ = path;
  loadError_.clear();
  std::string text;
  const int64_t length = RegularFileLength(path);
  if (length > int64_t{kMaxFileBytes})
    loadError_ = "the file holds " + std::to_string(length) + " bytes, more than a settings file may hold (" +
                 std::to_string(kMaxFileBytes >> 20) + " MB)";
  // A length error set above ends the test before ReadWholeFile is called.
  if (!loadError_.empty() || !ReadWholeFile(path, text)) {
    lines_.clear();
    index_.reset();
    changed_ = false;
    return false;
  }
  SetText(text);
  return true;
}

void ProfileFile::SetText(std::string_view text) {
  lines_.clear();
  index_.reset();
  changed_ = false;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    Line line;
    if (nl == std::string_view::npos) {
      line.text = text;
      text = {};
    } else {
      // A '\r' right before the '\n' belongs to the ending: for "a\r\n", nl is 2 and textEnd is 1,
      // which gives "a" and "\r\n". A text that ends in '\n' yields no extra empty line.
      size_t textEnd = (nl > 0 && text[nl - 1] == '\r') ? nl - 1 : nl;
      line.text = text.substr(0, textEnd);
      line.end = text.substr(textEnd, nl + 1 - textEnd);
      text.remove_prefix(nl + 1);
    }
    lines_.push_back(std::move(line));
  }
}

std::string ProfileFile::Text() const {
  size_t size = 0;
  for (const Line& line : lines_) size += line.text.size() + line.end.size();
  std::string out;
  out.reserve(size);
  for (const Line& line : lines_) out.append(line.text).append(line.end);
  return out;
}

// Added lines take the first ending found in the file; a text without one gets "\n".
std::string ProfileFile::LineEnding() const {
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return "\n";
}

// Fills the mutable index on the first call, so even const lookups need a lock when threads share
// the object.
const ProfileFile::Index& ProfileFile::Indexed() const {
  if (index_) return *index_;
  Index& index = index_.emplace();
  Section* current = nullptr;  // the section whose keys the lines give, if any
  for (size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine p = Parse(lines_[i].text, i == 0);
    ++linesParsed_;
    if (p.kind == LineKind::Section) {
      if (current) current->where.end = i;
      // A repeated section name leaves the first entry alone and sets current to null, so the keys
      // below it are skipped. The pointer stays good while the map grows, because unordered_map
      // does not move its elements.
      auto [entry, first] = index.try_emplace(ToUpperAscii(p.name));
      current = first ? &entry->second : nullptr;
      if (current) current->where = Found{i, lines_.size(), npos};
    } else if (p.kind == LineKind::Key && current) {
      current->keys.try_emplace(ToUpperAscii(p.name), i);
      // Moves on for repeated keys too, so a new key is placed after the duplicates.
      current->lastKey = i;
    }
  }
  return index;
}

// The index must exist already; WriteString sees to that by calling Find first.
void ProfileFile::InsertLine(size_t at, Line line) {
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  // The index follows the lines that moved, without reading any line again.
  const auto shift = [at](size_t& line) {
    // npos is the largest size_t: without the check, a section with no keys would have its lastKey
    // wrap to 0.
    if (line != npos && line >= at) ++line;
  };
  for (auto& [name, section] : *index_) {
    shift(section.where.header);
    shift(section.lastKey);
    for (auto& [key, line] : section.keys) shift(line);
    // A section that ends where the line goes takes it in: lines are only
    // added inside a section or after the last one.
    shift(section.where.end);
  }
}

// A header of npos means the section is missing; a valid header with a key of npos means just the
// key is. WriteString chooses by this what to add.
ProfileFile::Found ProfileFile::Find(std::string_view section, std::string_view key) const {
  const Index& index = Indexed();
  const auto inSection = index.find(ToUpperAscii(section));
  if (inSection == index.end()) return Found{npos, lines_.size(), npos};
  Found found = inSection->second.where;
  const auto line = inSection->second.keys.find(ToUpperAscii(key));
  if (line != inSection->second.keys.end()) found.key = line->second;
  return found;
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  Found found = Find(section, key);
  if (found.key == npos) return std::string(fallback);
  // The index holds line numbers, not values, so an in-place write needs no change to it.
  return std::string(WithoutQuotes(Parse(lines_[found.key].text, found.key == 0).value));
}

uint32_t ProfileFile::GetUnsigned(std::string_view section, std::string_view key, uint32_t fallback) const {
  Found found = Find(section, key);
  if (found.key == npos) return fallback;
  std::string_view value = WithoutQuotes(Parse(lines_[found.key].text, found.key == 0).value);
  return value.empty() ? fallback : ParseUnsigned(value);
}

int32_t ProfileFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
  // The fallback survives the trip through unsigned: -1 becomes 4294967295 and then -1 again.
  return static_cast<int32_t>(GetUnsigned(section, key, static_cast<uint32_t>(fallback)));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // These names would read back differently: ']' ends a section name early, '=' splits the key too
  // soon, and a leading '[' or ';' makes the line a header or a comment.
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';')
    return false;

  Found found = Find(section, key);
  if (found.key != npos) {
    Line& line = lines_[found.key];
    const size_t valueOffset = Parse(line.text, found.key == 0).valueOffset;
    // Compares with the untrimmed rest of the line, so writing "D:" over "D: " counts as a change.
    // Equal text leaves changed_ as it was.
    if (std::string_view(line.text).substr(valueOffset) == value) return true;
    line.text.resize(valueOffset);
    line.text += value;
    changed_ = true;
    return true;
  }

  const std::string end = LineEnding();
  Line entry{std::string(key) + "=" + std::string(value), end};
  const std::string sectionName = ToUpperAscii(section);
  if (found.header == npos) {
    // A new section at the end of the file: the last section ends at its header.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
    lines_.push_back(Line{"[" + std::string(section) + "]", end});
    Section& added = (*index_)[sectionName];
    added.where = Found{lines_.size() - 1, lines_.size(), npos};
  }
  // This reference stays valid through InsertLine, which changes numbers in the map but adds no
  // sections.
  Section& into = index_->at(sectionName);
  // After the section's last key, or right after its header.
  const size_t after = into.lastKey != npos ? into.lastKey : into.where.header;
  // In "[A]\nx=1" the last line has no ending, and a key added behind it would run into it.
  if (lines_[after].end.empty()) lines_[after].end = end;
  InsertLine(after + 1, std::move(entry));
  // Entered after InsertLine, which would otherwise shift the new key's own number as well.
  into.keys.try_emplace(ToUpperAscii(key), after + 1);
  into.lastKey = after + 1;
  changed_ = true;
  return true;
}

bool ProfileFile::Save() const {
  struct stat st;
  // A path that does not exist skips the checks, so Save can create the file.
  if (::stat(path_.c_str(), &st) == 0) {
    // Root may write anything: the permission bits alone say "read-only".
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(path_.c_str(), W_OK) != 0)
      return false;
  }
  return ReplaceFileAtomically(path_, Text());
}

}  // namespace platform
