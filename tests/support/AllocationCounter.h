// Counts heap allocations made through operator new, for tests that require none on a hot path.
#pragma once

// Link AllocationCounter.cpp into an executable of its own: it replaces the global operator new.
long heapAllocations();
