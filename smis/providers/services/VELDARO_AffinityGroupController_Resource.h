#pragma once
// Builds VELDARO_AffinityGroupController: one protocol controller per
// affinity group bound on a channel-adapter port in the map table. The
// controller configuration service parses these keys (divide_DeviceID) and
// builds its result references with createInstance.

#include <cimple/cimple.h>

#include <cstddef>
#include <cstdint>

#include "Affinity_Groups.h"
#include "CA_Port_Name.h"
#include "VELDARO_AffinityGroupController.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class VELDARO_AffinityGroupController_Resource {
public:
    explicit VELDARO_AffinityGroupController_Resource(const String& storage) : _storage(storage) {}

    // 0 with or without an instance (the group is not bound on that port,
    // or the numbers or tables do not qualify), 1 error (logged).
    int createInstance(VELDARO_AffinityGroupController*& instance, int affinityIndex, std::uint16_t cm,
                       std::uint16_t ca, std::uint16_t port);

    // What every controller on one port shares, read once per port: the
    // port's numbers as its keys write them, the first map entry holding
    // the port (-1: none, or the port is not allocated), its CA and port
    // entries (-1: none), the CA's real type and, for an iSCSI CA, the
    // port's alias (the ElementName of its controllers).
    struct Port {
        CA_Port_Name name;
        int map = -1;
        int caIndex = -1;
        int portIndex = -1;
        std::uint16_t realType = 0;
        VELDARO_RefTable::Text alias;
        // The end of every key on the port: "_CM..CA..P..".
        char keyTail[16] = {};
        std::size_t keyTailLength = 0;
    };
    // What every controller of one affinity group shares: its number, the
    // head of its keys ("AFG" + number), its name and the ElementName of
    // its controllers on an FC/SAS port ("Affinity Group" + number + "("
    // + name + ")").
    struct Group {
        std::uint16_t number = 0;
        String keyHead;
        String name;
        String elementName;
    };
    // The groups of an enumeration, each read from the table once.
    class Groups : public Affinity_Groups<Group> {
    public:
        Groups() : Affinity_Groups(&readGroup) {}
    };
    // The texts of the group of an affinity table entry (false: the entry
    // is not defined).
    static bool readGroup(const VELDARO_RefTable& table, int affinityIndex, Group& group);
    // The port of the given numbers as table holds it (into port).
    static void portOf(const VELDARO_RefTable& table, std::uint16_t cm, std::uint16_t ca, std::uint16_t number,
                       Port& port);
    // createInstance on a port portOf read from table. fromMap: the map
    // entry the group was read from (-1: none); when it is the port's own
    // entry the group is known to be bound there and the entry is not
    // searched for it.
    // groups: the enumeration's groups (null: the group is read here).
    int createInstance(VELDARO_AffinityGroupController*& instance, const VELDARO_RefTable& table, const Port& port,
                       int affinityIndex, int fromMap, Groups* groups = nullptr);
    // The same controller by its keys alone (every other property null),
    // for an end only ever written as a reference.
    int createKeys(VELDARO_AffinityGroupController*& instance, const VELDARO_RefTable& table, const Port& port,
                   int affinityIndex, int fromMap, Groups& groups);

    // Fills every property; alias null for an FC/SAS port.
    void setAffinityGroupController(VELDARO_AffinityGroupController* instance, std::uint8_t moduleId,
                                    std::uint8_t portNo, std::uint16_t group, const char* alias,
                                    const char* groupName, std::uint16_t nameFormat, const String& storage);

    // A key-only instance; 0, or 1 when it cannot be made.
    int setKeyProperties(VELDARO_AffinityGroupController* instance, std::uint8_t moduleId, std::uint8_t portNo,
                         std::uint16_t group);

    // "AFG%04d_CM%02dCA%02dP%02d": true when all four numbers are read.
    static bool divide_DeviceID(const char* key, std::uint16_t* group, std::uint16_t* cm, std::uint16_t* ca,
                                std::uint16_t* port);

private:
    // The group of a controller on the port (null: the controller is not
    // there), read from groups or, without them, into own; nameFormat: the
    // controller's (3 for an iSCSI port, whose alias is its ElementName).
    static const Group* groupOn(const VELDARO_RefTable& table, const Port& port, int affinityIndex, int fromMap,
                                Groups* groups, Group& own, std::uint16_t& nameFormat);
    // createInstance (keysAlone false) and createKeys.
    int build(VELDARO_AffinityGroupController*& instance, const VELDARO_RefTable& table, const Port& port,
              int affinityIndex, int fromMap, Groups* groups, bool keysAlone);
    // "AFG" + group number + "_CM..CA..P..".
    static String deviceId(const Port& port, const Group& group);
    // The texts of a group of that number and name.
    static void groupTexts(std::uint16_t number, const char* name, std::size_t nameLength, Group& group);
    // The end of the keys of a port of these numbers (into port).
    static void keyTailOf(const CA_Port_Name& name, Port& port);
    // Fills every property from the port's and the group's texts; alias
    // null for an FC/SAS port.
    void fill(VELDARO_AffinityGroupController* instance, const Port& port, const Group& group, const char* alias,
              std::uint16_t nameFormat, const String& storage);

    String _storage;
};

}  // namespace cimple
