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
