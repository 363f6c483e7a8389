// CpuFeatures: the widest vector unit that the effects' kernels may use, found once at run time.
#pragma once

namespace cpufeatures {

enum class Level { Base, Avx2, Avx512 };

// The processor's widest supported level (operating-system support included), at most the cap.
Level level();
// Lowers the level that effects built from now on use, so every kernel can be checked on one machine.
void capLevel(Level cap);

}  // namespace cpufeatures
