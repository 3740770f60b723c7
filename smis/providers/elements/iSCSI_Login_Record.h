#pragma once
// One login an iSCSI port reports (0x41AA record, 320 bytes), the texts
// that name it, and the walk over the logins of every iSCSI port of an
// array that the session, connection and statistics builders share.
//
//   iSCSI_Login_Record login(record);
//   login.initiatorName();   // "iqn.example:h1"
//   login.portText();        // "iqn.example:h1,i,0x400001370000_0x0012"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "CA_Port_Name.h"
#include "CA_Port_Walk.h"
#include "Instance_Common.h"
#include "Instance_Provider_Frame.h"
#include "Owned_Records.h"
#include "SMIS_Vorpak.h"
#include "SMIS_VorpakRecords.h"
#include "VELDARO_RefTable.h"

namespace cimple {

class iSCSI_Login_Record {
public:
    static constexpr std::size_t NAME_SIZE = 224;

    explicit iSCSI_Login_Record(const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& record) : _bytes(record.bytes) {}

    // The initiator name up to its terminator, at most 224 characters.
    std::string initiatorName() const;
    std::uint16_t tsih() const { return u16(256); }
    // The 6 ISID bytes as 12 upper-case hex digits.
    std::string isidText() const;
    // name + ",i," + "0x" + isid + "_" + "0x" + tsih ("%04X").
    std::string portText() const;
    // Room for the port text: the name, ",i,0x", 12 ISID digits, "_0x" and
    // 4 TSIH digits.
    static constexpr std::size_t PORT_TEXT_ROOM = NAME_SIZE + 24;
    // Writes the port text at `at` (PORT_TEXT_ROOM bytes), unterminated;
    // answers its end.
    char* putPortText(char* at) const;
    // What names every element of one login (its session, connection and
    // their statistics), made once for all of them: the port (the table's
    // module id and port byte, and the CM, CA and port number they give),
    // the port text, and the keys' common part, port text +
    // keyTail(cm, ca, storage). An element's key is its prefix before it.
    class Names {
    public:
        Names(const iSCSI_Login_Record& login, std::uint8_t moduleId, std::uint8_t portNo, const String& storage);
        Names(const Names&) = delete;
        Names& operator=(const Names&) = delete;

        // prefix + port text + key tail into key, replacing what it held.
        void key(const char* prefix, String& key);
        // The port text into text, replacing what it held.
        void portText(String& text) const;

        std::uint8_t moduleId() const { return _moduleId; }
        std::uint8_t portNo() const { return _portNo; }
        const CA_Port_Name& port() const { return _port; }

    private:
        // Room before the common part for the longest prefix; the prefix
        // is written there and the key taken in one piece.
        static constexpr std::size_t PREFIX_ROOM = 32;
        // The common part of an array named by an address fits in place;
        // a longer one (a long storage name) is kept in _longBody.
        static constexpr std::size_t BODY_ROOM = PORT_TEXT_ROOM + 128;

        std::uint8_t _moduleId;
        std::uint8_t _portNo;
        CA_Port_Name _port;
        std::size_t _portTextSize = 0;
        std::size_t _bodySize = 0;
        bool _inPlace = true;
        std::string _longBody;
        char _text[PREFIX_ROOM + BODY_ROOM];
    };

    // Sets what names an element of this login (a session, connection or
    // their statistics): its key, CM, CA and port number, and with
    // portName the port text too.
    template <class Element>
    static void setKeysOf(Element* instance, const char* prefix, Names& names, bool portName)
    {
        String keyText;
        names.key(prefix, keyText);
        instance->InstanceID.set(std::move(keyText));
        if (portName) {
            String portText;
            names.portText(portText);
            instance->iSCSIPortName.set(std::move(portText));
        }
        instance->CMSlotNumber.set(names.port().cm);
        instance->CASlotNumber.set(names.port().ca);
        instance->PortNo.set(names.port().port);
    }

    std::uint8_t u8(std::size_t offset) const { return _bytes[offset]; }
    std::uint16_t u16(std::size_t offset) const;
    std::uint32_t u32(std::size_t offset) const;

    // The statistics request for this login on the port: module id, port
    // byte, initiator name, TSIH and ISID; every other byte zero.
    void statisticsRequest(std::uint8_t moduleId, std::uint8_t portNo,
                           CMM_REQ_GET_PORT_ISCSI_STATISTICS_INFO& request) const;

