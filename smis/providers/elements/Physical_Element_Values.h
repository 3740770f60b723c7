#pragma once
// Values shared by the builders of the array's hardware elements
// (enclosures, cards, modules, disks, power supplies, fans, batteries and
// slots): fixed texts, the status properties and printf-style key texts.
//
//   made->Tag.set(Physical_Element_Values::format("DE0x%02x_%s", de, address.c_str()));
//   made->OperationalStatus.set(Physical_Element_Values::statusList(status));

#include <cimple/cimple.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Number_Text.h"

namespace cimple {

struct Physical_Element_Values {
    static constexpr const char* SERVER_NAME = "VELDARO:KESTRIS SMI-S Proxy Server";
    static constexpr const char* MANUFACTURER = "VELDARO";
    static constexpr const char* UNKNOWN_MODEL = "Unknown";
    static constexpr const char* CONTROLLER_ENCLOSURE = "ControllerEnclosure";
    // A unit number that does not apply (all 32 bits set).
    static constexpr std::uint32_t NO_NUMBER = 0xFFFFFFFFu;
    // RemovalConditions: removable while powered / not applicable.
    static constexpr std::uint16_t REMOVABLE_WHEN_ON = 4;
    static constexpr std::uint16_t NOT_REMOVABLE = 2;

    // The one-element OperationalStatus of a unit.
    static Array<uint16> statusList(int status)
    {
        Array<uint16> list;
        list.append(static_cast<uint16>(status));
        return list;
    }

    // An enclosure's OperationalStatus: the first status, then the second
    // when it is above 0 and differs from the first.
    static Array<uint16> statusList(int first, int second)
    {
        Array<uint16> list = statusList(first);
        if (second > 0 && second != first)
            list.append(static_cast<uint16>(second));
        return list;
    }

    // The formatted text (cut at 255 characters; every caller's text is
    // shorter). The conversions the builders use ("%s", "%u", "%x", "%%",
    // with a zero-padded width) are written here without printf, which cost
    // more than the rest of an element's build; any other takes printf.
    [[gnu::format(printf, 1, 2)]] static String format(const char* fmt, ...)
    {
        char buf[256];
        va_list args, again;
        va_start(args, fmt);
        va_copy(again, args);
        std::size_t size = put(buf, sizeof buf, fmt, args);
        if (size == NOT_PLAIN)
            size = static_cast<std::size_t>(std::vsnprintf(buf, sizeof buf, fmt, again));
        va_end(again);
        va_end(args);
        if (size >= sizeof buf)
            size = sizeof buf - 1;
        return String(buf, size);
    }

private:
    static constexpr std::size_t NOT_PLAIN = ~std::size_t(0);

    // Writes fmt into out (room bytes, cut as snprintf cuts) when each of its
    // conversions is "%%" or "%" with an optional "0", width digits and one
    // of s, u, x; returns the characters written, or NOT_PLAIN at the first
    // other conversion (the caller then prints it from a copy of args).
    static std::size_t put(char* out, std::size_t room, const char* fmt, va_list args)
    {
        std::size_t size = 0;
        // Byte by byte: the pieces are a few characters long.
        const auto add = [&](const char* text, std::size_t n) {
            const std::size_t fits = room - 1 - size;
            if (n > fits)
                n = fits;
            for (std::size_t k = 0; k < n; ++k)
                out[size + k] = text[k];
            size += n;
        };
        const auto pad = [&](std::size_t n, std::size_t width) {
            for (; n < width && size < room - 1; ++n)
                out[size++] = ' ';
        };
        for (const char* at = fmt; *at; ++at) {
            if (*at != '%') {
                if (size < room - 1)
                    out[size++] = *at;
                continue;
            }
            if (*++at == '%') {
                add(at, 1);
                continue;
            }
            // A width without "0" pads with spaces; the builders' widths
            // all start with "0".
            const bool zero = *at == '0';
            unsigned width = 0;
            for (; *at >= '0' && *at <= '9'; ++at)
                width = width * 10 + static_cast<unsigned>(*at - '0');
            if (*at == 's') {
                const char* text = va_arg(args, const char*);
                if (!text)
                    return NOT_PLAIN;
                const std::size_t n = std::strlen(text);
                pad(n, width);
                add(text, n);
                continue;
            }
            if ((*at != 'u' && *at != 'x') || width > Number_Text::MAX)
                return NOT_PLAIN;
            const unsigned value = va_arg(args, unsigned);
            char digits[Number_Text::MAX];
            const char* end = Number_Text::put(digits, value, *at == 'x' ? 16 : 10, zero ? width : 0);
            const std::size_t n = static_cast<std::size_t>(end - digits);
            if (!zero)
                pad(n, width);
            add(digits, n);
        }
        out[size] = '\0';
        return size;
    }
};

}  // namespace cimple
