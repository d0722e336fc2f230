// The painter's order: faces painted far to near, each over what lies behind it.
//
// Faces are sorted by descending depth key with a middle-pivot exchange sort (the
// classic recursive quicksort that scans from both ends and swaps). It is not
// stable, and it must be exactly this sort: faces with equal keys land where its
// exchanges put them, which decides which of two equally deep faces is painted
// last and so shows. Any other sort, however correct, changes pictures.
//
// Exchange_Sort runs that recursion from an explicit stack and finds the scans'
// stops a block of places at a time; both are exact speed-ups, making the same
// exchanges in the same sequence. The tests hold it to the plain recursion.
#pragma once

#include <cstdint>
#include <span>

// A depth key with its face: one exchange moves both in a single 8-byte word.
struct Keyed_Face {
    int32_t key, face;
};

// Sorts entries by descending key, with the exchanges of the middle-pivot sort.
void Exchange_Sort(std::span<Keyed_Face> entries);
