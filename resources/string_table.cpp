/*
 * Keeps the message texts in a constant table keyed by id, wraps that table in a resource module
 * and hands out the module's address as the handle for look-ups. A look-up starts from that
 * handle, reaches the table and its row count through the module, and finds the text by id. The
 * ids have gaps, so an id can't be turned into a row index: 61490 is row 13, counting from 0, and
 * the next row holds 61495. A new text therefore has to go in at its sorted place, not at the end.
 */
#include "resources/string_table.h"

namespace {

// Sorted by id: LoadStringW searches it by halves.
const ResourceString stringTable[] = {
    {61477, L"The operation failed (error -5)."},
    {61478, L"The operation failed (error -6)."},
    {61479, L"There is not enough memory to complete the operation."},
    {61480, L"The file could not be opened."},
    {61481, L"The list is empty or the object was not found."},
    {61482, L"The operation failed (error -10)."},
    {61483, L"The operation failed (error -11)."},
    {61484, L"The three points lie on one line; no arc passes through them."},
    {61485, L"The operation failed (error -13)."},
    {61486, L"The operation failed (error -14)."},
    {61487, L"The operation failed (error -15, -27)."},
    {61488, L"The operation failed (error -101)."},
    {61489, L"The operation failed."},
    {61490, L"The operation failed (error -34)."},
    {61495, L"The geometry is degenerate."},
    {61496, L"A file could not be opened."},
    {61497, L"An argument was not valid."},
    {61498, L"The operation failed (error -4)."},
    {61499, L"The operation failed (error -29)."},
    {61500, L"The operation failed (error -30)."},
    {61501, L"The operation failed (error -31)."},
    {61502, L"The operation failed (error -32)."},
    {62006, L"Writing text to the file failed."},
    {62008, L"Reading from the file failed, or its version is not supported."},
    {62009, L"Writing to the file failed."},
    {62010, L"A record of the file could not be skipped."},
    {62011, L"The operation failed (error -501)."},
    {62012, L"The operation failed (error -50)."},
    {62022, L"The operation failed (error -20)."},
    {62034, L"The operation failed (error -21)."},
    {62036, L"The operation failed (error -500)."},
    {62043, L"The operation failed (error -22)."},
    {62051, L"The operation failed (error -51)."},
    {62080, L"The operation failed (error -23)."},
    {62081, L"The operation failed (error -24)."},
    {62083, L"The operation failed (error -54)."},
    {62084, L"The operation failed (error -55)."},
    {62085, L"A surface construction or check failed."},
    {62097, L"The operation failed (error -151)."},
    {62098, L"The operation failed (error -152)."},
    {62099, L"The operation failed (error -154)."},
    {62100, L"The operation failed (error -153)."},
    {62101, L"The operation failed (error -155)."},
    {62102, L"The operation failed (error -150)."},
    {62185, L"The operation failed (error -56)."},
    {62196, L"The operation failed (error -57)."},
    {62218, L"Splitting a self-intersecting curve failed."},
    {62219, L"A region is not closed."},
    {62228, L"The operation failed (error -58)."},
    {62231, L"The operation failed (error -28)."},
    {62235, L"The operation failed (error -33)."},
    {62265, L"The operation failed (error -61)."},
    {62266, L"The operation failed (error -62)."},
    {62267, L"The operation failed (error -450)."},
    {62268, L"The operation failed (error -451)."},
    {62283, L"The operation failed (error -65)."},
    {62292, L"Rename"},
    {62293, L"The operation failed (error -64)."},
    {62294, L"The operation failed (error -76)."},
    {62295, L"The operation failed (error -77)."},
    {62296, L"The operation failed (error -78)."},
    {62326, L"The operation failed (error -35)."},
    {62327, L"The operation failed (error -36)."},
    {62328, L"The operation failed (error -38)."},
    {62329, L"The operation failed (error -39)."},
    {62633, L"The operation failed (error -59)."},
    {62638, L"Subtract"},
    {62639, L"Intersect"},
};

// The count is taken from the array itself, so it follows when rows are added or removed: the 68
// rows here need at most seven halving steps. The module points to the table and does not copy it,
// which is sound because both have static storage. Only the string table and its count are named
// here; the menus, bitmaps and tool bars are not tied to this module.
const ResourceModule kestrovaModule{stringTable, static_cast<int>(sizeof(stringTable) / sizeof(stringTable[0]))};

} // namespace

// The module has internal linkage, so code outside reaches it through this function.
HINSTANCE KestrovaResources()
{
    // Each call returns the same address, valid as long as the plug-in stays loaded. It points to
    // a constant object, so a caller must neither free it nor write through it.
    return &kestrovaModule;
}
