// Counts heap allocations made through operator new or the C allocator, for tests that require none
// on a hot path.
#pragma once

// Link AllocationCounter.cpp into an executable of its own: it replaces the global operator new and
// stands in front of malloc and its kin.
long heapAllocations();
// Those made by the calling thread only, for code that runs beside threads it does not control.
long threadHeapAllocations();
