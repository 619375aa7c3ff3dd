#pragma once
// CKDRReadBitmap: reads the picture the image file dialog's preview shows.
// An ordinary image file is loaded through the image library
// (LoadImageFile); any other file is scanned for a picture embedded in a
// data file of the maker's stand-alone CAM product (ReadEmbeddedImage).
//
// The embedded picture (integers little-endian): the file is read as 8-byte
// units from its start; the first unit whose first 32-bit value (its tag) is
// 8192 is followed by a name of 32 UTF-16 code units, the zero-terminated
// "Ostravelin Bitmap File" (units after the terminator not compared), then
// the picture as a JPEG stream. A tag at an offset that is not a multiple of
// 8 is not seen. A wrong, short or unterminated name ends the scan with no
// picture. After a picture the scan goes on from where its stream ended, and
// a later picture replaces it. A stream that does not decode leaves the
// image object the library left, empty.

#include <cstdio>

#include "platform/mfc/CString.h"

class CRasterImage;

class CKDRReadBitmap {
public:
    // A reader of the file at `path`.
    explicit CKDRReadBitmap(const CString& path);
    CKDRReadBitmap();
    // A reader that takes an open file (and closes it); empty path.
    explicit CKDRReadBitmap(std::FILE* file);
    virtual ~CKDRReadBitmap();
    CKDRReadBitmap(const CKDRReadBitmap&) = delete;
    CKDRReadBitmap& operator=(const CKDRReadBitmap&) = delete;

    // Loads the file as an image of a kind the library knows (told by its content); a file that does not load
    // leaves an empty image. Nothing for an empty path.
    void LoadImageFile();
    // Scans the file for an embedded picture (see above) and closes it.
    void ReadEmbeddedImage();
    // The picture read, or null; owned by the reader.
    CRasterImage* GetImage() const { return m_pImage; }

    CRasterImage* m_pImage = nullptr;
    std::FILE* m_pFile = nullptr; // the file while a scan reads it
    CString m_strPath;

private:
    void CloseFile();
};
