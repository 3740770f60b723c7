#pragma once
// Builds VELDARO_DefaultAuthorizedPrivilege: the all-hosts privilege of
// each port in default LUN-mapping view, keyed by InstanceID
// "VELDARO:DAP_CM%02dCA%02dP%02d_" + storage address.

#include <cimple/cimple.h>

#include <functional>

#include "CA_Port_Name.h"
#include "Instance_List_Resource.h"
#include "VELDARO_DefaultAuthorizedPrivilege.h"

namespace cimple {

class VELDARO_DefaultAuthorizedPrivilege_Resource : public Instance_List_Resource<VELDARO_DefaultAuthorizedPrivilege> {
public:
    explicit VELDARO_DefaultAuthorizedPrivilege_Resource(const String& storage) : Instance_List_Resource(storage) {}

    // 0 built, 1 failure (logged), 2 the array's table image is not valid.
    int createDefaultAuthorizedPrivilege();
    // The same on a view whose image is known valid, each privilege handed
    // to take (which owns it) as it is built, none kept.
    void createEach(const VELDARO_RefTable& table,
                    const std::function<void(VELDARO_DefaultAuthorizedPrivilege*)>& take);

    void setDefaultAuthorizedPrivilege(VELDARO_DefaultAuthorizedPrivilege* instance, std::uint8_t moduleId,
                                       std::uint8_t portNo);

private:
    // Fills every property of the privilege of the port of that name.
    void fill(VELDARO_DefaultAuthorizedPrivilege* instance, const CA_Port_Name& port);
};

}  // namespace cimple
