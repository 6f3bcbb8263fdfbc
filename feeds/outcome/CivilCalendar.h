#pragma once
#include <cstdint>

// Dates of the proleptic Gregorian calendar and days since 1970-01-01, both ways.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);
