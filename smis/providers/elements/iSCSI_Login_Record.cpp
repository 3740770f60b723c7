// Fields and names of one iSCSI login record.

#include "iSCSI_Login_Record.h"

#include <cstring>

#include "ByteOrder.h"
#include "Number_Text.h"

namespace cimple {

// Reads from the start of the record up to the first zero byte, or all 224 bytes if there is none.
std::string iSCSI_Login_Record::initiatorName() const
{
    const char* name = reinterpret_cast<const char*>(_bytes);
    return std::string(name, ::strnlen(name, NAME_SIZE));
}

namespace {

// Upper-case digits, so every ISID text matches the form shown in the header's portText example.
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// The 6 ISID bytes as 12 upper-case hex digits at `at`; their end.
char* putIsid(const std::uint8_t* bytes, char* at)
{
    // Written without printf: every session, connection and statistics
    // instance names its login with it.
    for (std::size_t i = 0; i < 6; ++i) {
        // The ISID sits at bytes 258 to 263, just after the two TSIH bytes at 256. For example,
        // the byte 0x4A becomes "4A".
        const std::uint8_t byte = bytes[258 + i];
        *at++ = HEX_DIGITS[byte >> 4];
        *at++ = HEX_DIGITS[byte & 0x0F];
    }
    // Always exactly 12 characters past the `at` it was given.
    return at;
}

// "_" + cm + "_" + ca + "_" (cm, ca "%02u") at `at`; its end.
char* putKeyTail(char* at, std::uint16_t cm, std::uint16_t ca)
{
    *at++ = '_';
    // Each number takes at least two decimal digits. For cm 1 and ca 10 the tail is "_01_10_".
    at = Number_Text::put(at, cm, 10, 2);
    *at++ = '_';
    at = Number_Text::put(at, ca, 10, 2);
    *at++ = '_';
    return at;
}

}  // namespace

std::string iSCSI_Login_Record::isidText() const
{
    // Exactly 12 bytes, which is all that putIsid writes. No terminator is needed, because the
    // length comes from the end pointer.
    char text[12];
    return std::string(text, static_cast<std::size_t>(putIsid(_bytes, text) - text));
}

char* iSCSI_Login_Record::putPortText(char* at) const
{
    const char* name = reinterpret_cast<const char*>(_bytes);
    const std::size_t nameLength = ::strnlen(name, NAME_SIZE);
    // The name is copied without its terminator, so the separators follow it directly.
    std::memcpy(at, name, nameLength);
    at += nameLength;
    std::memcpy(at, ",i,0x", 5);
    at = putIsid(_bytes, at + 5);
    std::memcpy(at, "_0x", 3);
    // The TSIH is written as four upper-case hex digits. For 0x12 the text ends "_0x0012", as in
    // the header's example.
    return Number_Text::put(at + 3, tsih(), 16, 4, true);
}

std::string iSCSI_Login_Record::portText() const
{
    // PORT_TEXT_ROOM (248) covers the longest name (224) plus the 24 fixed characters.
    char text[PORT_TEXT_ROOM];
    return std::string(text, static_cast<std::size_t>(putPortText(text) - text));
}

iSCSI_Login_Record::Names::Names(const iSCSI_Login_Record& login, std::uint8_t moduleId, std::uint8_t portNo,
                                 const String& storage)
    : _moduleId(moduleId), _portNo(portNo), _port(CA_Port_Name::of(moduleId, portNo))
{
    // The port text and the key tail are written once here for every
    // element the login names, not once per element.
    constexpr std::size_t TAIL_ROOM = 2 * Number_Text::MAX + 3;
    // Writing starts PREFIX_ROOM bytes in, leaving space so that key() can put a prefix right
    // before the body.
    char* const body = _text + PREFIX_ROOM;
    char* at = login.putPortText(body);
    _portTextSize = static_cast<std::size_t>(at - body);
    at = putKeyTail(at, _port.cm, _port.ca);
    if (_portTextSize + TAIL_ROOM + storage.size() <= BODY_ROOM) {
        std::memcpy(at, storage.c_str(), storage.size());
        _bodySize = static_cast<std::size_t>(at + storage.size() - body);
        return;
    }
    _inPlace = false;
    _longBody.assign(body, static_cast<std::size_t>(at - body));
    _longBody.append(storage.c_str(), storage.size());
}

void iSCSI_Login_Record::Names::key(const char* prefix, String& key)
{
    const std::size_t prefixLength = std::strlen(prefix);
    // In place, the prefix ends exactly where the body starts. Each call overwrites only the bytes
    // just before the body, so a later call with a different prefix still gets the right key.
    if (_inPlace && prefixLength <= PREFIX_ROOM) {
        char* const start = _text + PREFIX_ROOM - prefixLength;
        std::memcpy(start, prefix, prefixLength);
        key.assign(start, prefixLength + _bodySize);
        return;
    }
    const char* const body = _inPlace ? _text + PREFIX_ROOM : _longBody.data();
    const std::size_t bodySize = _inPlace ? _bodySize : _longBody.size();
    // Falls back for a prefix longer than 32 characters or a body kept in _longBody. The key is
    // then put together by appending.
    key.assign(prefix, prefixLength);
    key.reserve(prefixLength + bodySize);
    key.append(body, bodySize);
}

void iSCSI_Login_Record::Names::portText(String& text) const
{
    // The port text is the first _portTextSize bytes of the body, in either store.
    text.assign(_inPlace ? _text + PREFIX_ROOM : _longBody.data(), _portTextSize);
}

std::uint16_t iSCSI_Login_Record::u16(std::size_t offset) const
{
    // Little-endian, whatever the host's byte order.
    return smis::loadLE16(_bytes + offset);
}

std::uint32_t iSCSI_Login_Record::u32(std::size_t offset) const
{
    return smis::loadLE32(_bytes + offset);
}

void iSCSI_Login_Record::statisticsRequest(std::uint8_t moduleId, std::uint8_t portNo,
                                           CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO& request) const
{
    // Zeroes the whole request first, so every field not set below is 0.
    std::memset(request.bytes, 0, sizeof request.bytes);
    request.bytes[0] = moduleId;
    request.bytes[1] = portNo;
    std::memcpy(request.bytes + 8, _bytes, NAME_SIZE);
    std::memcpy(request.bytes + 232, _bytes + 256, 2);  // TSIH
    std::memcpy(request.bytes + 234, _bytes + 258, 6);  // ISID
}

std::string iSCSI_Login_Record::keyTail(std::uint16_t cm, std::uint16_t ca, const char* storage)
{
    // This has room for two numbers of at most Number_Text::MAX digits and three underscores. A
    // null storage leaves only the tail.
    char text[2 * Number_Text::MAX + 3];
    std::string tail(text, static_cast<std::size_t>(putKeyTail(text, cm, ca) - text));
    if (storage)
        tail += storage;
    return tail;
}

}  // namespace cimple
