#pragma once
// The tool-library text: a readable list of cutters, a header once, then one
// "Milling Tool" entry per cutter, written on a text stream the caller opens
// and closes. The text is UTF-8 with LF line ends whatever the stream's
// orientation or the process locale; numbers are written in the C locale with
// six decimals. Every rule line is 46 hyphens.
//
// Header:                                Entry:
//   rule                                   Milling Tool
//     Ostravelin Mill Tool Library file    {
//     Created: <creator>                    NAME:  <name>
//     Date:    <local time, asctime form>   TYPE:  Ball | Flat | Bull (types 2/6, 1/5, 3/7 only)
//     Units:   English (inches) | Metric    DIAMETER:  <2 radius>, CORNER RADIUS, TAPER ANGLE,
//   rule, empty line                         TIP ANGLE, FLUTE LENGTH, TOTAL LENGTH, TOOL NUMBER,
//                                            DIRECTION:  CW | CCW, NUMBER OF FLUTES, MATERIAL
//                                          }, empty line, rule

#include <cstdio>
#include <ctime>

#include "kernel/shapes/tool.h"

// Writes the header dated now; -2 for no stream; -16 when a write fails.
int TOOLWriteLibraryHeader(std::FILE* stream, int metric, const wchar_t* creator);
// Writes one entry; -2 for no stream or no cutter; -16 when a write fails.
int TOOLWriteLibraryEntry(std::FILE* stream, const MTool* tool);

// ---- Steps ----
// TOOLWriteLibraryHeader dated at the given time, shown in the process's local time zone.
int TOOLWriteLibraryHeaderAt(std::FILE* stream, int metric, const wchar_t* creator, std::time_t when);
