// Non-template part of the instance provider frame: the storage address of a
// get request and the failure records.

#include "Instance_Provider_Frame.h"

#include "SMIS_TraceLog.h"

#include <string>

namespace cimple {

// Returns true only when address exactly equals one entry of the configured array list. An empty
// address, or a configuration that cannot be read, gives false, so the caller answers "not found"
// rather than opening a table.
bool Instance_Provider_Frame::isConfiguredStorage(const String& address)
{
    // The empty case is settled here, before the configuration is read at all.
    if (address.size() == 0)
        return false;
    Array<String> addresses;
    if (!CommonBase::get_storage_iplist(addresses))
        return false;
    for (size_t i = 0; i < addresses.size(); ++i)
        if (addresses[i] == address)
            return true;
    return false;
}

bool Instance_Provider_Frame::storageFromSystemName(const Property<String>& systemName, String& address)
{
    // The address names cache files and locks: only a configured one is
    // served, anything else is "not found" before any table is opened.
    if (systemName.null || !isConfiguredStorage(systemName.value))
        return false;
    address = systemName.value;
    return true;
}

// Asks get_storage_ip to find an address within the key's text, then accepts it only if that
// address is configured too. address is written only on success, so on false the caller's value is
// left as it was.
bool Instance_Provider_Frame::storageFromKeySuffix(const Property<String>& key, String& address)
{
    if (key.null)
        return false;
    String found;
    if (!CommonBase::get_storage_ip(&key.value, &found) || !isConfiguredStorage(found))
        return false;
    address = found;
    return true;
}

// Walks the class's features and looks only at key properties that are single strings. A
// SystemName that is a configured address ends the search at once. Otherwise the InstanceID or Tag
// key seen last is tried after the loop. Example: SystemName "N" (not configured) and a configured
// address in InstanceID: the first test fails, and the suffix key decides.
bool Instance_Provider_Frame::storageNamedByKey(const Instance* model, String& address)
{
    const Meta_Class* meta = model ? model->meta_class : nullptr;
    if (!meta)
        return false;
    const Property<String>* suffixKey = nullptr;
    for (size_t i = 0; i < meta->num_meta_features; ++i) {
        const Meta_Feature* feature = meta->meta_features[i];
        if (!(feature->flags & CIMPLE_FLAG_KEY) || !(feature->flags & CIMPLE_FLAG_PROPERTY))
            continue;
        // The cast holds because the PROPERTY flag was checked above. A nonzero subscript marks an
        // array property, which has no single address to give.
        const auto* property = reinterpret_cast<const Meta_Property*>(feature);
        if (property->type != STRING || property->subscript != 0)
            continue;
        // offset is where the property lies within the instance, so value points into model
        // itself.
        const auto* value = reinterpret_cast<const Property<String>*>(reinterpret_cast<const char*>(model) +
                                                                       property->offset);
        const std::string name(feature->name);
        // A SystemName that is not configured does not end the walk, so a later InstanceID or Tag
        // key can still name the array.
        if (name == "SystemName" && storageFromSystemName(*value, address))
            return true;
        // When a class has both keys, the later one in feature order is the one used.
        if (name == "InstanceID" || name == "Tag")
            suffixKey = value;
    }
    return suffixKey && storageFromKeySuffix(*suffixKey, address);
}

void Instance_Provider_Frame::logBuildFailure(const char* file, unsigned line)
{
    SMIS_TraceLog::peg_error_log(file, line, Logger::WARNING, "Generation of Instance went wrong.");
}

// Returns BUILD_ERROR so that a build can log and fail in one statement: return
// failChannelBusy(__FILE__, __LINE__).
int Instance_Provider_Frame::failChannelBusy(const char* file, unsigned line)
{
    SMIS_TraceLog::peg_error_log(file, line, Logger::WARNING,
                                 "The array's command channel stayed busy and no earlier status is kept: not answered");
    return BUILD_ERROR;
}

void Instance_Provider_Frame::logProviderFailure(const char* file, unsigned line)
{
    SMIS_TraceLog::peg_error_log(file, line, Logger::WARNING, "Abnormalities occurred in Instance Provider.");
}

}  // namespace cimple
