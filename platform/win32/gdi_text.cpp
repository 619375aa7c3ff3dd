// Text: Liberation Sans through FreeType (DejaVu Sans for the characters it
// lacks), measured and drawn by the rules gdi.h states.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/gdi_internal.h"

namespace win32_internal::gdi {

namespace {

// Liberation Sans takes the measures of the narrow sans-serif the dialog templates were laid out in, so labels
// fit their controls; DejaVu Sans, with many more characters, draws what it lacks.
constexpr const char* regularFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
// Paths are absolute, and a file that cannot be opened is not an error: FaceAt works with
// whichever of the files it gets.
constexpr const char* boldFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf";
constexpr const char* fallbackRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* fallbackBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// What a LOGFONT height of 0 stands for: the stock font's em.
constexpr int defaultEm = 11;
// Larger ems are drawn at this size: no dialog needs more, and glyphs stay small.
constexpr int largestEm = 1024;
// Measures without the font file.
constexpr int fallbackAdvance = 6;

// Weights below FW_BOLD (700) use the regular files, so 600 looks regular.
bool IsBold(const LOGFONTW& font) { return font.lfWeight >= FW_BOLD; }

// Mixes one colour channel by a coverage of 0 to 255; adding 127 rounds to the nearest value.
// Black (0) over white (255) at coverage 64 gives (0 + 255 * 191 + 127) / 255 = 191. Coverage 0
// returns `under` and 255 returns `over` exactly.
int Blend(int over, int under, int coverage) { return (over * coverage + under * (255 - coverage) + 127) / 255; }

} // namespace

// One weight at one em, with both FreeType faces set to that size. Advances are cached here
// because they hold for this size only.
struct TextEngine::Face {
    FT_Face face = nullptr;     // null without the font file
    FT_Face fallback = nullptr; // for characters `face` lacks; null without its file
    FontMetrics metrics;
    std::unordered_map<wchar_t, int> advances;

    ~Face()
    {
        if (face != nullptr) FT_Done_Face(face);
        if (fallback != nullptr) FT_Done_Face(fallback);
    }
    // The face that draws the character: the main one when it has it, else the fallback when that has it.
    FT_Face For(wchar_t c) const
    {
        // Glyph index 0 means the face lacks the character. When neither face has it the main one
        // is returned, and FreeType then loads that face's glyph 0.
        if (face == nullptr || FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) != 0 || fallback == nullptr ||
            FT_Get_Char_Index(fallback, static_cast<FT_ULong>(c)) == 0)
            return face;
        return fallback;
    }
};

struct TextEngine::Library {
    FT_Library library = nullptr;
    // Keyed by weight and em. Entries stay until the library goes, so the Face pointers handed out
    // by FaceAt remain valid.
    std::map<std::pair<bool, int>, std::unique_ptr<Face>> faces;
    std::map<std::pair<bool, LONG>, int> ems; // cell heights asked for, and the em that fits each

