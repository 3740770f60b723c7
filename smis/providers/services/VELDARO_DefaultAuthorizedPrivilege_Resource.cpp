// Default privileges: one per port in default LUN-mapping view.

#include "VELDARO_DefaultAuthorizedPrivilege_Resource.h"

#include <string>
#include <utility>

#include "CA_Port_Name.h"
#include "Masking_Port_Map.h"

namespace cimple {

namespace {

constexpr char KEY_PREFIX[] = "VELDARO:DAP_";
// Caption, Description and ElementName, made once: copying a made text
// needs no length count.
const String CAPTION("Default Authorized Privilege");

// Activities: read and write.
Array<uint16> activities()
{
    Array<uint16> list;
    list.append(5);
    list.append(6);
    return list;
}
const Array<uint16> ACTIVITIES = activities();

}  // namespace

int VELDARO_DefaultAuthorizedPrivilege_Resource::createDefaultAuthorizedPrivilege()
{
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable& table) {
        Masking_Port_Map::eachDefaultPort(table, [&](int ca, int port, const CA_Port_Name&) {
            add([&](VELDARO_DefaultAuthorizedPrivilege& p) {
                setDefaultAuthorizedPrivilege(&p, table.getCAModuleId(ca), table.getCAPortNo(ca, port));
            });
            return true;
        });
    });
}

void VELDARO_DefaultAuthorizedPrivilege_Resource::createEach(
    const VELDARO_RefTable& table, const std::function<void(VELDARO_DefaultAuthorizedPrivilege*)>& take)
{
    Masking_Port_Map::eachDefaultPort(table, [&](int ca, int port, const CA_Port_Name&) {
        auto* made = Instance_Provider_Frame::newInstance<VELDARO_DefaultAuthorizedPrivilege>();
        try {
            setDefaultAuthorizedPrivilege(made, table.getCAModuleId(ca), table.getCAPortNo(ca, port));
        } catch (...) {
            destroy(made);
            throw;
        }
        take(made);
        return true;
    });
}

void VELDARO_DefaultAuthorizedPrivilege_Resource::setDefaultAuthorizedPrivilege(
    VELDARO_DefaultAuthorizedPrivilege* instance, std::uint8_t moduleId, std::uint8_t portNo)
{
    const CA_Port_Name n = CA_Port_Name::of(moduleId, portNo);
    // The key is joined in a text given its full room at once.
    const std::string port = n.text();
    String key;
    key.reserve(sizeof KEY_PREFIX - 1 + port.size() + 1 + _storage.size());
    key.append(KEY_PREFIX, sizeof KEY_PREFIX - 1);
    key.append(port.data(), port.size());
    key.append('_');
    key.append(_storage);
    instance->Caption.set(CAPTION);
    instance->Description.set(CAPTION);
    instance->ElementName.set(CAPTION);
    instance->InstanceID.set(std::move(key));
    instance->Activities.set(ACTIVITIES);
    instance->CMSlotNumber.set(n.cm);
    instance->CASlotNumber.set(n.ca);
    instance->PortNo.set(n.port);
}

}  // namespace cimple
