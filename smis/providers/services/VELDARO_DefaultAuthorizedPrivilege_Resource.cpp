// Default privileges: one per port in default LUN-mapping view.

#include "VELDARO_DefaultAuthorizedPrivilege_Resource.h"

#include <cstring>
#include <memory>

#include "CA_Port_Name.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Ports.h"
#include "Number_Text.h"
#include "Privilege_Activities.h"

namespace cimple {

namespace {

constexpr char KEY_PREFIX[] = "VELDARO:DAP_";
// Caption, Description and ElementName, made once: copying a made text
// needs no length count.
const String CAPTION("Default Authorized Privilege");

}  // namespace

int VELDARO_DefaultAuthorizedPrivilege_Resource::createDefaultAuthorizedPrivilege()
{
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable& table) {
        Masking_View_Ports::eachDefaultPort(table, [&](int, int, const CA_Port_Name& name) {
            add([&](VELDARO_DefaultAuthorizedPrivilege& p) { fill(&p, name); });
            return true;
        });
    });
}

void VELDARO_DefaultAuthorizedPrivilege_Resource::createEach(
    const VELDARO_RefTable& table, const std::function<void(VELDARO_DefaultAuthorizedPrivilege*)>& take)
{
    // The default ports are listed once per table image.
    Masking_View_Ports::eachDefaultPort(table, [&](int, int, const CA_Port_Name& name) {
        auto* made = Instance_Provider_Frame::newInstance<VELDARO_DefaultAuthorizedPrivilege>();
        try {
            fill(made, name);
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
    fill(instance, CA_Port_Name::of(moduleId, portNo));
}

void VELDARO_DefaultAuthorizedPrivilege_Resource::fill(VELDARO_DefaultAuthorizedPrivilege* instance,
                                                       const CA_Port_Name& n)
{
    // The key is written on the stack (unless the storage address is longer
    // than any) and set at once: "VELDARO:DAP_CM..CA..P.._" + storage.
    char room[128];
    std::unique_ptr<char[]> large;
    const std::size_t need = sizeof KEY_PREFIX + 3 * (2 + Number_Text::MAX) + 1 + _storage.size();
    char* key = need <= sizeof room ? room : (large = std::make_unique<char[]>(need)).get();
    char* at = key;
    std::memcpy(at, KEY_PREFIX, sizeof KEY_PREFIX - 1);
    at += sizeof KEY_PREFIX - 1;
    *at++ = 'C';
    *at++ = 'M';
    at = Number_Text::put(at, n.cm, 10, 2);
    *at++ = 'C';
    *at++ = 'A';
    at = Number_Text::put(at, n.ca, 10, 2);
    *at++ = 'P';
    at = Number_Text::put(at, n.port, 10, 2);
    *at++ = '_';
    std::memcpy(at, _storage.c_str(), _storage.size());
    at += _storage.size();
    instance->Caption.set(CAPTION);
    instance->Description.set(CAPTION);
    instance->ElementName.set(CAPTION);
    instance->InstanceID.set(String(key, static_cast<std::size_t>(at - key)));
    instance->Activities.set(readWriteActivities());
    instance->CMSlotNumber.set(n.cm);
    instance->CASlotNumber.set(n.ca);
    instance->PortNo.set(n.port);
}

}  // namespace cimple