    ~Library()
    {
        // Faces must be closed before their library. Members are destroyed only after this body
        // has run, so without the clear each ~Face would close a face that FT_Done_FreeType had
        // already destroyed.
        faces.clear();
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

TextEngine::TextEngine() : m_library(std::make_unique<Library>())
{
    // With a null library FaceAt still returns faces, but without files: they carry the default
    // measures and draw nothing.
    if (FT_Init_FreeType(&m_library->library) != 0) {
        m_library->library = nullptr;
        return;
    }
    // The classic TrueType hinting, which fits stems to whole pixels across as well as down: crisp small text,
    // as dialogs show it.
    FT_UInt classic = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(m_library->library, "truetype", "interpreter-version", &classic);
}

// Defined here, where Library is complete, because unique_ptr needs the full type to delete it.
TextEngine::~TextEngine() = default;

TextEngine::Face* TextEngine::FaceAt(bool bold, int em)
{
    auto& slot = m_library->faces[{bold, em}];
    if (slot) return slot.get();
    // The slot is filled before the files are opened, so a size whose files fail to open is
    // remembered too and not tried again.
    slot = std::make_unique<Face>();
    auto open = [this, em](const char* file) -> FT_Face {
        FT_Face face = nullptr;
        if (m_library->library == nullptr || FT_New_Face(m_library->library, file, 0, &face) != 0) return nullptr;
        // Width 0 makes FreeType use the height for both. A face that refuses the size is closed
        // here, as nothing else would own it.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0) return face;
        FT_Done_Face(face);
        return nullptr;
    };
    // Without Liberation Sans, DejaVu Sans draws everything (dialogs then grow with its wider letters).
    slot->face = open(bold ? boldFile : regularFile);
    slot->fallback = open(bold ? fallbackBoldFile : fallbackRegularFile);
    if (slot->face == nullptr) std::swap(slot->face, slot->fallback);
    if (slot->face == nullptr) return slot.get();
    // FreeType gives both measures in 1/64 pixel, and they are rounded up: 650 becomes (650 + 63)
    // >> 6 = 11. The descender is negative below the baseline, hence the sign change.
    slot->metrics.ascent = static_cast<int>((slot->face->size->metrics.ascender + 63) >> 6);
    slot->metrics.descent = static_cast<int>((-slot->face->size->metrics.descender + 63) >> 6);
    return slot.get();
}

// Turns a LOGFONT height into an em. A negative height is the em itself; a positive one is the
// height of the whole cell, for which the em has to be searched.
int TextEngine::EmFor(bool bold, LONG height)
{
    if (height == 0) return defaultEm;
    // Widened first, because negating the lowest LONG would overflow.
    if (height < 0) return static_cast<int>(std::min<int64_t>(-static_cast<int64_t>(height), largestEm));
    auto known = m_library->ems.find({bold, height});
    if (known != m_library->ems.end()) return known->second;
    // The largest em whose cell fits the height; cell heights grow with the em.
    int low = 1, high = static_cast<int>(std::min<LONG>(height, largestEm));
    // `middle` rounds up so that the range always shrinks: with low 12 and high 13 it tries 13,
    // while rounding down would try 12 again and loop for ever if 12 fits. When no larger em fits,
    // 1 is returned untested.
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (FaceAt(bold, middle)->metrics.Height() <= height)
            low = middle;
        else
            high = middle - 1;
    }
    // Remembered because each step of the search may open the font files at another size.
    m_library->ems[{bold, height}] = low;
    return low;
}

TextEngine::Face* TextEngine::FaceFor(const LOGFONTW& font)
{
    const bool bold = IsBold(font);
    return FaceAt(bold, EmFor(bold, font.lfHeight));
}

FontMetrics TextEngine::Metrics(const LOGFONTW& font) { return FaceFor(font)->metrics; }

// Width in whole pixels, cached in the face. Measuring and drawing both take it from here, so text
// comes out as wide as it was measured.
int TextEngine::Advance(const LOGFONTW& font, wchar_t c)
{
    Face* face = FaceFor(font);
    auto it = face->advances.find(c);
    if (it != face->advances.end()) return it->second;
    int advance = fallbackAdvance;
    // The advance is in 1/64 pixel and rounds to the nearest pixel: 370 becomes (370 + 32) >> 6 =
    // 6.
    if (FT_Face drawn = face->For(c);
        drawn != nullptr && FT_Load_Char(drawn, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((drawn->glyph->advance.x + 32) >> 6);
    face->advances.emplace(c, advance);
    return advance;
}

void TextEngine::Draw(Pixels& pixels, const LOGFONTW& font, int x, int top, const wchar_t* text, int count,
                      const int* dx, COLORREF colour, const RECT& clip)
{
    Face* face = FaceFor(font);
    // Pixels leaves coordinate checks to its caller; cutting the clip to the target here keeps
    // each Get and Set below inside it.
    const RECT area = ClipToPixels(pixels, clip);
    const int baseline = top + face->metrics.ascent;
    const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    int penX = x;
    for (int i = 0; i < count; ++i) {
        // This has to come before the load below: Advance may load a glyph into the same face's
        // slot, which would overwrite the rendered bitmap.
        const int advance = dx != nullptr ? dx[i] : Advance(font, text[i]);
        FT_Face drawn = face->For(text[i]);
        if (drawn != nullptr &&
            FT_Load_Char(drawn, static_cast<FT_ULong>(text[i]), FT_LOAD_DEFAULT | FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot glyph = drawn->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            // A glyph in another pixel mode is not drawn, but the pen still moves on.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // FreeType counts bitmap_top upwards from the baseline, while rows here go down:
                // with top 20, ascent 11 and bitmap_top 8 the glyph starts at row 31 - 8 = 23.
                const int left = penX + glyph->bitmap_left, glyphTop = baseline - glyph->bitmap_top;
                for (unsigned row = 0; row < bitmap.rows; ++row) {
                    const int py = glyphTop + static_cast<int>(row);
                    if (py < area.top || py >= area.bottom) continue;
                    const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                    for (unsigned column = 0; column < bitmap.width; ++column) {
                        const int px = left + static_cast<int>(column);
                        const int a = coverage[column];
                        if (a == 0 || px < area.left || px >= area.right) continue;
                        const COLORREF under = pixels.Get(px, py);
                        pixels.Set(px, py,
                                   RGB(Blend(red, GetRValue(under), a), Blend(green, GetGValue(under), a),
                                       Blend(blue, GetBValue(under), a)));
                    }
                }
            }
        }
        penX += advance;
    }
}

} // namespace win32_internal::gdi

using namespace win32_internal::gdi;

namespace {

// Adds up the advances that Draw steps by when it gets no dx; there is no kerning. The GDI lock
// must be held, as a new character changes the face's cache.
int Width(Gdi& gdi, const LOGFONTW& font, const wchar_t* text, int count)
{
    int width = 0;
    for (int i = 0; i < count; ++i) width += gdi.text.Advance(font, text[i]);
    return width;
}

// Text to draw on one line: '&' prefixes taken out, with the position of the underlined character.
struct Line {
    std::wstring text;
    // Index into `text` after the prefixes are gone; -1 for none.
    int underlined = -1;
};

// "R&D && &X" becomes "RD & X": the first mark sets the underline to 1, the doubled '&' leaves one
// plain '&', and the later mark moves the underline to 5, so the last mark wins.
Line Unprefixed(const std::wstring& raw, bool prefixes)
{
    Line line;
    if (!prefixes) {
        line.text = raw;
        return line;
    }
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != L'&') {
            line.text += raw[i];
            continue;
        }
        // A single '&' at the end marks nothing and is dropped.
        if (i + 1 >= raw.size()) break;
        if (raw[i + 1] != L'&') line.underlined = static_cast<int>(line.text.size());
        line.text += raw[++i];
    }
    return line;
}

// CR, LF and CR LF each end one line, and what follows the last break is a line too: "a\r\nb\n"
// gives "a", "b" and an empty line. With DT_SINGLELINE the break characters stay in the text.
// Prefixes are removed after splitting, so each line has its own underline.
std::vector<Line> LinesOf(const wchar_t* text, int count, UINT format)
{
    const bool prefixes = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(Unprefixed(std::wstring(text, static_cast<size_t>(count)), prefixes));
        return lines;
    }
    std::wstring current;
    for (int i = 0; i < count; ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            lines.push_back(Unprefixed(current, prefixes));
            current.clear();
            if (text[i] == L'\r' && i + 1 < count && text[i + 1] == L'\n') ++i;
        } else {
            current += text[i];
        }
    }
    lines.push_back(Unprefixed(current, prefixes));
    return lines;
}

