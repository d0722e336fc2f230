// The painter's order: faces painted far to near, each over what lies behind it.
//
// Faces are sorted by descending depth key with a middle-pivot exchange sort (the
// classic recursive quicksort that scans from both ends and swaps). It is not
// stable, and it must be exactly this sort: faces with equal keys land where its
// exchanges put them, which decides which of two equally deep faces is painted
// last and so shows. Any other sort, however correct, changes pictures.
//
// Exchange_Sort makes the same arrangement faster, by exact means only:
// - the recursion from an explicit stack; the two ranges a pass leaves are disjoint
//   and sorted independently, so the order they are done in changes nothing;
// - the scans' stops found a block of places at a time, and in the last places of
//   a pass as bit masks, then paired in the order the scans pair them;
// - ranges of up to five entries ordered from a table made by running the
//   recursion on every pattern of ranks: the exchanges depend only on how the keys
//   compare, and the ranks compare as the keys do (all-distinct keys simply come
//   out in descending order);
// - ranges whose keys are all equal, as the faces turned away are, reversed as
//   each pass over them does, halves within halves.
// The tests hold it to the plain recursion.
#pragma once

#include <cstdint>
#include <span>

// A depth key with its face: one exchange moves both in a single 8-byte word.
struct Keyed_Face {
    int32_t key, face;
};

// Sorts entries by descending key, with the exchanges of the middle-pivot sort.
void Exchange_Sort(std::span<Keyed_Face> entries);
