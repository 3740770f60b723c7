#include "CommonBase.h"

#include <string>

#include "SMIS_EnvAccess.h"
#include "SMIS_FirstReading.h"
#include "SMIS_RequestContext.h"
#include "SMIS_TraceLog.h"
#include "VELDARO_RefTable.h"
#include "String_Ops.h"

namespace cimple {

bool CommonBase::get_storage_iplist(Array<String>& addresses)
{
    addresses.clear();
    try {
        SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance();
        if (!env)
            return false;
        const std::uint16_t count = env->getStorageCount();
        for (std::uint16_t i = 0; i < count; ++i)
            addresses.append(String(env->getStorageIP(i).c_str()));
        return true;
    } catch (...) {
        addresses.clear();
        return false;
    }
}

bool CommonBase::get_storage_ip(const String* key, String* address)
{
    if (!key || !address)
        return false;
    const std::size_t pos = find_last(*key, '_');
    if (pos == npos)
        return false;
    try {
        const String candidate = substring(*key, pos + 1);
        SMIS_EnvAccess* env = SMIS_EnvAccess::getInstance();
        if (!env)
            return false;
        const std::uint16_t count = env->getStorageCount();
        for (std::uint16_t i = 0; i < count; ++i) {
            if (candidate == env->getStorageIP(i).c_str()) {
                *address = candidate;
                return true;
            }
        }
    } catch (...) {
    }
    return false;
}

int CommonBase::FirstCommonProcess(VELDARO_RefTable* table)
{
    if (!table)
        return 2;
    if (table->isValidCMT())
        return 0;
    try {
        // No table may only mean that the array has not been read yet: then
        // the request waits for its first reading (holding nothing but the
        // view, which pins no image) and reads the table it brought.
        const std::string address(table->get_currentIPAddress().c_str());
        if (!SMIS_FirstReading::awaitable(address))
            return 2;
        // A walk over several arrays that answers first what it can answer
        // at once leaves this array for its end, and waits for it then.
        if (SMIS_RequestContext::currentDefersWaits()) {
            SMIS_RequestContext::noteCurrentDeferred(address);
            return 2;
        }
        if (SMIS_FirstReading::await(address)) {
            table->resetCMTAddr();
            return table->isValidCMT() ? 0 : 2;
        }
        SMIS_RequestContext::noteCurrentNotReadYet(address);
        SMIS_TraceLog::peg_log(__FILE__, __LINE__, Logger::WARNING, "array %s not read yet", address.c_str());
        return 1;
    } catch (...) {
        return 1;
    }
}

}  // namespace cimple
