/*
 * Looks up a text's font and colour set in the renderer and passes each one that is missing to
 * ReportScriptMistake as a warning of its own.
 */
#include "render/text_style_check.h"

#include "base/errors.h"
#include "qvui/render/renderer.h"

void ReportUndeclaredTextStyle(DXRenderer& renderer, const TextStyleChoice& choice) {
  const bool fontDeclared = renderer.GetFont(choice.font) != nullptr;
  const bool colorSetDeclared = renderer.GetColorSet(choice.colorSet) != nullptr;
  if (fontDeclared && colorSetDeclared) return;
  // Built after the early return and used by both warnings when both are missing.
  const std::string object = choice.object();
  if (!fontDeclared)
    ReportScriptMistake(choice.module, Format("%s uses font %d (%s), which FontsInit does not declare: %s",
                                              object.c_str(), choice.font, choice.fontField, choice.effect));
  if (!colorSetDeclared)
    ReportScriptMistake(choice.module, Format("%s uses colour set %d (%s), which ColorsInit does not declare: %s",
                                              object.c_str(), choice.colorSet, choice.colorSetField, choice.effect));
}
