// The four replication settings of an array.

#include "VELDARO_ReplicationSettingData_Resource.h"

#include "Fixed_Text.h"
#include "Replication_Types.h"

namespace cimple {

// Builds one setting per entry of KINDS, four in all, each keyed by its kind name and the storage
// address.
int VELDARO_ReplicationSettingData_Resource::createReplicationSettingData()
{
    struct Kind {
        const char* name;
        uint32 copyType;
        uint16 methodology;
    };
    // Mirroring kinds use methodology 3 and snapshot kinds use 6. The table is static, so it is
    // built only once.
    static const Kind KINDS[] = {
        {"Mirrex", Replication_Types::COPY_MIRREX, 3},
        {"Xmirrex", Replication_Types::COPY_XMIRREX, 3},
        {"SnapTirn+", Replication_Types::COPY_SNAPTIRN_PLUS, 6},
        {"SnapTirn", Replication_Types::COPY_SNAPTIRN, 6},
    };
    // The table view is not needed: every property comes from KINDS and the storage address.
    return build(__FILE__, __LINE__, [&](const VELDARO_RefTable&) {
        for (const Kind& kind : KINDS)
            add([&](VELDARO_ReplicationSettingData& s) {
                Fixed_Text<256> id;  // written on the stack, copied once
                // For "Mirrex" the InstanceID is "VELDARO:RPSD_Mirrex_" followed by the storage
                // address.
                s.InstanceID.set(id.put("VELDARO:RPSD_").put(kind.name).put('_').put(_storage).str());
                s.Caption.set("Replication Setting Data");
                s.Description.set("Replication Setting Data");
                s.ElementName.set("Replication Setting Data");
                s.CopyTypeID.set(kind.copyType);
                s.DesiredCopyMethodology.set(kind.methodology);
                // All four kinds share OnGroupOrListError 3.
                s.OnGroupOrListError.set(3);
            });
    });
}

}  // namespace cimple