// Breaks one line at spaces so that each piece fits `width`: the longest run of words that fits (at least one
// word), the spaces at each break dropped; the underlined character follows its piece.
std::vector<Line> BrokenAtWords(Gdi& gdi, const LOGFONTW& font, const Line& line, int width)
{
    // With advances of 6 and a width of 40, "one two three" measures 78. The space at 3 fits (18)
    // and the one at 7 does not (42), so "one" is cut off; "two three" (54) then breaks after
    // "two", and "three" (30) fits. An empty line gives one empty piece, so blank lines keep their
    // height.
    std::vector<Line> pieces;
    const std::wstring& text = line.text;
    size_t start = 0;
    while (true) {
        size_t end = text.size();
        if (Width(gdi, font, text.c_str() + start, static_cast<int>(end - start)) > width) {
            // The last break whose words fit; the first word's end when none does.
            size_t fit = std::wstring::npos;
            for (size_t space = text.find(L' ', start); space != std::wstring::npos;
                 space = text.find(L' ', space + 1)) {
                // A space at `start` itself is no break, since it would give an empty piece.
                if (space > start && Width(gdi, font, text.c_str() + start, static_cast<int>(space - start)) > width) {
                    // Even the first word is too wide. It is cut at its end and runs past the
                    // width.
                    if (fit == std::wstring::npos) fit = space;
                    break;
                }
                if (space > start) fit = space;
            }
            if (fit != std::wstring::npos) end = fit;
        }
        Line piece;
        piece.text = text.substr(start, end - start);
        if (line.underlined >= static_cast<int>(start) && line.underlined < static_cast<int>(end))
            piece.underlined = line.underlined - static_cast<int>(start);
        pieces.push_back(std::move(piece));
        start = end;
        while (start < text.size() && text[start] == L' ') ++start;
        // Spaces at the end of the line do not start another piece.
        if (start >= text.size()) break;
    }
    return pieces;
}

} // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    // Option bits not handled here are refused rather than ignored, and the count has to fit the
    // int used below.
    if ((options & ~(ETO_OPAQUE | ETO_CLIPPED)) != 0 || (count > 0 && text == nullptr) || count > INT32_MAX)
        return FALSE;
    if ((options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 && rect == nullptr) return FALSE;
    const int n = static_cast<int>(count);
    return WithTarget(dc, [&](Gdi& gdi, Context& context, Pixels& pixels) {
        const COLORREF background = Plain(context.background);
        // Done even without text, so an empty string with ETO_OPAQUE fills a rectangle.
        if (options & ETO_OPAQUE) pixels.Fill(*rect, background);
        if (n == 0) return true;
        const LOGFONTW& font = FontOf(gdi, context);
        int width = 0;
        for (int i = 0; i < n; ++i) width += dx != nullptr ? dx[i] : gdi.text.Advance(font, text[i]);
        const RECT whole{0, 0, pixels.width, pixels.height};
        const RECT clip = (options & ETO_CLIPPED) ? *rect : whole;
        // The background goes down before the glyphs, because their edges blend with what lies
        // beneath. Its width follows dx when given.
        if (context.backgroundMode == OPAQUE) {
            const RECT cell{x, y, x + width, y + gdi.text.Metrics(font).Height()};
            const RECT shown{std::max(cell.left, clip.left), std::max(cell.top, clip.top),
                             std::min(cell.right, clip.right), std::min(cell.bottom, clip.bottom)};
            pixels.Fill(shown, background);
        }
        gdi.text.Draw(pixels, font, x, y, text, n, dx, Plain(context.text), clip);
        return true;
    });
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    // Checked before the cast, which would turn a negative count into a huge one.
    if (count < 0) return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    if (rect == nullptr || (text == nullptr && count != 0)) return 0;
    if (count < 0) count = static_cast<int>(std::wcslen(text));
    const std::vector<Line> given = LinesOf(text, count, format);
    const RECT box = *rect;
    int result = 0;
    // Measuring and drawing share this layout, so they agree on line breaks and on the return
    // value. Null `pixels` means measure only.
    auto layout = [&](Gdi& gdi, Context& context, Pixels* pixels) {
        const LOGFONTW& font = FontOf(gdi, context);
        std::vector<Line> lines;
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (const Line& line : given)
                for (Line& piece : BrokenAtWords(gdi, font, line, box.right - box.left))
                    lines.push_back(std::move(piece));
        } else {
            lines = given;
        }
        const FontMetrics metrics = gdi.text.Metrics(font);
        const int cell = metrics.Height();
        const int total = cell * static_cast<int>(lines.size());
        LONG top = box.top;
        if (format & DT_SINGLELINE) {
            // FloorDiv rounds down for text taller than the box as well: box height 11 and cell 14
            // give -2, where plain division gives -1.
            if (format & DT_VCENTER)
                top = box.top + FloorDiv(box.bottom - box.top - cell, 2);
            else if (format & DT_BOTTOM)
                top = box.bottom - cell;
        }
        // With vertical alignment the result is the distance from the box's top to the text's
        // bottom: a centred cell of 14 in a box of 20 gives 3 + 14 = 17. Otherwise it is the
        // height of the lines.
        result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - box.top + total : total;
        int widest = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            const int n = static_cast<int>(line.text.size());
            const int width = Width(gdi, font, line.text.c_str(), n);
            widest = std::max(widest, width);
            if (pixels == nullptr) continue;
            LONG left = box.left;
            if (format & DT_CENTER)
                left = box.left + FloorDiv(box.right - box.left - width, 2);
            else if (format & DT_RIGHT)
                left = box.right - width;
            const LONG lineTop = top + static_cast<LONG>(i) * cell;
            const RECT whole{0, 0, pixels->width, pixels->height};
            const RECT clip = (format & DT_NOCLIP) ? whole : box;
            if (context.backgroundMode == OPAQUE) {
                const RECT shown{std::max(left, clip.left), std::max(lineTop, clip.top),
                                 std::min(left + width, clip.right), std::min(lineTop + cell, clip.bottom)};
                pixels->Fill(shown, Plain(context.background));
            }
            gdi.text.Draw(*pixels, font, left, lineTop, line.text.c_str(), n, nullptr, Plain(context.text), clip);
            if (line.underlined >= 0) {
                const LONG from = left + Width(gdi, font, line.text.c_str(), line.underlined);
                const LONG to = from + gdi.text.Advance(font, line.text[static_cast<size_t>(line.underlined)]);
                // One row is left free between the baseline and the underline.
                const LONG under = lineTop + metrics.ascent + 1;
                const RECT mark{std::max(from, clip.left), std::max(under, clip.top), std::min(to, clip.right),
                                std::min(under + 1, clip.bottom)};
                pixels->Fill(mark, Plain(context.text));
            }
        }
        // Only the right and bottom edges change, even when the text is aligned otherwise.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
        }
        return true;
    };
    // Measuring needs only a live context, so it also works for the screen's, which WithTarget
    // refuses. WithTarget takes the same lock, so it must not be called from inside this block.
    if (format & DT_CALCRECT) {
        Gdi& gdi = State();
        std::lock_guard<std::mutex> lock(gdi.mutex);
        Object* object = gdi.Find(dc, Kind::context);
        if (object == nullptr) return 0;
        layout(gdi, object->context, nullptr);
        return result;
    }
    const BOOL drawn =
        WithTarget(dc, [&](Gdi& gdi, Context& context, Pixels& pixels) { return layout(gdi, context, &pixels); });
    return drawn ? result : 0;
}

