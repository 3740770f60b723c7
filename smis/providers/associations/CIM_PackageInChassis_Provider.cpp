// The parts each enclosure holds: the controller enclosure's controller and
// channel-adapter cards, power supplies, fans and batteries, and each drive
// enclosure's disks, power supplies and I/O modules.

#include "CIM_PackageInChassis_Provider.h"

#include <vector>

#include "CIM_PackageInChassis.h"
#include "Disk_Entry_End.h"
#include "Physical_Package_Walks.h"
#include "VELDARO_BBU.h"
#include "VELDARO_BBU_Resource.h"
#include "VELDARO_ChannelAdapterCard.h"
#include "VELDARO_ChannelAdapterCard_Resource.h"
#include "VELDARO_ControllerCard.h"
#include "VELDARO_ControllerCard_Resource.h"
#include "VELDARO_FAN.h"
#include "VELDARO_FAN_Resource.h"
#include "VELDARO_IOM.h"
#include "VELDARO_IOM_Resource.h"
#include "VELDARO_PSU.h"
#include "VELDARO_PSU_Resource.h"
#include "VELDARO_PhysicalDisk.h"
#include "VELDARO_PhysicalDisk_Resource.h"

namespace cimple {

namespace {

using namespace packaging;

// Every pairing in this file goes through here. The enclosure walks pass the part itself as the
// last end, and the single controller power supply case passes the enclosure.
void emit(Frame& frame, Instance* chassis, Instance* part, Instance* far)
{
    frame.emit<CIM_PackageInChassis>(chassis, part, far, true);
}

// A power supply or I/O module end on the walk's view: whole where the
// request may hand it on, its keys alone where it is only written as a
// reference (0 with or without an end, nonzero on failure).
int psuEnd(const Frame& frame, VELDARO_PSU_Resource& psus, VELDARO_PSU*& out, std::uint8_t kind, int index,
           const VELDARO_RefTable& table)
{
    // Only the keys path needs the reference table. Both paths leave out null when the entry
    // yields no part, which callers skip rather than treat as an error.
    return frame.wholeFarEnds() ? psus.createInstance(out, kind, index) : psus.createKeys(out, kind, index, table);
}

// The same whole-or-keys choice as psuEnd, for I/O modules, which are picked by entry index alone.
int iomEnd(const Frame& frame, VELDARO_IOM_Resource& ioms, VELDARO_IOM*& out, int index,
           const VELDARO_RefTable& table)
{
    return frame.wholeFarEnds() ? ioms.createInstance(out, index) : ioms.createKeys(out, index, table);
}

// ---- the controller enclosure's parts ----

template <class List_Resource>
bool listedParts(Frame& frame, int (List_Resource::*build)(), const char* tag)
{
    // The build member fills the resource's list of that part kind. The tag is passed on
    // unchanged: null from _enumPairs and the controller enclosure route, and the source's Tag
    // from a single part's route.
    return Common::guard(__FILE__, __LINE__,
                         [&] { return enclosureWithListed<List_Resource>(frame, build, tag, emit); });
}

// These four wrappers differ only in the list builder they hand to listedParts.
bool chassisControllerCards(Frame& frame, const char* tag = nullptr)
{
    return listedParts(frame, &VELDARO_ControllerCard_Resource::createControllerModuleCard, tag);
}

bool chassisChannelAdapterCards(Frame& frame, const char* tag = nullptr)
{
    return listedParts(frame, &VELDARO_ChannelAdapterCard_Resource::createChannelAdapterCard, tag);
}

bool chassisFANs(Frame& frame, const char* tag = nullptr)
{
    return listedParts(frame, &VELDARO_FAN_Resource::createFAN, tag);
}

bool chassisBBUs(Frame& frame, const char* tag = nullptr)
{
    return listedParts(frame, &VELDARO_BBU_Resource::createBBU, tag);
}

bool chassisControllerPSUs(Frame& frame)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_ControllerEnclosure_Resource enclosures(frame.storage());
        VELDARO_ControllerEnclosure* ce = nullptr;
        // A false result means the enclosure could not be read. A true result with ce still null
        // means the array shows no controller enclosure, so nothing is paired and the call still
        // succeeds.
        if (!controllerEnclosure(enclosures, ce))
            return false;
        if (!ce)
            return true;
        VELDARO_PSU_Resource psus(frame.storage());
        // The table is built once from storage and shared by every entry of the loop below.
        const VELDARO_RefTable table(frame.storage().c_str());
        for (int n = 0; n < VELDARO_PSU_Resource::CE_PSU_TABLE_SIZE; ++n) {
            VELDARO_PSU* built = nullptr;
            // Any nonzero result ends the whole walk with false. An entry that builds no power
            // supply is skipped at the next step.
            if (psuEnd(frame, psus, built, VELDARO_PSU_Resource::CE_PSU, n, table) != 0)
                return false;
            if (!built)
                continue;
            // ce itself is kept for the next entry. Each pairing gets its own end made from it by
            // copyEnd.
            emit(frame, frame.copyEnd(ce), built, built);
        }
        return true;
    });
}

