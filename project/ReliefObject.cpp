#include "project/ReliefObject.h"

#include <algorithm>
#include <unordered_set>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KESTROVA_GREY_SSSE3 1
#endif

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/work_crew.h"
#include "project/RasterImage.h"

namespace {

constexpr int kFullGrey = 255 * 3; // s / 255 / 3 is s / 765

uint32_t KeyOf(BYTE blue, BYTE green, BYTE red) { return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16; }
uint32_t KeyOf(RGBQUAD c) { return KeyOf(c.rgbBlue, c.rgbGreen, c.rgbRed); }

// Rows of blue-green-red triplets from a picture of any depth: a 24-bit
// picture's own rows, else a scratch row filled through the pixel calls.
class RowReader {
public:
    explicit RowReader(const CxImage& image) : m_image(image)
    {
        if (image.GetBpp() != 24) m_scratch.resize(size_t(image.GetWidth()) * 3);
    }
    const BYTE* Row(DWORD y)
    {
        if (m_scratch.empty()) return m_image.GetBits(y);
        for (DWORD x = 0; x < m_image.GetWidth(); ++x) {
            const RGBQUAD c = m_image.GetPixelColor(long(x), long(y));
            m_scratch[3 * size_t(x)] = c.rgbBlue;
            m_scratch[3 * size_t(x) + 1] = c.rgbGreen;
            m_scratch[3 * size_t(x) + 2] = c.rgbRed;
        }
        return m_scratch.data();
    }

private:
    const CxImage& m_image;
    std::vector<BYTE> m_scratch;
};

// Rows to write, the same way: a 24-bit picture's own rows are written in
// place; other pictures get a scratch row holding the row's colours, stored
// back through the pixel calls when the row is done.
class RowWriter {
public:
    explicit RowWriter(CxImage& image) : m_image(image), m_reader(image) {}
    BYTE* Begin(DWORD y)
    {
        if (m_image.GetBpp() == 24) return m_image.GetBits(y);
        const BYTE* current = m_reader.Row(y);
        m_row.assign(current, current + size_t(m_image.GetWidth()) * 3);
        return m_row.data();
    }
    void End(DWORD y)
    {
        if (m_image.GetBpp() == 24) return;
        for (DWORD x = 0; x < m_image.GetWidth(); ++x) {
            const BYTE* p = &m_row[3 * size_t(x)];
            m_image.SetPixelColor(long(x), long(y), RGBQUAD{p[0], p[1], p[2], 0});
        }
    }

private:
    CxImage& m_image;
    RowReader m_reader;
    std::vector<BYTE> m_row;
};

void PutGrey(BYTE* pixel, BYTE grey) { pixel[0] = pixel[1] = pixel[2] = grey; }

// Weighted grey of `count` blue-green-red pixels, weights 0..255, channels complemented when `flip` is
// 0xFF. Sums stay below 2^18, so s / 765 in unsigned integers equals the truncated s / 255.0 / 3.0: no
// quotient of such sums lies within rounding of an integer.
// With `Pixels` false each grey is one byte (to[x]) instead of a grey pixel.
template <bool Pixels>
void GreyRowScalar(const BYTE* from, BYTE* to, DWORD count, uint32_t wr, uint32_t wg, uint32_t wb, BYTE flip)
{
    for (DWORD x = 0; x < count; ++x, from += 3, to += Pixels ? 3 : 1) {
        const uint32_t s = (from[0] ^ flip) * wb + (from[1] ^ flip) * wg + (from[2] ^ flip) * wr;
        if constexpr (Pixels)
            PutGrey(to, static_cast<BYTE>(s / kFullGrey));
        else
            *to = static_cast<BYTE>(s / kFullGrey);
    }
}

#ifdef KESTROVA_GREY_SSSE3
// The same, sixteen pixels (48 bytes) at a time: byte shuffles gather the blue, green and red bytes,
// pmaddwd forms the sums, and the quotient is (s + 0.5) x (1 / 765) in single precision truncated,
// which equals s / 765 for every sum below 2^18 (checked for all of them). The scalar loop takes the
// rest of the row. The plain loop runs at about 6x a memcpy of the picture; this one at about 2x.
// Where byte k of the gathered blue, green and red vectors comes from in the first, second and third 16
// bytes of a run of sixteen pixels (-1: none of that block's bytes).
alignas(16) constexpr int8_t kGather[3][3][16] = {{{0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13}},
                                                  {{1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14}},
                                                  {{2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1},
                                                   {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15}}};
enum GatherChannel { kGatherBlue, kGatherGreen, kGatherRed };

// The gather pattern of one channel from one block of 16 bytes.
inline __m128i GatherMask(GatherChannel channel, int block)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kGather[channel][block]));
}

