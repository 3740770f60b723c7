#pragma once
// Builds VELDARO_AuthorizedPrivilege: one privilege per host bound to an
// affinity group on a channel-adapter port in the map table, keyed by
// InstanceID "VELDARO:AP%04d_" + host identifier [+ "_" + host address] +
// "CM%02dCA%02dP%02d_" + storage address.

#include <cimple/cimple.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Affinity_Groups.h"
#include "CA_Port_Name.h"
#include "VELDARO_AuthorizedPrivilege.h"

namespace cimple {

class VELDARO_RefTable;

class VELDARO_AuthorizedPrivilege_Resource {
public:
    // Buffer sizes for divide_InstanceID, terminator included.
    static constexpr std::size_t IDENTIFIER_SIZE = 225;
    static constexpr std::size_t ADDRESS_SIZE = 16;

    explicit VELDARO_AuthorizedPrivilege_Resource(const String& storage);

    // What every privilege on one port shares, read once per port: the
    // port's numbers as its keys write them, the first map entry holding the
    // port (-1: none, or the port is not allocated), the port's CA entry
    // (-1: none), the kind of host identifier the CA takes
    // (Masking_Port_Map::idTypeOf) and the end of every key on the port
    // ("CM..CA..P.." + "_" + storage address).
    struct Port {
        CA_Port_Name name;
        int map = -1;
        int caIndex = -1;
        int idType = 0;
        std::string keyEnd;
    };
    // What every privilege to one affinity group shares: the group's
    // number and its "%04u" text.
    struct Group {
        std::uint16_t number = 0;
        std::uint8_t digitsLength = 0;
        char digits[6] = {};
    };
    // The groups of an enumeration, each read from the table once.
    class Groups : public Affinity_Groups<Group> {
    public:
        Groups() : Affinity_Groups(&readGroup) {}
    };
    // The group of an affinity table entry (false: the entry is not
    // defined).
    static bool readGroup(const VELDARO_RefTable& table, int affinityIndex, Group& group);
    // The port of the given numbers as table holds it.
    Port portOf(const VELDARO_RefTable& table, std::uint16_t cm, std::uint16_t ca, std::uint16_t port) const;

    // The privilege of host hostIndex (in the host table of the port's CA
    // kind) to affinity table entry affinityIndex on the port: 0 with or
    // without an instance (the binding is not in the map, or the numbers or
    // tables do not qualify), 1 error (logged).
    int createInstance(VELDARO_AuthorizedPrivilege*& instance, int affinityIndex, std::uint16_t cm,
                       std::uint16_t ca, std::uint16_t port, int hostIndex);
    // The same on a port portOf read from table. fromMap: the map entry the
    // binding was read from (-1: none); when it is the port's own entry the
    // binding is known to be there and the entry is not searched for it.
    // groups: the enumeration's groups (null: the group is read here).
    int createInstance(VELDARO_AuthorizedPrivilege*& instance, const VELDARO_RefTable& table, const Port& port,
                       int affinityIndex, int hostIndex, int fromMap, Groups* groups = nullptr);

    // Fills every property. address: the host address text of an iSCSI
    // host, "" for none; null gives the address part "_0.0.0.0".
    void setAuthorizedPrivilege(VELDARO_AuthorizedPrivilege* instance, std::uint8_t moduleId, std::uint8_t portNo,
                                std::uint16_t group, const char* hostId, const char* address);

    // A key-only instance; 0, or 1 when it cannot be made.
    int setKeyProperties(VELDARO_AuthorizedPrivilege* instance, std::uint8_t moduleId, std::uint8_t portNo,
                         std::uint16_t group, const char* hostId, const char* address);

    // Splits an InstanceID into group, CM, CA and port numbers, the host
    // identifier (IDENTIFIER_SIZE bytes) and the host address (ADDRESS_SIZE
    // bytes, empty when the key has none; address may be null). True when
    // the text is well formed.
    static bool divide_InstanceID(const char* instanceId, std::uint16_t* group, std::uint16_t* cm,
                                  std::uint16_t* ca, std::uint16_t* port, char* identifier, char* address);

private:
    // The group of that number.
    static Group groupOf(std::uint16_t number);
    // Fills every property from texts of known lengths; address null gives
    // the address part "_0.0.0.0", "" none.
    void fill(VELDARO_AuthorizedPrivilege* instance, const CA_Port_Name& name, const char* keyEnd,
              std::size_t keyEndLength, const Group& group, const char* hostId, std::size_t hostLength,
              const char* address, std::size_t addressLength);

    String _storage;
};

}  // namespace cimple