// The controller enclosure's power supply of one entry: (CE, PSU, CE).
bool chassisControllerPSU(Frame& frame, std::uint8_t kind, int index)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_ControllerEnclosure_Resource enclosures(frame.storage());
        VELDARO_ControllerEnclosure* ce = nullptr;
        if (!controllerEnclosure(enclosures, ce))
            return false;
        if (!ce)
            return true;
        VELDARO_PSU* built = nullptr;
        // Unlike psuEnd, this always builds the whole power supply, whatever wholeFarEnds says.
        if (VELDARO_PSU_Resource(frame.storage()).createInstance(built, kind, index) != 0)
            return false;
        if (!built)
            return true;
        // One clone is made and passed both as the chassis and as the last end.
        Instance* enclosure = clone(ce);
        emit(frame, enclosure, built, enclosure);
        return true;
    });
}

// ---- the drive enclosures' parts ----

bool chassisPhysicalDisks(Frame& frame, int deIndex, Drive_Enclosures* shared)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        VELDARO_PhysicalDisk_Resource disks(frame.storage());
        return eachDriveEnclosure(frame, deIndex, [&](VELDARO_DeviceEnclosure* de, const VELDARO_RefTable& table,
                                                      int index, std::uint8_t deId) {
            return eachDiskOf(table, index, deId, [&](int disk) {
                VELDARO_PhysicalDisk* built = nullptr;
                // A failed build stops this enclosure's disk walk with false. A disk entry that
                // yields nothing is simply not paired.
                if (diskEntryEnd(frame, disks, built, disk, table) != 0)
                    return false;
                if (built)
                    emit(frame, frame.copyEnd(de), built, built);
                return true;
            });
        }, shared);
    });
}

// Entries 0..size-1 of a parts table that are in use and belong to the
// drive enclosure numbered deId, each built by build(out, entry, table) on
// the walk's view. The table
// is read once for all enclosures of the walk: its entries in use by
// enclosure number, in entry order.
template <class Model, class Build>
bool partsOfDriveEnclosures(Frame& frame, int deIndex, Drive_Enclosures* shared, int size,
                            std::uint32_t (VELDARO_RefTable::*itemId)(int) const,
                            std::uint16_t (VELDARO_RefTable::*status)(int) const, Build build)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // The table is sorted into this on the first enclosure callback and reused for every later
        // enclosure of the same walk.
        std::vector<std::vector<int>> byEnclosure;
        return eachDriveEnclosure(frame, deIndex, [&](VELDARO_DeviceEnclosure* de, const VELDARO_RefTable& table, int,
                                                      std::uint8_t deId) {
            if (byEnclosure.empty()) {
                // There are 256 slots because the enclosure number is masked to 8 bits. For
                // example, an item id of 0x00012A05 gives (>>8)&0xFF = 0x2A = 42, so that entry
                // lands in slot 42. Entries with a zero status are left out.
                byEnclosure.resize(256);
                for (int entry = 0; entry < size; ++entry)
                    if ((table.*status)(entry) != 0)
                        byEnclosure[((table.*itemId)(entry) >> 8) & 0xFF].push_back(entry);
            }
            // deId is 8 bits wide, so it always indexes inside the 256 slots. Entries come back in
            // ascending entry order, because they were pushed in that order.
            for (const int entry : byEnclosure[deId]) {
                Model* built = nullptr;
                if (build(built, entry, table) != 0)
                    return false;
                if (built)
                    emit(frame, frame.copyEnd(de), built, built);
            }
            return true;
        }, shared);
    });
}

