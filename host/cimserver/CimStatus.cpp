#include "CimStatus.h"

#include <cimple/Provider.h>

#include "SMIS_RequestContext.h"
#include "SMIS_UnansweredCommand.h"

namespace cimserver {

CimError error_of_provider_status(int status, const std::string& provider)
{
    using namespace cimple;
    const std::string from = " (provider " + provider + ", status " + std::to_string(status) + ")";
    // Said even while the server stops: a client told only "stopping" would
    // take it that nothing was done.
    if (status == SMIS_UnansweredCommand::MODIFY_INSTANCE_UNANSWERED)
        return {CIM_ERR_FAILED, "the command was sent to the array and its answer never came: the array may have "
                                "carried it out" + from};
    if (status != 0 && SMIS_RequestContext::stopping())
        // The server's stop cut the provider's work short (its waits on the
        // arrays end): what it answered says nothing about the instance.
        return {CIM_ERR_FAILED, "the server is stopping: the request was not carried to its end" + from};
    // An array the answer needed had not been read yet: it is configured,
    // so neither "not found" nor a bare failure is true of it.
    const std::string unread = status != 0 ? SMIS_RequestContext::currentNotReadYet() : std::string();
    const auto or_unread = [&](CimError plain) -> CimError {
        if (unread.empty())
            return plain;
        return {CIM_ERR_FAILED, "array " + unread + " not read yet" + from};
    };
    switch (status) {
    case 0:
        return {0, ""};
    case GET_INSTANCE_NOT_FOUND:
    case DELETE_INSTANCE_NOT_FOUND:
    case MODIFY_INSTANCE_NOT_FOUND:
        return or_unread({CIM_ERR_NOT_FOUND, "instance not found" + from});
    case GET_INSTANCE_UNSUPPORTED:
    case CREATE_INSTANCE_UNSUPPORTED:
    case DELETE_INSTANCE_UNSUPPORTED:
    case MODIFY_INSTANCE_UNSUPPORTED:
    case ENUM_ASSOCIATOR_NAMES_UNSUPPORTED:
    case ENUM_REFERENCES_UNSUPPORTED:
    case ENUM_ASSOCIATORS_UNSUPPORTED:
    case INVOKE_METHOD_UNSUPPORTED:
        return {CIM_ERR_NOT_SUPPORTED, "operation not supported" + from};
    case CREATE_INSTANCE_DUPLICATE:
        return {CIM_ERR_ALREADY_EXISTS, "instance already exists" + from};
    case MODIFY_INSTANCE_INVALID_PARAMETER:
        return {CIM_ERR_INVALID_PARAMETER, "modification rejected" + from};
    default:
        return or_unread({CIM_ERR_FAILED, "operation failed" + from});
    }
}

} // namespace cimserver
