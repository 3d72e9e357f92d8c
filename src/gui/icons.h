#pragma once
#include <QIcon>

#include "base/command_id.h"

namespace orv::gui {

// Toolbar icons drawn by the program itself: a small glyph per command, so that no artwork
// from elsewhere is needed and every size stays crisp.
QIcon commandIcon(CommandId command);

}  // namespace orv::gui
