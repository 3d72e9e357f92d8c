#include "base/progress.h"

namespace orv {

Progress::~Progress() = default;

}  // namespace orv
