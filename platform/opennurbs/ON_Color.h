#pragma once
// A colour packed as red + 256 green + 65536 blue (red in the low byte); the
// top byte is kept but not drawn. The value with every bit set is the unset
// colour.

class ON_Color {
public:
    static constexpr unsigned int UnsetColor = 0xFFFFFFFFu;

    ON_Color(unsigned int packed = 0) : m_color(packed) {}
    ON_Color(int red, int green, int blue) { SetRGB(red, green, blue); }
    operator unsigned int() const { return m_color; }
    int Red() const { return static_cast<int>(m_color & 0xFF); }
    int Green() const { return static_cast<int>((m_color >> 8) & 0xFF); }
    int Blue() const { return static_cast<int>((m_color >> 16) & 0xFF); }
    // Sets the three channels (each taken modulo 256); the top byte becomes 0.
    void SetRGB(int red, int green, int blue)
    {
        m_color = static_cast<unsigned int>(red & 0xFF) | static_cast<unsigned int>(green & 0xFF) << 8 |
                  static_cast<unsigned int>(blue & 0xFF) << 16;
    }
    // True for the unset colour.
    bool IsUnset() const { return m_color == UnsetColor; }

private:
    unsigned int m_color;
};
