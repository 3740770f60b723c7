// The slot each disk, controller card and channel-adapter card sits in: a
// disk in the disk slot of its own disk entry, a card in the slot of equal
// controller module (and channel-adapter) number.

#include "CIM_PackageInSlot_Provider.h"

#include "Association_End.h"
#include "CIM_PackageInSlot.h"
#include "Disk_Entry_End.h"
#include "Occupied_Disk_Walk.h"
#include "Physical_Package_Walks.h"
#include "VELDARO_ChannelAdapterCard.h"
#include "VELDARO_ChannelAdapterCard_Resource.h"
#include "VELDARO_ChannelAdapterSlot.h"
#include "VELDARO_ChannelAdapterSlot_Resource.h"
#include "VELDARO_ControllerCard.h"
#include "VELDARO_ControllerCard_Resource.h"
#include "VELDARO_ControllerSlot.h"
#include "VELDARO_ControllerSlot_Resource.h"
#include "VELDARO_DiskSlot.h"
#include "VELDARO_DiskSlot_Resource.h"
#include "VELDARO_PhysicalDisk.h"
#include "VELDARO_PhysicalDisk_Resource.h"

namespace cimple {

namespace {

using namespace packaging;

// Every pair in this file goes through here, so the last argument to frame.emit is the same true
// for disks and cards alike.
void emit(Frame& frame, Instance* slot, Instance* part, Instance* far)
{
    frame.emit<CIM_PackageInSlot>(slot, part, far, true);
}

// A controller card fits a slot when sameNumber holds for their CMSlotNumber alone; for example, a
// slot and a card that both carry CMSlotNumber 1 fit.
bool fits(const VELDARO_ControllerSlot& slot, const VELDARO_ControllerCard& card)
{
    return sameNumber(slot.CMSlotNumber, card.CMSlotNumber);
}

// Both numbers must match, so a card with the slot's CMSlotNumber but another CASlotNumber is
// skipped; each adapter slot of a module gets only its own card. The templates below pick this
// overload or the one above by the slot and card types.
bool fits(const VELDARO_ChannelAdapterSlot& slot, const VELDARO_ChannelAdapterCard& card)
{
    return sameNumber(slot.CMSlotNumber, card.CMSlotNumber) && sameNumber(slot.CASlotNumber, card.CASlotNumber);
}

// ---- disks ----

// Each occupied disk entry of the walk with the slot of the same entry, on
// one view: (slot, disk, disk).
bool slotPhysicalDisks(Frame& frame, int diskIndex)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // The table and both resources are built once, outside the walk, and shared by the lookups
        // of every entry in every range the walk hands in.
        const VELDARO_RefTable table(frame.storage().c_str());
        VELDARO_DiskSlot_Resource slots(frame.storage());
        VELDARO_PhysicalDisk_Resource disks(frame.storage());
        return Occupied_Disk_Walk::each(frame, diskIndex, [&](Index_Range range) {
            for (int i = range.begin; i < range.end; ++i) {
                // The slot is built first, so an entry without a slot is skipped before any disk
                // is built for it; failed() ends the whole request with false, while a missing
                // slot is not an error.
                auto slot = Association_End<VELDARO_DiskSlot>::with(
                    [&](VELDARO_DiskSlot*& out) { return diskEntryEnd(frame, slots, out, i, table); });
                if (slot.failed())
                    return false;
                if (!slot.built())
                    continue;
                VELDARO_PhysicalDisk* disk = nullptr;
                // The disk comes from the same entry i through the same diskEntryEnd, so both ends
                // describe one disk entry; a non-zero return counts as failure.
                if (diskEntryEnd(frame, disks, disk, i, table) != 0)
                    return false;
                if (!disk)
                    continue;
                // release() hands the slot on to the association; the disk is both the part and
                // the far end.
                emit(frame, slot.release(), disk, disk);
            }
            return true;
        });
    });
}

// The slot of one disk: (slot, disk, slot).
bool slotPhysicalDisk(Frame& frame, int diskIndex)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        // Unlike the walk above, both ends are built straight from diskIndex, with no table
        // lookup.
        auto slot = Association_End<VELDARO_DiskSlot>::build(VELDARO_DiskSlot_Resource(frame.storage()), diskIndex);
        if (slot.failed())
            return false;
        // No slot for this disk yields no pair but still succeeds.
        if (!slot.built())
            return true;
        VELDARO_PhysicalDisk* disk = nullptr;
        if (VELDARO_PhysicalDisk_Resource(frame.storage()).createInstance(disk, diskIndex) != 0)
            return false;
        if (!disk)
            return true;
        // far is read before release() so it points at the same slot instance that is handed over
        // as the first end.
        Instance* far = slot.get();
        emit(frame, slot.release(), disk, far);
        return true;
    });
}

// ---- cards ----

// Every slot (or only the one whose Tag is slotTag) with the first card
// that fits it: (slot, card, card).
template <class Slot_Resource, class Card_Resource>
bool cardsInSlots(Frame& frame, int (Slot_Resource::*buildSlots)(), int (Card_Resource::*buildCards)(),
                  const char* slotTag)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        Card_Resource cards(frame.storage());
        // Only a return of exactly 1 counts as a failed build. With no cards, the slots are never
        // built.
        if ((cards.*buildCards)() == 1)
            return false;
        if (cards.list().size() == 0)
            return true;
        Slot_Resource slots(frame.storage());
        if ((slots.*buildSlots)() == 1)
            return false;
        // With slotTag set, slots with another Tag are skipped, and the break below stops after
        // the first slot that matches, whether or not a card fit it.
        for (std::size_t s = 0; s < slots.list().size(); ++s) {
            const auto* slot = slots.list()[s];
            if (!slot || (slotTag && !sameTag(slot, slotTag)))
                continue;
            // Only the first card that fits is paired: the break leaves at most one card per slot
            // even if several fit.
            for (std::size_t c = 0; c < cards.list().size(); ++c) {
                const auto* card = cards.list()[c];
                if (card && fits(*slot, *card)) {
                    // Both ends are clones, so the instances in the resources' lists are not
                    // handed over; the clone of the card is both part and far end.
                    Instance* part = clone(card);
                    emit(frame, clone(slot), part, part);
                    break;
                }
            }
            if (slotTag)
                break;
        }
        return true;
    });
}

