// Names of channel-adapter ports.

#include "CA_Port_Name.h"

#include <cstdio>
#include <cstring>

#include "Number_Text.h"

namespace cimple {

// The module id packs three fields: cm is bits 0-2, ca is bits 4-5, and bit 3 picks the upper pair
// of ports, to which bit 0 of portNo is added. Bits 6-7 are dropped. For example, moduleId 0x3A
// with portNo 1 gives cm 2, ca 3 and port 1*2+1 = 3.
CA_Port_Name CA_Port_Name::of(std::uint8_t moduleId, std::uint8_t portNo)
{
    CA_Port_Name n;
    n.cm = moduleId & 0x07;
    n.ca = (moduleId >> 4) & 0x03;
    n.port = static_cast<std::uint16_t>(((moduleId >> 3) & 0x01) * 2 + (portNo & 0x01));
    return n;
}

std::string CA_Port_Name::text() const
{
    char buf[3 * (2 + Number_Text::MAX)];
    char* end = buf;
    *end++ = 'C';
    *end++ = 'M';
    // Each number is written in decimal, padded to two digits, so the example above reads
    // "CM02CA03P03".
    end = Number_Text::put(end, cm, 10, 2);
    *end++ = 'C';
    *end++ = 'A';
    end = Number_Text::put(end, ca, 10, 2);
    *end++ = 'P';
    end = Number_Text::put(end, port, 10, 2);
    return std::string(buf, static_cast<std::size_t>(end - buf));
}

bool CA_Port_Name::ofKey(const char* key, const char* prefix, CA_Port_Name& port)
{
    if (!key || !prefix)
        return false;
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(key, prefix, length) != 0)
        return false;
    unsigned cm = 0, ca = 0, number = 0;
    if (std::sscanf(key + length, "CM%2uCA%2uP%2u", &cm, &ca, &number) != 3)
        return false;
    port = fields(static_cast<std::uint16_t>(cm), static_cast<std::uint16_t>(ca), static_cast<std::uint16_t>(number));
    // sscanf also accepts a single digit or leading spaces, so the parsed port must print back to
    // the exact suffix after the prefix. A key such as "CM2CA03P03" or one with trailing
    // characters is therefore rejected.
    return port.text() == key + length;
}

}  // namespace cimple