    // "_" + cm + "_" + ca + "_" + storage address (cm, ca "%02u").
    static std::string keyTail(std::uint16_t cm, std::uint16_t ca, const char* storage);

private:
    const std::uint8_t* _bytes;
};

// Walks the logins of the present ports of the present iSCSI CAs:
// visit(caIndex, portIndex, record) -> 0 go on, anything else ends the walk
// and is returned. LOGIN_QUERY_FAILED when a port's login query failed;
// a build failure when the array's channel stayed busy and no earlier answer
// is kept (not "none": the array works).
constexpr int LOGIN_QUERY_FAILED = -1;

template <class Visit>
int forEachiSCSILogin(const VELDARO_RefTable& table, SMIS_Vorpak& vorpak, Visit visit)
{
    return CA_Port_Walk::forEachiSCSIPort(table, [&](int ca, int port) {
        const unsigned char moduleId = table.getCAModuleId(ca);
        const unsigned char portNo = table.getCAPortNo(ca, port);
        const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO* held = nullptr;
        unsigned short count = 0;
        if (vorpak.heldiSCSILogins(moduleId, portNo, held, count)) {
            for (unsigned short i = 0; i < count; ++i)
                if (const int result = visit(ca, port, held[i]))
                    return result;
            return 0;
        }
        CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO* records = nullptr;
        const unsigned char rc = vorpak.getiSCSILoginParam(moduleId, portNo, records, count);
        Owned_Records<CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO> owned(records);
        if (rc == SMIS_Vorpak::CHANNEL_BUSY)
            return Instance_Provider_Frame::failChannelBusy(__FILE__, __LINE__);
        if (rc != 0)
            return LOGIN_QUERY_FAILED;
        if (!records)
            return 0;
        for (unsigned short i = 0; i < count; ++i)
            if (const int result = visit(ca, port, records[i]))
                return result;
        return 0;
    });
}

// forEachiSCSILogin on a table view and a channel of the array's own, with
// visit(table, vorpak, caIndex, portIndex, record): the table check's answer
// when it fails (2: the table image is not valid), else the walk's. The
// builders of several lists from the same logins read each port's logins
// once through it.
template <class Visit>
int forEachiSCSILoginOf(const String& storage, Visit visit)
{
    VELDARO_RefTable table(storage.c_str());
    const int first = Instance_Common::icFirstCommonProcess(&table);
    if (first != 0)
        return first;
    SMIS_Vorpak vorpak(storage.c_str());
    // Every port's logins (and the statistics of each) from one status table.
    vorpak.holdStatusTable();
    return forEachiSCSILogin(table, vorpak, [&](int ca, int port, const CMM_RSP_RD_PORT_ISCSI_LOGIN_INFO& login) {
        return visit(static_cast<const VELDARO_RefTable&>(table), vorpak, ca, port, login);
    });
}

// A list of one element per login (sessions, connections, their
// statistics), made by append(table, vorpak, caIndex, portIndex, record)
// over every login. A list the array could not tell (the walk or an append
// answered LOGIN_QUERY_FAILED or alsoNone) holds nothing and answers 0: the
// array shows none.
template <class Model, class Append>
int buildLoginList(const String& storage, Array<Model*>& instances, Append append,
                   int alsoNone = LOGIN_QUERY_FAILED)
{
    try {
        const int result = forEachiSCSILoginOf(storage, append);
        if (result == LOGIN_QUERY_FAILED || result == alsoNone) {
            Instance_Provider_Frame::destroyAll(instances);
            return 0;
        }
        return result;
    } catch (...) {
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

// Appends one login's element: whole, or its keys alone when the caller
// writes it only as a reference; set(made) fills it and answers 0 or a
// failure. 0, or 1 on failure (the element is dropped; an exception is
// logged).
template <class Model, class Set>
int appendLoginElement(Array<Model*>& instances, bool whole, Set set)
{
    Model* made = nullptr;
    try {
        made = whole ? Instance_Provider_Frame::newInstance<Model>() : Model::create(true);
        if (set(made) != 0) {
            destroy(made);
            return 1;
        }
        instances.append(made);
        return 0;
    } catch (...) {
        if (made)
            destroy(made);
        Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
        return 1;
    }
}

}  // namespace cimple
