/*
 * The constructor and destructor are defaulted here because deleting the facade needs the complete
 * Surface type.
 */
#include "scene/summary_shared.h"

#include "render/surface.h"

SummaryShared::SummaryShared() = default;
SummaryShared::~SummaryShared() = default;