// The slot of the card whose Tag is cardTag: (slot, card, slot).
template <class Slot_Resource, class Card_Resource>
bool slotOfCard(Frame& frame, int (Slot_Resource::*buildSlots)(), int (Card_Resource::*buildCards)(),
                const char* cardTag)
{
    return Common::guard(__FILE__, __LINE__, [&] {
        Slot_Resource slots(frame.storage());
        if ((slots.*buildSlots)() == 1)
            return false;
        // With no slots, the cards are never built.
        if (slots.list().size() == 0)
            return true;
        Card_Resource cards(frame.storage());
        if ((cards.*buildCards)() == 1)
            return false;
        // Only the first card with cardTag is looked at: the outer break ends the loop after it,
        // even when no slot fits it.
        for (std::size_t c = 0; c < cards.list().size(); ++c) {
            const auto* card = cards.list()[c];
            if (!card || !sameTag(card, cardTag))
                continue;
            for (std::size_t s = 0; s < slots.list().size(); ++s) {
                const auto* slot = slots.list()[s];
                if (slot && fits(*slot, *card)) {
                    // The cloned slot is both the first end and the far end, since the request
                    // comes from the card.
                    Instance* far = clone(slot);
                    emit(frame, far, clone(card), far);
                    break;
                }
            }
            break;
        }
        return true;
    });
}

// A null slotTag, as in _enumPairs, pairs every controller slot; otherwise only the slot with that
// Tag.
bool slotControllerCards(Frame& frame, const char* slotTag = nullptr)
{
    return cardsInSlots(frame, &VELDARO_ControllerSlot_Resource::createControllerModuleSlot,
                        &VELDARO_ControllerCard_Resource::createControllerModuleCard, slotTag);
}

bool slotChannelAdapterCards(Frame& frame, const char* slotTag = nullptr)
{
    return cardsInSlots(frame, &VELDARO_ChannelAdapterSlot_Resource::createChannelAdapterSlot,
                        &VELDARO_ChannelAdapterCard_Resource::createChannelAdapterCard, slotTag);
}

bool slotControllerCard(Frame& frame, const char* cardTag)
{
    return slotOfCard(frame, &VELDARO_ControllerSlot_Resource::createControllerModuleSlot,
                      &VELDARO_ControllerCard_Resource::createControllerModuleCard, cardTag);
}

bool slotChannelAdapterCard(Frame& frame, const char* cardTag)
{
    return slotOfCard(frame, &VELDARO_ChannelAdapterSlot_Resource::createChannelAdapterSlot,
                      &VELDARO_ChannelAdapterCard_Resource::createChannelAdapterCard, cardTag);
}

// The disk routes turn the source's Tag into a disk index through the BY_TAG resolver and hand
// that index on. The card and slot routes have no resolver: they ignore the int and pass the
// source's Tag, from tagOf, instead.
const Frame::Source_Route ROUTES[] = {
    {&VELDARO_DiskSlot::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_DiskSlot_Resource::divide_Tag, &VELDARO_RefTable::searchPlunFromDiskTable>,
     [](Frame& frame, const Instance*, int disk) { return slotPhysicalDisks(frame, disk); }, ASK},
    {&VELDARO_PhysicalDisk::static_meta_class, Common::BY_TAG,
     BY_TAG<&VELDARO_PhysicalDisk_Resource::divide_Tag, &VELDARO_RefTable::searchPlunFromDiskTable>,
     [](Frame& frame, const Instance*, int disk) { return slotPhysicalDisk(frame, disk); }, ASK},
    {&VELDARO_ControllerSlot::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return slotControllerCards(frame, tagOf(source)); }, ASK},
    {&VELDARO_ControllerCard::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return slotControllerCard(frame, tagOf(source)); }, ASK},
    {&VELDARO_ChannelAdapterSlot::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return slotChannelAdapterCards(frame, tagOf(source)); }, ASK},
    {&VELDARO_ChannelAdapterCard::static_meta_class, Common::BY_TAG, nullptr,
     [](Frame& frame, const Instance* source, int) { return slotChannelAdapterCard(frame, tagOf(source)); }, ASK},
};

}  // namespace

CIM_PackageInSlot_Provider::CIM_PackageInSlot_Provider() {}

CIM_PackageInSlot_Provider::~CIM_PackageInSlot_Provider() {}

bool CIM_PackageInSlot_Provider::_enumPairs()
{
    // The disks are paired first, from index 0 of the walk, then the controller cards, then the
    // channel-adapter cards; && stops at the first failure, and pairs already emitted are not
    // withdrawn.
    return slotPhysicalDisks(*this, 0) && slotControllerCards(*this) && slotChannelAdapterCards(*this);
}

int CIM_PackageInSlot_Provider::_request(const Instance* source)
{
    // route picks the ROUTES entry whose class matches the source and calls its handler.
    return route(source, ROUTES);
}

}  // namespace cimple
