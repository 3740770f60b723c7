// The per-image lists of the masking views that map each volume and of the
// ports that present each view answer what the walks over every group,
// LUN-mapping entry and map entry answer; one list per image.

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "MaskingArrayFixture.h"
#include "Masking_Port_Map.h"
#include "Masking_View_Ports.h"
#include "Masking_View_Walk.h"
#include "Masking_Volume_Views.h"
#include "SMIS_CMTAccess.h"
#include "VELDARO_RefTable.h"

namespace {

using cimple::Masking_Port_Map;
using cimple::Masking_View_Ports;
using cimple::Masking_View_Walk;
using cimple::Masking_Volume_Views;
using cimple::VELDARO_RefTable;
using Pairs = std::vector<std::pair<int, int>>;

// The walks the lists stand for.
Pairs walkedGroups(const VELDARO_RefTable& t, std::uint16_t olu)
{
    Pairs out;
    // Each defined affinity group counts at most once, with the first LUN at which it holds olu.
    // The pairs come out in ascending group order, the order the lists are compared in. Group 11
    // holds volume 5 under LUNs 30 and 6, and the expected pair is {11, 6}, so the pair carries
    // the lower LUN, not the one set first.
    for (int g = 0; g < int(VELDARO_RefTable::getAffinityGrpPerModelMaxCount()); ++g) {
        // A group with definition 0 is left out even if its LUNs name the volume, which is why
        // group 9 from SetUp is missing from the answer for volume 3.
        if (t.getAffinityDefinition(g) == 0)
            continue;
        const int lun = Masking_View_Walk::firstLunOf(olu, [&](int l) { return t.getAffinityOlun(g, l); });
        // A negative answer means no LUN of the group holds olu, so the group adds no pair.
        if (lun >= 0)
            out.emplace_back(g, lun);
    }
    return out;
}

Pairs walkedMappings(const VELDARO_RefTable& t, std::uint16_t olu)
{
    Pairs out;
    // Same walk as walkedGroups, over the fixed count of LUN-mapping entries instead of the
    // model's group count.
    for (int e = 0; e < Masking_View_Walk::LUN_MAP_ENTRIES; ++e) {
        if (t.getLUNMapDefinition(e) == 0)
            continue;
        const int lun = Masking_View_Walk::firstLunOf(olu, [&](int l) { return t.getLUNMapOlun(e, l); });
        if (lun >= 0)
            out.emplace_back(e, lun);
    }
    return out;
}

// Port map numbers of the given mode that keep accepts, in the order eachPort visits them. Vectors
// compare element by element, so a list in another order fails.
template <class Keep>
std::vector<int> walkedPorts(const VELDARO_RefTable& t, Masking_Port_Map::Mode mode, Keep keep)
{
    std::vector<int> maps;
    Masking_Port_Map::eachPort(t, mode, [&](const Masking_Port_Map::Port& p) {
        if (keep(p.map))
            maps.push_back(p.map);
        return true;
    });
    return maps;
}

// Reduces each listed view to (entry, LUN), the shape the walks return.
Pairs listed(const Masking_Volume_Views::Views& views)
{
    Pairs out;
    for (const auto& v : views)
        out.emplace_back(v.entry, v.lun);
    return out;
}

std::vector<int> maps(const Masking_View_Ports::Ports& ports)
{
    std::vector<int> out;
    for (const auto& p : ports)
        out.push_back(p.map);
    return out;
}

class MaskingVolumeViews : public smis::test::Masking_Array_Fixture {
protected:
    void SetUp() override
    {
        Masking_Array_Fixture::SetUp();
        smis::test::CMTBuilder b;
        build(b);
        // Group 9 names volume 3 but is not defined; group 11 maps volume 5
        // under LUNs 30 and 6 and is bound nowhere; LUN mapping 1 maps
        // volume 3 under LUN 8 and is used by no port.
        auto undefined = b.affinity(9);
        // 512 LUN slots, with volume 3 only at LUN 1; Definition is never set, so every walk skips
        // the group.
        for (std::size_t k = 0; k < 512; ++k)
            undefined.Olun(k, k == 1 ? 3 : 0xFFFF);
        // Volume 5 under two LUNs of one group: the case that shows which LUN a group is listed
        // with.
        group(b, 11, {{30, 5}, {6, 5}});
        auto lm = b.lunMap(1);
        // Without a definition the walk would skip entry 1; binding no port to it keeps its port
        // list empty while its view is listed.
        lm.Definition(1);
        for (std::size_t k = 0; k < 512; ++k)
            lm.Olun(k, k == 8 ? 3 : 0xFFFF);
        cimple::SMIS_CMTAccess::destroy();
        install(b);
    }
};

TEST_F(MaskingVolumeViews, ListsWhatTheWalksOverEveryViewAnswer)
{
    VELDARO_RefTable table(ADDRESS);
    const auto views = Masking_Volume_Views::of(table);
    const auto ports = Masking_View_Ports::of(table);
    ASSERT_NE(views, nullptr);
    ASSERT_NE(ports, nullptr);
    // Volumes 3 and 5 are mapped here and volume 4 is not; the rest check agreement on whatever
    // the base build holds.
    for (std::uint16_t olu : {0, 1, 3, 4, 5, 6}) {
        EXPECT_EQ(listed(views->affinityGroups(olu)), walkedGroups(table, olu)) << olu;
        EXPECT_EQ(listed(views->lunMappings(olu)), walkedMappings(table, olu)) << olu;
    }
    // A group's ports are the affinity-mode ports whose map table has that group set.
    for (int affinity = 0; affinity < 16; ++affinity)
        EXPECT_EQ(maps(ports->ofGroup(affinity)),
                  walkedPorts(table, Masking_Port_Map::AFFINITY,
                              [&](int map) { return table.isSetToMapTable(map, affinity, Masking_Port_Map::NONE); }))
            << affinity;
    // A mapping's ports are the LUN-mapping-mode ports whose map carries that mapping number.
    for (std::uint16_t number : {0, 1, 2})
        EXPECT_EQ(maps(ports->ofMapping(number)),
                  walkedPorts(table, Masking_Port_Map::LUN_MAPPING,
                              [&](int map) { return table.getMapLUNMappingNo(map) == number; }))
            << number;

    // What the walks give here, so that the comparison is not between two
    // empty answers.
    EXPECT_EQ(listed(views->affinityGroups(3)), (Pairs{{3, 0}, {7, 2}}));
    // Group 3 holds volume 5 at LUN 10, and group 11 at LUN 6, the lower of its two.
    EXPECT_EQ(listed(views->affinityGroups(5)), (Pairs{{3, 10}, {11, 6}}));
    // Entry 1 from SetUp, listed although no port uses it.
    EXPECT_EQ(listed(views->lunMappings(3)), (Pairs{{1, 8}}));
    EXPECT_TRUE(views->affinityGroups(4).empty()) << "a volume no view maps";
    EXPECT_EQ(maps(ports->ofGroup(3)).size(), 2u) << "the FC and the iSCSI port";
    EXPECT_EQ(maps(ports->ofMapping(0)).size(), 2u);
    // Group 11 maps volume 5 but is bound to no port: views without ports.
    EXPECT_TRUE(ports->ofGroup(11).empty());
}

TEST_F(MaskingVolumeViews, PortsOfEachModeAndNameAsTheMapFindsThem)
{
    VELDARO_RefTable table(ADDRESS);
    const auto ports = Masking_View_Ports::of(table);
    ASSERT_NE(ports, nullptr);
    const auto every = [](int) { return true; };
    // Both modes must agree with the map's own walk, for the whole list and for the per-port
    // visit.
    for (const auto mode : {Masking_Port_Map::AFFINITY, Masking_Port_Map::LUN_MAPPING}) {
        EXPECT_EQ(maps(ports->ofMode(mode)), walkedPorts(table, mode, every)) << mode;
        std::vector<int> walked;
        Masking_View_Ports::eachPort(table, mode, [&](const Masking_Port_Map::Port& p) {
            walked.push_back(p.map);
            return true;
        });
        EXPECT_EQ(walked, walkedPorts(table, mode, every)) << mode;
        // Every name a port can have, and names beyond (port 4 to 15), which
        // the index leaves to the tables.
        int found = 0;
        // 9 CMs by 5 CAs by 16 ports gives 720 names per mode, each asked of the index and of the
        // map. The two must agree even where the answer is no, and exactly two names per mode are
        // found.
        for (std::uint16_t cm = 0; cm < 9; ++cm)
            for (std::uint16_t ca = 0; ca < 5; ++ca)
                for (std::uint16_t port = 0; port < 16; ++port) {
                    const auto name = cimple::CA_Port_Name::fields(cm, ca, port);
                    Masking_Port_Map::Port fromIndex, fromMap;
                    const bool indexed = ports->portAt(table, name, mode, fromIndex);
                    ASSERT_EQ(indexed, Masking_Port_Map::portAt(table, name, mode, fromMap))
                        << mode << " CM" << cm << "CA" << ca << "P" << port;
                    if (!indexed)
                        continue;
                    ++found;
                    EXPECT_EQ(fromIndex.map, fromMap.map);
                    EXPECT_EQ(fromIndex.caIndex, fromMap.caIndex);
                    EXPECT_EQ(fromIndex.portIndex, fromMap.portIndex);
                    EXPECT_EQ(fromIndex.portNo, fromMap.portNo);
                    EXPECT_TRUE(fromIndex.name == fromMap.name);
                }
        EXPECT_EQ(found, 2) << mode << ": the comparison is not between two empty answers";
    }
    EXPECT_EQ(ports->ofMode(Masking_Port_Map::AFFINITY).size(), 4u);
    EXPECT_EQ(ports->ofMode(Masking_Port_Map::LUN_MAPPING).size(), 2u);

    using Default = std::tuple<int, int, std::uint16_t, std::uint16_t, std::uint16_t>;
    // Each visit is recorded as CA, port and the name's three fields, so the two walks are
    // compared in full and in order.
    std::vector<Default> walked, listed;
    // Returns a visitor that appends to the given vector; out is captured by reference, so the
    // vector must outlive the walk.
    const auto into = [](std::vector<Default>& out) {
        return [&out](int ca, int port, const cimple::CA_Port_Name& name) {
            out.emplace_back(ca, port, name.cm, name.ca, name.port);
            return true;
        };
    };
    Masking_Port_Map::eachDefaultPort(table, into(walked));
    Masking_View_Ports::eachDefaultPort(table, into(listed));
    EXPECT_EQ(listed, walked);
    EXPECT_EQ(walked.size(), 2u) << "the two LUN-mapping ports";
}

TEST_F(MaskingVolumeViews, OneListPerImage)
{
    std::shared_ptr<const Masking_Volume_Views> first;
    {
        VELDARO_RefTable table(ADDRESS);
        // Built from the table's image; a second request on the same image gives the same pointer.
        first = Masking_Volume_Views::of(table);
        EXPECT_EQ(Masking_Volume_Views::of(table), first) << "shared by the image's readers";
    }
    // A new image of the array: new lists, and the old ones go with their image.
    smis::test::CMTBuilder b;
    build(b);
    // Undefining group 3 is what makes the new lists differ: volume 3 then keeps only group 7.
    b.affinity(3).Definition(0);
    cimple::SMIS_CMTAccess::destroy();
    install(b);
    VELDARO_RefTable table(ADDRESS);
    const auto second = Masking_Volume_Views::of(table);
    EXPECT_NE(second, first);
    // The first lists stay readable through the shared pointer but report that their image is
    // gone.
    EXPECT_TRUE(first->stale());
    EXPECT_EQ(listed(second->affinityGroups(3)), (Pairs{{7, 2}}));
}

}  // namespace
