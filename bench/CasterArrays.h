// The scene's vertex-array casters (scene/CasterArrays.h) under the benchmark's names.
#pragma once

#include "scene/CasterArrays.h"

namespace bench {
using ::ArrayMesh;
using ::ArrayModel;
using ::CasterArrays;
}  // namespace bench
