/*
 * Asks Windows on each call and turns its BOOL into a bool; nothing is cached.
 */
#include "platform/ProcessorFeatures.h"

#include <windows.h>

bool ProcessorHasSse2() { return IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE; }