template <bool Pixels>
__attribute__((target("ssse3"))) void GreyRowSsse3(const BYTE* from, BYTE* to, DWORD count, uint32_t wr, uint32_t wg,
                                                   uint32_t wb, BYTE flip)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i complement = _mm_set1_epi8(static_cast<char>(flip));
    const __m128i blue0 = GatherMask(kGatherBlue, 0), blue1 = GatherMask(kGatherBlue, 1),
                  blue2 = GatherMask(kGatherBlue, 2);
    const __m128i green0 = GatherMask(kGatherGreen, 0), green1 = GatherMask(kGatherGreen, 1),
                  green2 = GatherMask(kGatherGreen, 2);
    const __m128i red0 = GatherMask(kGatherRed, 0), red1 = GatherMask(kGatherRed, 1), red2 = GatherMask(kGatherRed, 2);
    // Grey k goes to bytes 3k, 3k + 1 and 3k + 2 of the 48 written.
    const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    const __m128i blueGreenWeights = _mm_set1_epi32(static_cast<int>(wb | (wg << 16)));
    const __m128i redWeight = _mm_set1_epi32(static_cast<int>(wr));
    const __m128 half = _mm_set1_ps(0.5f), inverse = _mm_set1_ps(1.0f / kFullGrey);
    DWORD x = 0;
    for (; x + 16 <= count; x += 16, from += 48, to += Pixels ? 48 : 16) {
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), complement);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)), complement);
        const __m128i c = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32)), complement);
        const __m128i blue = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, blue0), _mm_shuffle_epi8(b, blue1)),
                                          _mm_shuffle_epi8(c, blue2));
        const __m128i green = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, green0), _mm_shuffle_epi8(b, green1)),
                                           _mm_shuffle_epi8(c, green2));
        const __m128i red =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, red0), _mm_shuffle_epi8(b, red1)), _mm_shuffle_epi8(c, red2));
        __m128i quarters[4];
        for (int half16 = 0; half16 < 2; ++half16) {
            const __m128i b16 = half16 ? _mm_unpackhi_epi8(blue, zero) : _mm_unpacklo_epi8(blue, zero);
            const __m128i g16 = half16 ? _mm_unpackhi_epi8(green, zero) : _mm_unpacklo_epi8(green, zero);
            const __m128i r16 = half16 ? _mm_unpackhi_epi8(red, zero) : _mm_unpacklo_epi8(red, zero);
            for (int quarter = 0; quarter < 2; ++quarter) {
                const __m128i bg = quarter ? _mm_unpackhi_epi16(b16, g16) : _mm_unpacklo_epi16(b16, g16);
                const __m128i r32 = quarter ? _mm_unpackhi_epi16(r16, zero) : _mm_unpacklo_epi16(r16, zero);
                const __m128i sum = _mm_add_epi32(_mm_madd_epi16(bg, blueGreenWeights), _mm_madd_epi16(r32, redWeight));
                const __m128 q = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(sum), half), inverse);
                quarters[2 * half16 + quarter] = _mm_cvttps_epi32(q);
            }
        }
        const __m128i grey =
            _mm_packus_epi16(_mm_packs_epi32(quarters[0], quarters[1]), _mm_packs_epi32(quarters[2], quarters[3]));
        if constexpr (Pixels) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(grey, spread0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_shuffle_epi8(grey, spread1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), _mm_shuffle_epi8(grey, spread2));
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), grey);
        }
    }
    GreyRowScalar<Pixels>(from, to, count - x, wr, wg, wb, flip);
}

