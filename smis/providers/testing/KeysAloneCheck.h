#pragma once
// A keys-alone build (createKeys) against the whole build of the same
// entries on the same view: for each entry from first to last, the same
// answer (an instance or none, the same failures), the same keys both ways,
// and a property outside the keys left null. Returns the instances built.
//
//   const int built = keysAloneAnswerAsWhole<cimple::VELDARO_DiskSlot>(-1, SIZE,
//       [&](auto*& out, int i) { return slots.createInstance(out, i, table); },
//       [&](auto*& out, int i) { return slots.createKeys(out, i, table); },
//       [](const auto& keys) { return keys.ElementName.null; });

#include <gtest/gtest.h>

#include "Pegasus_Adapter.h"

template <class Model, class Whole, class Keys, class Rest_Null>
int keysAloneAnswerAsWhole(int first, int last, const Whole& whole, const Keys& keys, const Rest_Null& restNull)
{
    int built = 0;
    for (int entry = first; entry <= last; ++entry) {
        SCOPED_TRACE(::testing::Message() << Model::static_meta_class.name << " entry " << entry);
        Model* fromWhole = nullptr;
        Model* fromKeys = nullptr;
        const int wholeStatus = whole(fromWhole, entry);
        cimple::Instance_Ptr heldWhole(fromWhole);
        EXPECT_EQ(keys(fromKeys, entry), wholeStatus);
        cimple::Instance_Ptr heldKeys(fromKeys);
        EXPECT_EQ(fromKeys != nullptr, fromWhole != nullptr);
        if (fromWhole && fromKeys) {
            EXPECT_TRUE(cimple::key_eq(fromKeys, fromWhole));
            EXPECT_TRUE(cimple::key_eq(fromWhole, fromKeys));
            EXPECT_EQ(restNull(*fromKeys), 1) << "the rest is not filled";
            ++built;
        }
    }
    return built;
}

// Port elements built from their keys carry the port's numbers as the
// whole ones do (the walks that pair them read those): instances 0 to last
// of two lists built in the same order.
template <class Model, class List>
void portNumbersAsWhole(const List& wholes, const List& keyed, int last)
{
    for (int i = 0; i <= last; ++i) {
        const Model& w = *wholes[i];
        const Model& k = *keyed[i];
        EXPECT_EQ(k.CMSlotNumber.value, w.CMSlotNumber.value) << i;
        EXPECT_EQ(k.CASlotNumber.value, w.CASlotNumber.value) << i;
        EXPECT_EQ(k.PortNo.value, w.PortNo.value) << i;
    }
}

// A keys-alone list build against the whole list build of the same array:
// the same answer, the same elements in the same order with the same keys
// and the same CMSlotNumber (the associations pair by it), and a property
// outside them left null. Returns the elements built.
//
//   const int built = keysAloneListAsWhole<cimple::VELDARO_PhysicalMemory_Resource>(A,
//       &cimple::VELDARO_PhysicalMemory_Resource::createPhysicalMemory,
//       &cimple::VELDARO_PhysicalMemory_Resource::createPhysicalMemoryKeys,
//       [](const auto& keys) { return keys.ElementName.null; });
template <class Resource, class Rest_Null>
int keysAloneListAsWhole(const char* storage, int (Resource::*whole)(), int (Resource::*keys)(),
                         const Rest_Null& restNull)
{
    Resource wholes{cimple::String(storage)}, keyed{cimple::String(storage)};
    const int wholeStatus = (wholes.*whole)();
    EXPECT_EQ((keyed.*keys)(), wholeStatus);
    const auto& w = wholes.list();
    const auto& k = keyed.list();
    EXPECT_EQ(k.size(), w.size());
    int built = 0;
    for (std::size_t i = 0; i < w.size() && i < k.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "element " << i);
        EXPECT_TRUE(cimple::key_eq(k[i], w[i]));
        EXPECT_TRUE(cimple::key_eq(w[i], k[i]));
        EXPECT_EQ(k[i]->CMSlotNumber.value, w[i]->CMSlotNumber.value);
        EXPECT_EQ(k[i]->CMSlotNumber.null, w[i]->CMSlotNumber.null);
        EXPECT_EQ(restNull(*k[i]), 1) << "the rest is not filled";
        ++built;
    }
    return built;
}
