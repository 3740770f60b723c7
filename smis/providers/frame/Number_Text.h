#pragma once
// Zero-padded numbers in keys and names, written without printf: the
// builders of an enumeration or association request write them for every
// element, and printf cost more than the rest of such a text.
//
//   char* end = Number_Text::put(buf, port, 10, 2);  // "%02u"
//   Number_Text::append(name, de, 16, 2);            // "%02x"

#include <cimple/cimple.h>

#include <cstddef>

namespace cimple {

struct Number_Text {
    // At most this many characters are written (a 64-bit value in base 10,
    // or a width up to it).
    static constexpr unsigned MAX = 20;

    // Writes value in base 10 or 16 (lower-case digits unless upper),
    // zero-padded to at least width digits (at most MAX), at out; returns the
    // end (nothing is terminated). The digits are counted first and written
    // in place from the last one.
    static char* put(char* out, unsigned long long value, unsigned base, unsigned width, bool upper = false)
    {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        unsigned n = 1;
        for (unsigned long long rest = value / base; rest; rest /= base)
            ++n;
        const unsigned padded = width < MAX ? width : MAX;
        char* const end = out + (n < padded ? padded : n);
        char* at = end;
        do {
            *--at = digits[value % base];
            value /= base;
        } while (value);
        while (at != out)
            *--at = '0';
        return end;
    }

    // The same, appended to a text.
    static void append(String& text, unsigned long long value, unsigned base, unsigned width)
    {
        char digits[MAX];
        text.append(digits, static_cast<std::size_t>(put(digits, value, base, width) - digits));
    }
};

}  // namespace cimple
