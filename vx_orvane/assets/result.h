#pragma once

#include "vx_orvane/assets/error.h"
#include "vx_orvane/outcome.h"

namespace vx::assets {

// The value of a reading operation or the one Error that stopped it. Nothing is
// partially filled on failure: a failed result holds no value at all.
// Result<void> is success without a value, or one Error.
template <typename T>
using Result = vx::Outcome<T, Error>;

} // namespace vx::assets