// Bytes 0..15 from `at` in the low half and bytes 48..63 in the high half: the same bytes of two runs of
// sixteen pixels.
__attribute__((target("avx2"))) inline __m256i RunPair(const BYTE* at)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The sixteen-pixel loop's gather pattern in both halves of a 256-bit register.
__attribute__((target("avx2"))) inline __m256i GatherMaskBoth(GatherChannel channel, int block)
{
    return _mm256_broadcastsi128_si256(GatherMask(channel, block));
}

// One grey byte per pixel, thirty-two pixels (96 bytes) at a time: the sixteen-pixel loop's shuffles and
// arithmetic in both halves of 256-bit registers (the first sixteen pixels in the low half, the next
// sixteen in the high half), so each grey is the same. The sixteen-pixel loop takes the rest of the row.
__attribute__((target("avx2"))) void GreyBytesAvx2(const BYTE* from, BYTE* to, DWORD count, uint32_t wr, uint32_t wg,
                                                   uint32_t wb, BYTE flip)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i complement = _mm256_set1_epi8(static_cast<char>(flip));
    const __m256i blue0 = GatherMaskBoth(kGatherBlue, 0), blue1 = GatherMaskBoth(kGatherBlue, 1),
                  blue2 = GatherMaskBoth(kGatherBlue, 2);
    const __m256i green0 = GatherMaskBoth(kGatherGreen, 0), green1 = GatherMaskBoth(kGatherGreen, 1),
                  green2 = GatherMaskBoth(kGatherGreen, 2);
    const __m256i red0 = GatherMaskBoth(kGatherRed, 0), red1 = GatherMaskBoth(kGatherRed, 1),
                  red2 = GatherMaskBoth(kGatherRed, 2);
    const __m256i blueGreenWeights = _mm256_set1_epi32(static_cast<int>(wb | (wg << 16)));
    const __m256i redWeight = _mm256_set1_epi32(static_cast<int>(wr));
    const __m256 half = _mm256_set1_ps(0.5f), inverse = _mm256_set1_ps(1.0f / kFullGrey);
    DWORD x = 0;
    for (; x + 32 <= count; x += 32, from += 96, to += 32) {
        const __m256i a = _mm256_xor_si256(RunPair(from), complement);
        const __m256i b = _mm256_xor_si256(RunPair(from + 16), complement);
        const __m256i c = _mm256_xor_si256(RunPair(from + 32), complement);
        const __m256i blue =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, blue0), _mm256_shuffle_epi8(b, blue1)),
                            _mm256_shuffle_epi8(c, blue2));
        const __m256i green =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, green0), _mm256_shuffle_epi8(b, green1)),
                            _mm256_shuffle_epi8(c, green2));
        const __m256i red = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, red0), _mm256_shuffle_epi8(b, red1)),
                                            _mm256_shuffle_epi8(c, red2));
        __m256i quarters[4];
        for (int half16 = 0; half16 < 2; ++half16) {
            const __m256i b16 = half16 ? _mm256_unpackhi_epi8(blue, zero) : _mm256_unpacklo_epi8(blue, zero);
            const __m256i g16 = half16 ? _mm256_unpackhi_epi8(green, zero) : _mm256_unpacklo_epi8(green, zero);
            const __m256i r16 = half16 ? _mm256_unpackhi_epi8(red, zero) : _mm256_unpacklo_epi8(red, zero);
            for (int quarter = 0; quarter < 2; ++quarter) {
                const __m256i bg = quarter ? _mm256_unpackhi_epi16(b16, g16) : _mm256_unpacklo_epi16(b16, g16);
                const __m256i r32 = quarter ? _mm256_unpackhi_epi16(r16, zero) : _mm256_unpacklo_epi16(r16, zero);
                const __m256i sum =
                    _mm256_add_epi32(_mm256_madd_epi16(bg, blueGreenWeights), _mm256_madd_epi16(r32, redWeight));
                const __m256 q = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(sum), half), inverse);
                quarters[2 * half16 + quarter] = _mm256_cvttps_epi32(q);
            }
        }
        // The packs work within each half, undoing the unpacks' order there.
        const __m256i grey = _mm256_packus_epi16(_mm256_packs_epi32(quarters[0], quarters[1]),
                                                 _mm256_packs_epi32(quarters[2], quarters[3]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), grey);
    }
    GreyRowSsse3<false>(from, to, count - x, wr, wg, wb, flip);
}
#endif

