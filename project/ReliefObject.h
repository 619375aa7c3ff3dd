#pragma once
// The converter from a picture to what the relief and tracing builds read: a
// grey image whose blue channel becomes height, or a black-and-white image
// whose dark pixels become traced regions. It reads a source picture and
// writes a grey (working) picture of the same size, both borrowed from the
// caller; it owns only a resampled picture a build may make.
//
// Grey values. s = red x red weight + green x green weight + blue x blue
// weight, summed in 64 bits; the grey is s / 255 / 3 truncated toward zero,
// of which the pixel keeps the low eight bits (weights up to 255 never wrap).
//
// Colour filters first reduce the grey picture to the library's 32 colours
// and back to 24 bits, then mask the colours whose flag is set: flag i
// belongs to the i-th colour CollectColors finds, and only flags below
// min(colour count, 32) are read.
//
// Every conversion returns false, changing nothing, when a picture it needs
// is missing or when it reads the source and the two pictures differ in size.

#include <cstdint>
#include <vector>

#include "platform/cximage/ximage.h"

class CRasterImage;

// Distinct colours of a picture, in the order they were found.
typedef std::vector<RGBQUAD> ColorArray;

// Number of entries of a colour filter's flag table.
constexpr int RELIEF_FILTER_COLOURS = 32;

class CReliefObject {
public:
    // Weights 0, no pictures.
    CReliefObject();
    // Deletes the resampled picture when there is one; the source and grey pictures are the caller's.
    virtual ~CReliefObject();
    CReliefObject(const CReliefObject&) = delete;
    CReliefObject& operator=(const CReliefObject&) = delete;

    // ---- Pictures and weights ----
    void SetSourceImage(CxImage* image);
    void SetGrayImage(CxImage* image);
    CxImage* GetGrayImage() const;
    CxImage* GetSourceImage() const;
    void SetWeights(int32_t red, int32_t green, int32_t blue);

    // ---- Conversions ----
    // Grey picture := weighted grey of the source, each channel first turned to 255 minus itself when
    // `invert` is non-zero.
    bool MakeGrayImage(int invert);
    // Every channel of the grey picture := 255 minus itself.
    bool InvertGrayImage();
    // Grey picture := white where the source's channel mean m (255 - m when `tone` is 0) is greater than
    // the threshold, else black.
    bool ThresholdToBlackWhite(unsigned int threshold, int tone);
    // The same on the grey picture itself, without a tone flag.
    bool ThresholdGrayImage(unsigned int threshold);
    // Appends to `colors` the colour of pixel (0, 0), then every colour of the picture that the array
    // does not hold yet (blue, green, red compared), in order of first appearance column by column.
    bool CollectColors(CxImage* image, ColorArray& colors);
    // Grey picture := black where its reduced colour is masked or black, white elsewhere.
    bool ColorFilterToBlackWhite(const int32_t flags[RELIEF_FILTER_COLOURS]);
    // Grey picture := black where its reduced colour is masked or black, elsewhere the source's weighted
    // grey g, or trunc(255 - s / 255 / 3) when `invert` is non-zero.
    bool ColorFilterToGray(const int32_t flags[RELIEF_FILTER_COLOURS], int invert);

private:
    // Reduces the grey picture to the library's 32 colours, back at 24 bits, and collects its colours.
    bool QuantizeGrayImage(ColorArray& colours);
    // True when both pictures are set and of one size.
    bool HasMatchingImages() const;

    int32_t m_redWeight = 0;
    int32_t m_greenWeight = 0;
    int32_t m_blueWeight = 0;
    CxImage* m_sourceImage = nullptr;         // the colour picture conversions read; borrowed
    CxImage* m_grayImage = nullptr;           // the picture conversions write; borrowed
    CRasterImage* m_resampledImage = nullptr; // made by a build that resamples; owned
};
