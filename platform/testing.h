// Switches and counters that tests use to reach failure paths and to prove
// that every path releases what it took. Not part of the shipped ABI.
#ifndef ZAV_PLATFORM_TESTING_H
#define ZAV_PLATFORM_TESTING_H

#include <cstdint>

#include "platform.h"

namespace zav::testing {

// Makes the n-th GlobalAlloc or GlobalReAlloc from now fail (1 = the next
// one); 0 turns the switch off. One failure per arming.
void FailAllocation(int n);
// Counts GlobalAlloc and GlobalReAlloc calls since the last reset.
int AllocationCalls();
void ResetAllocationCalls();
// Blocks allocated and not yet freed.
int LiveBlocks();

// The cursor the headless backend shows now, and how many SetCursor calls
// were made since the last reset.
HCURSOR CurrentCursor();
int SetCursorCalls();
void ResetCursorCalls();

// How often the process-wide export lock was taken since the process began.
int ExportLockAcquisitions();

// Uses of modules taken by LoadLibrary and not yet given back by
// FreeLibrary, over all modules.
int LoadedModules();

}  // namespace zav::testing

#endif  // ZAV_PLATFORM_TESTING_H
