#pragma once
// A text written piece by piece into a room of N bytes on the stack, the
// way snprintf would write it into a buffer of that size: whatever goes
// beyond N - 1 characters is cut. The builders of the most numerous
// instances write their keys and names with it rather than with printf,
// which cost more than the rest of such a text.
//
//   Fixed_Text<64> name;                                  // "%-8s+%-16s+%04X"
//   name.left("VELDARO", 8).put('+').left(code, 16).put('+').hex(pool, 4, true);
//   e.Name.set(name.str());

#include <cimple/cimple.h>

#include <cstddef>
#include <cstring>

#include "Number_Text.h"

namespace cimple {

template <std::size_t N>
class Fixed_Text {
    static_assert(N > 0, "a room holds at least the terminator");

public:
    // Characters as they are ("%s", a literal); null writes nothing.
    Fixed_Text& put(const char* text)
    {
        return text ? put(text, std::strlen(text)) : *this;
    }
    Fixed_Text& put(const String& text) { return put(text.c_str()); }
    Fixed_Text& put(char c)
    {
        if (_size < N - 1)
            _text[_size++] = c;
        return *this;
    }
    Fixed_Text& put(const char* text, std::size_t n)
    {
        const std::size_t room = N - 1 - _size;
        if (n > room)
            n = room;
        if (n > 0)
            std::memcpy(_text + _size, text, n);
        _size += n;
        return *this;
    }

    // The text left-aligned and padded with spaces to width ("%-*s").
    Fixed_Text& left(const char* text, std::size_t width)
    {
        const std::size_t n = text ? std::strlen(text) : 0;
        put(text, n);
        if (n < width) {
            const std::size_t room = N - 1 - _size;
            const std::size_t pad = width - n < room ? width - n : room;
            std::memset(_text + _size, ' ', pad);
            _size += pad;
        }
        return *this;
    }

    // Unsigned numbers zero-padded to width: "%0*u", "%0*x", "%0*X".
    Fixed_Text& dec(unsigned long long value, unsigned width) { return number(value, 10, width, false); }
    Fixed_Text& hex(unsigned long long value, unsigned width, bool upper = false)
    {
        return number(value, 16, width, upper);
    }

    // A signed number zero-padded to width, its sign counted in it ("%0*d").
    Fixed_Text& sdec(long long value, unsigned width)
    {
        if (value >= 0)
            return dec(static_cast<unsigned long long>(value), width);
        put('-');
        return dec(0ull - static_cast<unsigned long long>(value), width > 0 ? width - 1 : 0);
    }

    std::size_t size() const { return _size; }
    const char* c_str()
    {
        _text[_size] = '\0';
        return _text;
    }
    String str() const { return String(_text, _size); }

private:
    Fixed_Text& number(unsigned long long value, unsigned base, unsigned width, bool upper)
    {
        // Written in place when the room holds any number, else cut as it goes in.
        if (N - 1 - _size >= Number_Text::MAX) {
            _size = static_cast<std::size_t>(Number_Text::put(_text + _size, value, base, width, upper) - _text);
            return *this;
        }
        char digits[Number_Text::MAX];
        const char* end = Number_Text::put(digits, value, base, width, upper);
        return put(digits, static_cast<std::size_t>(end - digits));
    }

    char _text[N];
    std::size_t _size = 0;
};

}  // namespace cimple
