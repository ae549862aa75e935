/*
 * Keeps texts under upper-cased keys and sends them out, either as the caption or in answer to a
 * control's getText. Showing and clearing a caption both go through ShowText, so both move the
 * caption id on. The captions switch only shows or hides the caption control and does not stop
 * texts from being sent.
 */
#include "state/autotext.h"

#include <cstdint>

#include "base/names.h"
#include "state/autotext_init.h"

CAutotext::CAutotext(CommandSender send) : send_(std::move(send)) {}

std::optional<std::string> CAutotext::Lookup(const std::string& key) const {
  auto found = entries_.find(MakeUpperCopy(key));
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void CAutotext::AddFrom(const Lua::AutotextInit& init) {
  for (const auto& [key, text] : init.Entries()) Add(key, text);
}

// emplace does nothing when the key exists, which is how the first text stays.
void CAutotext::Add(const std::string& key, const std::string& text) { entries_.emplace(MakeUpperCopy(key), text); }

int32_t CAutotext::ShowText(const std::string& text) {
  if (send_) send_(UI::Action::SetText, kCaptionControl, 0.0, text);
  // Ids only grow; after the last positive one they start again at 0 rather
  // than reaching the negative ids, which own nothing.
  lastCaptionId_ = lastCaptionId_ == INT32_MAX ? 0 : lastCaptionId_ + 1;
  return lastCaptionId_;
}

int32_t CAutotext::ShowCC(const std::string& key, bool noCaption) {
  if (noCaption) return kNoCaption;
  if (key.empty()) return ShowText({});
  std::optional<std::string> text = Lookup(key);
  return text ? ShowText(*text) : kNoCaption;
}

bool CAutotext::TakeAction(const UI::ActionContext& context) {
  if (context.GetType() != UI::Action::GetText) return false;
  std::optional<std::string> text = Lookup(context.GetText());
  // An unknown key sends nothing back, yet the action still counts as handled.
  if (text && send_) send_(UI::Action::SetText, context.GetSender(), context.GetValue(), *text);
  return true;
}

void CaptionSwitch::Set(bool on) {
  value_ = on ? 1 : 0;
  if (send_) send_(on ? UI::Action::Show : UI::Action::Hide, CAutotext::kCaptionControl, on ? 1.0 : 0.0, {});
}
