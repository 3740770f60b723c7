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

std::string iSCSI_Login_Record::isidText() const
{
    // Written without printf: every session, connection and statistics
    // instance names its login with it.
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text(12, '0');
    for (std::size_t i = 0; i < 6; ++i) {
        const std::uint8_t byte = _bytes[258 + i];
        text[2 * i] = DIGITS[byte >> 4];
        text[2 * i + 1] = DIGITS[byte & 0x0F];
    }
    return text;
}

std::string iSCSI_Login_Record::portText() const
{
    const char* name = reinterpret_cast<const char*>(_bytes);
    const std::size_t nameLength = ::strnlen(name, NAME_SIZE);
    char tsihText[Number_Text::MAX];
    const std::size_t tsihLength =
        static_cast<std::size_t>(Number_Text::put(tsihText, tsih(), 16, 4, true) - tsihText);
    std::string text;
    text.reserve(nameLength + 5 + 12 + 3 + tsihLength);
    text.append(name, nameLength);
    text += ",i,0x";
    text += isidText();
    text += "_0x";
    text.append(tsihText, tsihLength);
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
    char* at = text;
    *at++ = '_';
    at = Number_Text::put(at, cm, 10, 2);
    *at++ = '_';
    at = Number_Text::put(at, ca, 10, 2);
    *at++ = '_';
    std::string tail(text, static_cast<std::size_t>(at - text));
    if (storage)
        tail += storage;
    return tail;
}

}  // namespace cimple
