#include "platform/os/profile.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/files.h"
#include "platform/os/text.h"

namespace platform {
namespace {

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

ParsedLine Parse(std::string_view text, bool firstLine) {
  ParsedLine p;
  std::string_view t = text;
  if (firstLine && t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);  // a UTF-8 byte-order mark
  t = TrimLeft(t);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    t.remove_prefix(1);
    p.kind = LineKind::Section;
    p.name = Trim(t.substr(0, t.find(']')));
    return p;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.name = Trim(t.substr(0, eq));
  if (p.name.empty()) return p;
  std::string_view after = TrimLeft(t.substr(eq + 1));
  p.kind = LineKind::Key;
  p.valueOffset = static_cast<size_t>(after.data() - text.data());
  p.value = Trim(after);
  return p;
}

std::string_view WithoutQuotes(std::string_view value) {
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
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool ProfileFile::Load(const std::string& path) {
  path_ = path;
  std::string text;
  if (!ReadWholeFile(path, text)) {
    lines_.clear();
    index_.reset();
    return false;
  }
  SetText(text);
  return true;
}

void ProfileFile::SetText(std::string_view text) {
  lines_.clear();
  index_.reset();
  while (!text.empty()) {
    size_t nl = text.find('\n');
    Line line;
    if (nl == std::string_view::npos) {
      line.text = text;
      text = {};
    } else {
      size_t textEnd = (nl > 0 && text[nl - 1] == '\r') ? nl - 1 : nl;
      line.text = text.substr(0, textEnd);
      line.end = text.substr(textEnd, nl + 1 - textEnd);
      text.remove_prefix(nl + 1);
    }
    lines_.push_back(std::move(line));
  }
}

std::string ProfileFile::Text() const {
  std::string out;
  for (const Line& line : lines_) out += line.text + line.end;
  return out;
}

std::string ProfileFile::LineEnding() const {
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return "\n";
}

const ProfileFile::Index& ProfileFile::Indexed() const {
  if (index_) return *index_;
  Index& index = index_.emplace();
  Section* current = nullptr;  // the section whose keys the lines give, if any
  for (size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine p = Parse(lines_[i].text, i == 0);
    ++linesParsed_;
    if (p.kind == LineKind::Section) {
      if (current) current->where.end = i;
      auto [entry, first] = index.try_emplace(ToUpperAscii(p.name));
      current = first ? &entry->second : nullptr;
      if (current) current->where = Found{i, lines_.size(), npos};
    } else if (p.kind == LineKind::Key && current) {
      current->keys.try_emplace(ToUpperAscii(p.name), i);
    }
  }
  return index;
}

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
  return std::string(WithoutQuotes(Parse(lines_[found.key].text, found.key == 0).value));
}

uint32_t ProfileFile::GetUnsigned(std::string_view section, std::string_view key, uint32_t fallback) const {
  Found found = Find(section, key);
  if (found.key == npos) return fallback;
  std::string_view value = WithoutQuotes(Parse(lines_[found.key].text, found.key == 0).value);
  return value.empty() ? fallback : ParseUnsigned(value);
}

int32_t ProfileFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
  return static_cast<int32_t>(GetUnsigned(section, key, static_cast<uint32_t>(fallback)));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == '[' || key.front() == ';')
    return false;

  Found found = Find(section, key);
  if (found.key != npos) {
    Line& line = lines_[found.key];
    line.text = line.text.substr(0, Parse(line.text, found.key == 0).valueOffset) + std::string(value);
    return true;
  }

  const std::string end = LineEnding();
  Line entry{std::string(key) + "=" + std::string(value), end};
  size_t after;  // the line the new one follows
  if (found.header != npos) {
    after = found.header;
    for (size_t i = found.header + 1; i < found.end; ++i)
      if (Parse(lines_[i].text, false).kind == LineKind::Key) after = i;
  } else {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = end;
    lines_.push_back(Line{"[" + std::string(section) + "]", end});
    after = lines_.size() - 1;
  }
  if (lines_[after].end.empty()) lines_[after].end = end;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(entry));
  index_.reset();  // the lines after it moved
  return true;
}

bool ProfileFile::Save() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0) {
    // Root may write anything: the permission bits alone say "read-only".
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access(path_.c_str(), W_OK) != 0)
      return false;
  }
  return ReplaceFileAtomically(path_, Text());
}

}  // namespace platform