// The grey row of byte weights, with the fastest loop the processor runs: grey pixels, or with `Pixels`
// false one grey byte per pixel.
template <bool Pixels = true>
void GreyRow(const BYTE* from, BYTE* to, DWORD count, uint32_t wr, uint32_t wg, uint32_t wb, BYTE flip)
{
#ifdef KESTROVA_GREY_SSSE3
    // Each block of 48 bytes is read whole before it is written, so a picture converted into itself
    // (one row for both) is safe too.
    static const bool ssse3 = __builtin_cpu_supports("ssse3"), avx2 = __builtin_cpu_supports("avx2");
    if (!Pixels && avx2) {
        GreyBytesAvx2(from, to, count, wr, wg, wb, flip);
        return;
    }
    if (ssse3) {
        GreyRowSsse3<Pixels>(from, to, count, wr, wg, wb, flip);
        return;
    }
#endif
    GreyRowScalar<Pixels>(from, to, count, wr, wg, wb, flip);
}

// Steps the kernel progress `total` times in all, spread evenly over `parts` parts of the work.
class ProgressSpread {
public:
    ProgressSpread(DWORD total, DWORD parts) : m_total(total), m_parts(parts) {}
    void PartDone()
    {
        ++m_done;
        const uint64_t due = uint64_t(m_total) * m_done / m_parts;
        for (; m_stepped < due; ++m_stepped) KRTStepProgress();
    }

private:
    DWORD m_total, m_parts, m_done = 0;
    uint64_t m_stepped = 0;
};

} // namespace

CReliefObject::CReliefObject() = default;

CReliefObject::~CReliefObject() { delete m_resampledImage; }

void CReliefObject::SetSourceImage(CxImage* image)
{
    m_sourceImage = image;
    m_placingFlip = -1;
}
void CReliefObject::SetGrayImage(CxImage* image)
{
    m_grayImage = image;
    m_placingFlip = -1;
}
CxImage* CReliefObject::GetGrayImage() const { return m_grayImage; }
CxImage* CReliefObject::GetSourceImage() const { return m_sourceImage; }

void CReliefObject::SetWeights(int32_t red, int32_t green, int32_t blue)
{
    m_redWeight = red;
    m_greenWeight = green;
    m_blueWeight = blue;
    m_placingFlip = -1;
}

void CReliefObject::PlacingGreyRow(const BYTE* from, BYTE* to, DWORD count) const
{
    GreyRow<false>(from, to, count, uint32_t(m_redWeight), uint32_t(m_greenWeight), uint32_t(m_blueWeight),
                   static_cast<BYTE>(m_placingFlip));
}

bool CReliefObject::HasMatchingImages() const
{
    return m_sourceImage != nullptr && m_grayImage != nullptr && m_sourceImage->IsValid() && m_grayImage->IsValid() &&
           m_sourceImage->GetWidth() == m_grayImage->GetWidth() &&
           m_sourceImage->GetHeight() == m_grayImage->GetHeight();
}

