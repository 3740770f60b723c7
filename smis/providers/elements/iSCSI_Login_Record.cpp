// Fields and names of one iSCSI login record.

#include "iSCSI_Login_Record.h"

#include <cstring>

#include "ByteOrder.h"
#include "Number_Text.h"

namespace cimple {

std::string iSCSI_Login_Record::initiatorName() const
{
    const char* name = reinterpret_cast<const char*>(_bytes);
    return std::string(name, ::strnlen(name, NAME_SIZE));
}

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The 6 ISID bytes as 12 upper-case hex digits at `at`; their end.
char* putIsid(const std::uint8_t* bytes, char* at)
{
    // Written without printf: every session, connection and statistics
    // instance names its login with it.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint8_t byte = bytes[258 + i];
        *at++ = HEX_DIGITS[byte >> 4];
        *at++ = HEX_DIGITS[byte & 0x0F];
    }
    return at;
}

// "_" + cm + "_" + ca + "_" (cm, ca "%02u") at `at`; its end.
char* putKeyTail(char* at, std::uint16_t cm, std::uint16_t ca)
{
    *at++ = '_';
    at = Number_Text::put(at, cm, 10, 2);
    *at++ = '_';
    at = Number_Text::put(at, ca, 10, 2);
    *at++ = '_';
    return at;
}

}  // namespace

std::string iSCSI_Login_Record::isidText() const
{
    char text[12];
    return std::string(text, static_cast<std::size_t>(putIsid(_bytes, text) - text));
}

char* iSCSI_Login_Record::putPortText(char* at) const
{
    const char* name = reinterpret_cast<const char*>(_bytes);
    const std::size_t nameLength = ::strnlen(name, NAME_SIZE);
    std::memcpy(at, name, nameLength);
    at += nameLength;
    std::memcpy(at, ",i,0x", 5);
    at = putIsid(_bytes, at + 5);
    std::memcpy(at, "_0x", 3);
    return Number_Text::put(at + 3, tsih(), 16, 4, true);
}

std::string iSCSI_Login_Record::portText() const
{
    char text[PORT_TEXT_ROOM];
    return std::string(text, static_cast<std::size_t>(putPortText(text) - text));
}

namespace {

// prefix + port text + key tail + storage into key, replacing what it held:
// written on the stack and taken into the key in one piece when it fits there
// (every key of an array named by an address does).
void putKey(String& key, const char* prefix, const char* port, std::size_t portLength, std::uint16_t cm,
            std::uint16_t ca, const String& storage)
{
    constexpr std::size_t TAIL_ROOM = 2 * Number_Text::MAX + 3;
    const std::size_t prefixLength = std::strlen(prefix);
    char text[512];
    if (prefixLength + portLength + TAIL_ROOM + storage.size() <= sizeof text) {
        char* at = text;
        std::memcpy(at, prefix, prefixLength);
        at += prefixLength;
        std::memcpy(at, port, portLength);
        at = putKeyTail(at + portLength, cm, ca);
        std::memcpy(at, storage.c_str(), storage.size());
        at += storage.size();
        key.assign(text, static_cast<std::size_t>(at - text));
        return;
    }
    char tail[TAIL_ROOM];
    const std::size_t tailLength = static_cast<std::size_t>(putKeyTail(tail, cm, ca) - tail);
    key.assign(prefix, prefixLength);
    key.reserve(prefixLength + portLength + tailLength + storage.size());
    key.append(port, portLength);
    key.append(tail, tailLength);
    key.append(storage.c_str(), storage.size());
}

}  // namespace

void iSCSI_Login_Record::keyTexts(const char* prefix, std::uint16_t cm, std::uint16_t ca, const String& storage,
                                  String& key, String& portText) const
{
    char port[PORT_TEXT_ROOM];
    const std::size_t portLength = static_cast<std::size_t>(putPortText(port) - port);
    putKey(key, prefix, port, portLength, cm, ca, storage);
    portText.assign(port, portLength);
}

String iSCSI_Login_Record::key(const char* prefix, std::uint16_t cm, std::uint16_t ca, const String& storage) const
{
    char port[PORT_TEXT_ROOM];
    const std::size_t portLength = static_cast<std::size_t>(putPortText(port) - port);
    String text;
    putKey(text, prefix, port, portLength, cm, ca, storage);
    return text;
}

std::uint16_t iSCSI_Login_Record::u16(std::size_t offset) const
{
    return smis::loadLE16(_bytes + offset);
}

std::uint32_t iSCSI_Login_Record::u32(std::size_t offset) const
{
    return smis::loadLE32(_bytes + offset);
}

void iSCSI_Login_Record::statisticsRequest(std::uint8_t moduleId, std::uint8_t portNo,
                                           CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO& request) const
{
    std::memset(request.bytes, 0, sizeof request.bytes);
    request.bytes[0] = moduleId;
    request.bytes[1] = portNo;
    std::memcpy(request.bytes + 8, _bytes, NAME_SIZE);
    std::memcpy(request.bytes + 232, _bytes + 256, 2);  // TSIH
    std::memcpy(request.bytes + 234, _bytes + 258, 6);  // ISID
}

std::string iSCSI_Login_Record::keyTail(std::uint16_t cm, std::uint16_t ca, const char* storage)
{
    char text[2 * Number_Text::MAX + 3];
    std::string tail(text, static_cast<std::size_t>(putKeyTail(text, cm, ca) - text));
    if (storage)
        tail += storage;
    return tail;
}

}  // namespace cimple