bool chassisDevicePSUs(Frame& frame, int deIndex, Drive_Enclosures* shared)
{
    // The resource is declared out here so that the build lambda, which captures it by reference,
    // can use it for every enclosure of the walk.
    VELDARO_PSU_Resource psus(frame.storage());
    return partsOfDriveEnclosures<VELDARO_PSU>(
        frame, deIndex, shared, VELDARO_PSU_Resource::DE_PSU_TABLE_SIZE, &VELDARO_RefTable::getDPSUItemId,
        &VELDARO_RefTable::getDPSUStatus,
        [&](VELDARO_PSU*& out, int entry, const VELDARO_RefTable& table) {
            return psuEnd(frame, psus, out, VELDARO_PSU_Resource::DE_PSU, entry, table);
        });
}

bool chassisIOMs(Frame& frame, int deIndex, Drive_Enclosures* shared)
{
    VELDARO_IOM_Resource ioms(frame.storage());
    // This is the same pattern as chassisDevicePSUs, over the EXP table's item ids and status
    // words.
    return partsOfDriveEnclosures<VELDARO_IOM>(
        frame, deIndex, shared, VELDARO_IOM_Resource::EXP_TABLE_SIZE, &VELDARO_RefTable::getEXPItemId,
        &VELDARO_RefTable::getEXPStatus,
        [&](VELDARO_IOM*& out, int entry, const VELDARO_RefTable& table) { return iomEnd(frame, ioms, out, entry, table); });
}

// One part of a drive enclosure, given by its entry: (DE, part, DE).
template <class Model, class Build>
bool chassisOfPart(Frame& frame, std::uint32_t itemId, Build build)
{
    // The item id lets partWithDriveEnclosure find the part's enclosure. build makes the part, and
    // emit writes the pairing.
    return Common::guard(__FILE__, __LINE__,
                         [&] { return partWithDriveEnclosure<Model>(frame, itemId, build, emit); });
}

bool chassisPhysicalDisk(Frame& frame, const VELDARO_RefTable& table, int index)
{
    // Unlike the enclosure walks, a single part is always built whole, whatever wholeFarEnds says.
    return chassisOfPart<VELDARO_PhysicalDisk>(frame, table.getDiskItemId(index), [&](VELDARO_PhysicalDisk*& out) {
        return VELDARO_PhysicalDisk_Resource(frame.storage()).createInstance(out, index);
    });
}

bool chassisDevicePSU(Frame& frame, const VELDARO_RefTable& table, std::uint8_t kind, int index)
{
    return chassisOfPart<VELDARO_PSU>(frame, table.getDPSUItemId(index), [&](VELDARO_PSU*& out) {
        return VELDARO_PSU_Resource(frame.storage()).createInstance(out, kind, index);
    });
}

bool chassisIOM(Frame& frame, const VELDARO_RefTable& table, int index)
{
    return chassisOfPart<VELDARO_IOM>(frame, table.getEXPItemId(index), [&](VELDARO_IOM*& out) {
        return VELDARO_IOM_Resource(frame.storage()).createInstance(out, index);
    });
}

// A power supply source: the controller or drive enclosure it is in.
bool psuPairs(Frame& frame, const Instance* source, int)
{
    std::uint8_t psuKind = 0, deId = 0, number = 0;
    // A Tag that does not divide yields no pairs, but the result is still true, so the request
    // does not fail.
    if (!VELDARO_PSU_Resource::divide_Tag(tagOf(source), &psuKind, &deId, &number))
        return true;
    VELDARO_RefTable table(frame.storage().c_str());
    if (psuKind == VELDARO_PSU_Resource::CE_PSU) {
        // A negative index means no controller power supply entry carries this number. The request
        // then succeeds with nothing written.
        const int index = table.searchPSUNoFromCPSUTable(number);
        return index < 0 || chassisControllerPSU(frame, psuKind, index);
    }
    if (psuKind == VELDARO_PSU_Resource::DE_PSU) {
        // Drive enclosure power supplies are found by both the enclosure id and the power supply
        // number from the Tag.
        const int index = table.searchDeIdAndPSUNoFromDPSUTable(deId, number);
        return index < 0 || chassisDevicePSU(frame, table, psuKind, index);
    }
    // A power supply kind that is neither CE_PSU nor DE_PSU has no enclosure here, so nothing is
    // written.
    return true;
}