bool CReliefObject::MakeGrayImage(int invert)
{
    m_placingFlip = -1;
    if (!HasMatchingImages()) return false;
    KRTStepProgress();
    const DWORD width = m_sourceImage->GetWidth(), height = m_sourceImage->GetHeight();
    KRTStepProgress();
    // 255 - c of a byte is its complement.
    const BYTE flip = invert ? 0xFF : 0x00;
    const int32_t wr = m_redWeight, wg = m_greenWeight, wb = m_blueWeight;
    const bool byteWeights = std::min({wr, wg, wb}) >= 0 && std::max({wr, wg, wb}) <= 255;
    if (byteWeights && m_sourceImage->GetBpp() == 24 && m_grayImage->GetBpp() == 24) {
        // Both pictures' own rows: rows are independent, so they run on all threads.
        const CxImage& source = *m_sourceImage;
        CxImage& grey = *m_grayImage;
        // Parts of 256 rows: a thread's rows fill about one huge page, so threads do not fault the same page.
        const int rows = 256, parts = int((height + rows - 1) / rows);
        CREWRunEach(parts, CREWThreads() - 1, [&](int part) {
            const DWORD end = std::min<DWORD>(height, DWORD(part + 1) * rows);
            for (DWORD y = DWORD(part) * rows; y < end; ++y)
                GreyRow(source.GetBits(y), grey.GetBits(y), width, uint32_t(wr), uint32_t(wg), uint32_t(wb), flip);
        });
        KRTStepProgress();
        return true;
    }
    RowReader source(*m_sourceImage);
    RowWriter grey(*m_grayImage);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* from = source.Row(y);
        BYTE* to = grey.Begin(y);
        if (byteWeights) {
            GreyRow(from, to, width, uint32_t(wr), uint32_t(wg), uint32_t(wb), flip);
        } else {
            for (DWORD x = 0; x < width; ++x, from += 3, to += 3) {
                const int64_t s =
                    int64_t(from[0] ^ flip) * wb + int64_t(from[1] ^ flip) * wg + int64_t(from[2] ^ flip) * wr;
                // Integer division truncates toward zero as the double formula does; the pixel keeps the low byte.
                PutGrey(to, static_cast<BYTE>(static_cast<uint64_t>(s / kFullGrey)));
            }
        }
        grey.End(y);
    }
    KRTStepProgress();
    return true;
}

bool CReliefObject::MakeReliefGray(int useColorFilter, const int32_t flags[RELIEF_FILTER_COLOURS], int invert)
{
    return useColorFilter == 0 ? MakeGrayImage(invert) : ColorFilterToGray(flags, invert);
}

bool CReliefObject::InvertGrayImage()
{
    if (m_grayImage == nullptr || !m_grayImage->IsValid()) return false;
    const DWORD width = m_grayImage->GetWidth(), height = m_grayImage->GetHeight();
    RowWriter grey(*m_grayImage);
    for (DWORD y = 0; y < height; ++y) {
        BYTE* row = grey.Begin(y);
        for (size_t i = 0; i < size_t(width) * 3; ++i) row[i] = static_cast<BYTE>(255 - row[i]);
        grey.End(y);
    }
    return true;
}

bool CReliefObject::ThresholdToBlackWhite(unsigned int threshold, int tone)
{
    if (!HasMatchingImages()) return false;
    const DWORD width = m_grayImage->GetWidth(), height = m_grayImage->GetHeight();
    // m > t with m = sum / 3 is sum > 3t, exactly, in integers.
    const int64_t limit = 3 * int64_t(threshold);
    RowReader source(*m_sourceImage);
    RowWriter grey(*m_grayImage);
    // One progress step per column of the picture, spread over its rows.
    ProgressSpread progress(width, height);
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* from = source.Row(y);
        BYTE* to = grey.Begin(y);
        for (DWORD x = 0; x < width; ++x, from += 3, to += 3) {
            const int64_t sum = int64_t(from[0]) + from[1] + from[2];
            const int64_t value = tone ? sum : kFullGrey - sum;
            PutGrey(to, value > limit ? 255 : 0);
        }
        grey.End(y);
        progress.PartDone();
    }
    return true;
}

bool CReliefObject::ThresholdGrayImage(unsigned int threshold)
{
    if (m_grayImage == nullptr || !m_grayImage->IsValid()) return false;
    KRTStepProgress();
    const DWORD width = m_grayImage->GetWidth(), height = m_grayImage->GetHeight();
    const int64_t limit = 3 * int64_t(threshold);
    RowWriter grey(*m_grayImage);
    for (DWORD y = 0; y < height; ++y) {
        BYTE* row = grey.Begin(y);
        for (DWORD x = 0; x < width; ++x, row += 3) {
            const int64_t sum = int64_t(row[0]) + row[1] + row[2];
            PutGrey(row, sum > limit ? 255 : 0);
        }
        grey.End(y);
    }
    return true;
}