// Measures the text as one line: '&' and line breaks count as ordinary characters. The height is
// the font's even for an empty text.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
    if (size == nullptr || count < 0 || (count > 0 && text == nullptr)) return FALSE;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const Object* object = gdi.Find(dc, Kind::context);
    if (object == nullptr) return FALSE;
    const LOGFONTW& font = FontOf(gdi, object->context);
    *size = SIZE{Width(gdi, font, text, count), gdi.text.Metrics(font).Height()};
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics)
{
    if (metrics == nullptr) return FALSE;
    Gdi& gdi = State();
    std::lock_guard<std::mutex> lock(gdi.mutex);
    const Object* object = gdi.Find(dc, Kind::context);
    if (object == nullptr) return FALSE;
    const LOGFONTW& font = FontOf(gdi, object->context);
    const FontMetrics measures = gdi.text.Metrics(font);
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = measures.Height();
    metrics->tmAscent = measures.ascent;
    metrics->tmDescent = measures.descent;
    // The widths of 'x' and 'W' serve as the average and the maximum; they are not computed over
    // the whole font.
    metrics->tmAveCharWidth = gdi.text.Advance(font, L'x');
    metrics->tmMaxCharWidth = gdi.text.Advance(font, L'W');
    // Reports the weight of the face in use, not the one asked for: 600 gives FW_NORMAL and 800
    // gives FW_BOLD.
    metrics->tmWeight = font.lfWeight >= FW_BOLD ? FW_BOLD : FW_NORMAL;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = L' ';
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = L'?';
    metrics->tmBreakChar = L' ';
    metrics->tmCharSet = font.lfCharSet;
    return TRUE;
}
