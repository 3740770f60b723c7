// The slots each enclosure carries: the disk slots of each drive enclosure,
// and the controller and channel-adapter slots of the controller enclosure.

#include "CIM_ConnectorOnPackage_Provider.h"

#include "CIM_ConnectorOnPackage.h"
#include "Disk_Entry_End.h"
#include "Physical_Package_Walks.h"
#include "VELDARO_ChannelAdapterSlot.h"
#include "VELDARO_ChannelAdapterSlot_Resource.h"
#include "VELDARO_ControllerSlot.h"
#include "VELDARO_ControllerSlot_Resource.h"
#include "VELDARO_DiskSlot.h"
#include "VELDARO_DiskSlot_Resource.h"

namespace cimple {

namespace {

using namespace packaging;

// The far end goes to an associators handler as built, its null flags
// untouched.
void emit(Frame& frame, Instance* package, Instance* connector, Instance* far)
{
    // The false fourth argument is what keeps the far end's null flags untouched.
    frame.emit<CIM_ConnectorOnPackage>(package, connector, far, false);
}

// The disk slots of the drive enclosures of the walk: (DE, slot, slot). The
// enclosures are built on the walk's view, from their keys where they are
// only written as references.
bool connectorDiskSlots(Frame& frame, int deIndex)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_DiskSlot_Resource slots(frame.storage());
        // The walk keeps the drive enclosures it builds in this object for the length of the call.
        Drive_Enclosures enclosures;
        return eachDriveEnclosure(frame, deIndex, [&](VELDARO_DeviceEnclosure* de, const VELDARO_RefTable& table,
                                                      int index, std::uint8_t deId) {
            return eachDiskOf(table, index, deId, [&](int disk) {
                VELDARO_DiskSlot* built = nullptr;
                // A non-zero result from diskEntryEnd aborts the whole walk. A slot that was not
                // built is skipped.
                if (diskEntryEnd(frame, slots, built, disk, table) != 0)
                    return false;
                // The enclosure is copied because it pairs with each of its slots. The slot
                // instance serves as both the connector and the far end.
                if (built)
                    emit(frame, frame.copyEnd(de), built, built);
                return true;
            });
        }, &enclosures);
    });
}

// The drive enclosure of one disk slot: (DE, slot, DE).
bool connectorDiskSlot(Frame& frame, const VELDARO_RefTable& table, int diskIndex)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        return partWithDriveEnclosure<VELDARO_DiskSlot>(
            frame, table.getDiskItemId(diskIndex),
            [&](VELDARO_DiskSlot*& out) {
                // The slot is built whole by its disk index, then paired with the drive enclosure
                // of the disk's item ID.
                return VELDARO_DiskSlot_Resource(frame.storage()).createInstance(out, diskIndex);
            },
            emit);
    });
}

// Both slot kinds share this path and differ only in their list builder.
template <class List_Resource>
bool listedSlots(Frame& frame, int (List_Resource::*build)(), const char* tag)
{
    // Enumeration and the controller-enclosure route pass a null tag. Slot sources pass their own
    // tag from tagOf.
    return Common::guard(__FILE__, __LINE__,
                         [&] { return enclosureWithListed<List_Resource>(frame, build, tag, emit); });
}

bool connectorControllerSlots(Frame& frame, const char* tag = nullptr)
{
    return listedSlots(frame, &VELDARO_ControllerSlot_Resource::createControllerModuleSlot, tag);
}

bool connectorChannelAdapterSlots(Frame& frame, const char* tag = nullptr)
{
    return listedSlots(frame, &VELDARO_ChannelAdapterSlot_Resource::createChannelAdapterSlot, tag);
}

const Frame::Source_Route ROUTES[] = {
    {&VELDARO_DeviceEnclosure::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_DeviceEnclosure_Resource::divide_Tag, &VELDARO_RefTable::searchDeIdFromDETable>,
     [](Frame& frame, const Instance*, int de) { return connectorDiskSlots(frame, de); }, ASK},
    {&VELDARO_DiskSlot::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_DiskSlot_Resource::divide_Tag, &VELDARO_RefTable::searchPlunFromDiskTable>,
     [](Frame& frame, const Instance*, int disk) {
         return connectorDiskSlot(frame, VELDARO_RefTable(frame.storage().c_str()), disk);
     },
     ASK},
    {&VELDARO_ControllerEnclosure::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance*, int) {
         // The controller slots come first; a failure there skips the channel-adapter slots.
         return connectorControllerSlots(frame) && connectorChannelAdapterSlots(frame);
     },
     ASK},
    {&VELDARO_ControllerSlot::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return connectorControllerSlots(frame, tagOf(source)); }, ASK},
    {&VELDARO_ChannelAdapterSlot::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return connectorChannelAdapterSlots(frame, tagOf(source)); }, ASK},
};

}  // namespace

CIM_ConnectorOnPackage_Provider::CIM_ConnectorOnPackage_Provider() {}

CIM_ConnectorOnPackage_Provider::~CIM_ConnectorOnPackage_Provider() {}

bool CIM_ConnectorOnPackage_Provider::_enumPairs()
{
    // The disk slots, controller slots and channel-adapter slots are walked in that order,
    // stopping at the first failure.
    return connectorDiskSlots(*this, 0) && connectorControllerSlots(*this) && connectorChannelAdapterSlots(*this);
}

int CIM_ConnectorOnPackage_Provider::_request(const Instance* source)
{
    return route(source, ROUTES);
}

}  // namespace cimple