bool CReliefObject::CollectColors(CxImage* image, ColorArray& colors)
{
    if (image == nullptr) return false;
    std::unordered_set<uint32_t> known;
    for (const RGBQUAD& c : colors) known.insert(KeyOf(c));
    const RGBQUAD first = image->GetPixelColor(0, 0, true);
    colors.push_back(first);
    known.insert(KeyOf(first));
    const long width = long(image->GetWidth()), height = long(image->GetHeight());
    uint32_t last = KeyOf(first);
    for (long x = 0; x < width; ++x) {
        for (long y = 0; y < height; ++y) {
            const RGBQUAD c = image->GetPixelColor(x, y, true);
            const uint32_t key = KeyOf(c);
            if (key == last) continue;
            last = key;
            if (known.insert(key).second) colors.push_back(c);
        }
    }
    return true;
}

bool CReliefObject::QuantizeGrayImage(ColorArray& colours)
{
    if (!m_grayImage->DecreaseBpp(8, false, nullptr, RELIEF_FILTER_COLOURS) || !m_grayImage->IncreaseBpp(24))
        return false;
    return CollectColors(m_grayImage, colours);
}

namespace {

// Keys of the colours whose flag is set, among the first min(count, 32).
std::unordered_set<uint32_t> MaskedColours(const ColorArray& colours, const int32_t* flags)
{
    std::unordered_set<uint32_t> masked;
    const size_t count = std::min<size_t>(colours.size(), RELIEF_FILTER_COLOURS);
    for (size_t i = 0; i < count; ++i)
        if (flags[i] != 0) masked.insert(KeyOf(colours[i]));
    return masked;
}

} // namespace

bool CReliefObject::ColorFilterToBlackWhite(const int32_t flags[RELIEF_FILTER_COLOURS])
{
    if (flags == nullptr || m_grayImage == nullptr || !m_grayImage->IsValid()) return false;
    ColorArray colours;
    if (!QuantizeGrayImage(colours)) return false;
    const std::unordered_set<uint32_t> masked = MaskedColours(colours, flags);
    const DWORD width = m_grayImage->GetWidth(), height = m_grayImage->GetHeight();
    for (DWORD y = 0; y < height; ++y) {
        BYTE* row = m_grayImage->GetBits(y);
        for (DWORD x = 0; x < width; ++x, row += 3) {
            const uint32_t key = KeyOf(row[0], row[1], row[2]);
            // Masked colours turn black; black stays black; everything else turns white.
            PutGrey(row, key == 0 || masked.count(key) ? 0 : 255);
        }
    }
    return true;
}

bool CReliefObject::ColorFilterToGray(const int32_t flags[RELIEF_FILTER_COLOURS], int invert)
{
    if (flags == nullptr || !HasMatchingImages()) return false;
    ColorArray colours;
    if (!QuantizeGrayImage(colours)) return false;
    const std::unordered_set<uint32_t> masked = MaskedColours(colours, flags);
    const DWORD width = m_grayImage->GetWidth(), height = m_grayImage->GetHeight();
    RowReader source(*m_sourceImage);
    std::vector<bool> keep(width);
    for (DWORD y = 0; y < height; ++y) {
        // The grey row is read before the source row: they are one row when the two pictures are one.
        BYTE* to = m_grayImage->GetBits(y);
        for (DWORD x = 0; x < width; ++x) {
            const uint32_t key = KeyOf(to[3 * x], to[3 * x + 1], to[3 * x + 2]);
            keep[x] = key != 0 && !masked.count(key);
        }
        const BYTE* from = source.Row(y);
        for (DWORD x = 0; x < width; ++x, from += 3, to += 3) {
            if (!keep[x]) {
                PutGrey(to, 0);
                continue;
            }
            const int64_t s =
                int64_t(from[2]) * m_redWeight + int64_t(from[1]) * m_greenWeight + int64_t(from[0]) * m_blueWeight;
            int64_t grey = s / kFullGrey;
            if (invert) grey = static_cast<int64_t>(255.0 - static_cast<double>(s) / 255.0 / 3.0);
            PutGrey(to, static_cast<BYTE>(static_cast<uint64_t>(grey)));
        }
    }
    return true;
}