// The EXP index an I/O module's Tag names, or -1.
int iomIndex(const VELDARO_RefTable& table, const Instance* source)
{
    std::uint8_t number = 0, deId = 0;
    // The Tag gives the module number and enclosure id. The EXP table search turns them into the
    // index that the IOM route's handler receives.
    return VELDARO_IOM_Resource::divide_Tag(tagOf(source), &number, &deId)
               ? table.searchDeIdAndEXPNoFromEXPTable(deId, number)
               : -1;
}

// Each row ties a source class to its handler. The third field, when not null, turns the source
// into the int the handler receives. A null there leaves the handler to work from the source's Tag
// or from the whole list.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_ControllerEnclosure::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance*, int) {
         // The && chain stops at the first part kind that fails, so the later kinds are not
         // walked.
         return chassisControllerCards(frame) && chassisChannelAdapterCards(frame) && chassisControllerPSUs(frame) &&
                chassisFANs(frame) && chassisBBUs(frame);
     },
     ASK},
    {&VELDARO_ControllerCard::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return chassisControllerCards(frame, tagOf(source)); }, ASK},
    {&VELDARO_ChannelAdapterCard::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return chassisChannelAdapterCards(frame, tagOf(source)); }, ASK},
    {&VELDARO_PSU::static_meta_class, Common::BY_TAG, nullptr, psuPairs, ASK},
    {&VELDARO_DeviceEnclosure::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_DeviceEnclosure_Resource::divide_Tag, &VELDARO_RefTable::searchDeIdFromDETable>,
     [](Frame& frame, const Instance*, int de) {
         // One Drive_Enclosures is shared by the disk, power supply and I/O module walks of this
         // request, so all three pair their parts with the same enclosures.
         Drive_Enclosures shared;
         return chassisPhysicalDisks(frame, de, &shared) && chassisDevicePSUs(frame, de, &shared) &&
                chassisIOMs(frame, de, &shared);
     },
     ASK},
    {&VELDARO_PhysicalDisk::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_PhysicalDisk_Resource::divide_Tag, &VELDARO_RefTable::searchPlunFromDiskTable>,
     [](Frame& frame, const Instance*, int disk) {
         // The reference table is read from storage again for each request of this route.
         return chassisPhysicalDisk(frame, VELDARO_RefTable(frame.storage().c_str()), disk);
     },
     ASK},
    {&VELDARO_IOM::static_meta_class, Common::BY_TAG, iomIndex,
     [](Frame& frame, const Instance*, int exp) {
         return chassisIOM(frame, VELDARO_RefTable(frame.storage().c_str()), exp);
     },
     ASK},
    {&VELDARO_FAN::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return chassisFANs(frame, tagOf(source)); }, ASK},
    {&VELDARO_BBU::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return chassisBBUs(frame, tagOf(source)); }, ASK},
};

}  // namespace

CIM_PackageInChassis_Provider::CIM_PackageInChassis_Provider() {}

CIM_PackageInChassis_Provider::~CIM_PackageInChassis_Provider() {}

bool CIM_PackageInChassis_Provider::_enumPairs()
{
    // The drive enclosures' disks, power supplies and I/O modules share
    // the enclosures they are paired with.
    Drive_Enclosures shared;
    // The walks run in this order, and a false from any of them skips every walk after it. The
    // three drive enclosure walks share one Drive_Enclosures, so they reuse the same enclosures.
    return chassisControllerCards(*this) && chassisChannelAdapterCards(*this) && chassisControllerPSUs(*this) &&
           chassisPhysicalDisks(*this, 0, &shared) && chassisDevicePSUs(*this, 0, &shared) &&
           chassisIOMs(*this, 0, &shared) &&
           chassisFANs(*this) && chassisBBUs(*this);
}

int CIM_PackageInChassis_Provider::_request(const Instance* source)
{
    // route matches the source's class against ROUTES and runs that row's handler.
    return route(source, ROUTES);
}

}  // namespace cimple
