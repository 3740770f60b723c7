// Default privileges: a list pair, one instance per port in default view.

#include "VELDARO_DefaultAuthorizedPrivilege_Provider.h"

#include "Element_List_Traits.h"
#include "Instance_Provider_Frame.h"
#include "VELDARO_DefaultAuthorizedPrivilege_Resource.h"

namespace cimple {

namespace {

using Frame = Element_List_Traits<VELDARO_DefaultAuthorizedPrivilege, VELDARO_DefaultAuthorizedPrivilege_Resource, &VELDARO_DefaultAuthorizedPrivilege_Resource::createDefaultAuthorizedPrivilege>;

// A get builds the array's list and takes the privilege of the key; an
// enumeration hands each privilege on as it is built (indexed pair), so
// that the texts of one are freed before the next is made.
struct Each_Frame {
    using Model = VELDARO_DefaultAuthorizedPrivilege;

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        try {
            VELDARO_DefaultAuthorizedPrivilege_Resource(address).createEach(
                table, [&](Model* made) { Instance_Provider_Frame::deliver(handler, made); });
            return Instance_Provider_Frame::BUILD_OK;
        } catch (...) {
            Instance_Provider_Frame::logBuildFailure(__FILE__, __LINE__);
            return Instance_Provider_Frame::BUILD_ERROR;
        }
    }
};

}  // namespace

VELDARO_DefaultAuthorizedPrivilege_Provider::VELDARO_DefaultAuthorizedPrivilege_Provider() {}

VELDARO_DefaultAuthorizedPrivilege_Provider::~VELDARO_DefaultAuthorizedPrivilege_Provider() {}

Get_Instance_Status VELDARO_DefaultAuthorizedPrivilege_Provider::get_instance(const VELDARO_DefaultAuthorizedPrivilege* model, VELDARO_DefaultAuthorizedPrivilege*& instance)
{
    return Instance_Provider_Frame::listGet<Frame>(model, instance);
}

Enum_Instances_Status VELDARO_DefaultAuthorizedPrivilege_Provider::enum_instances(const VELDARO_DefaultAuthorizedPrivilege* model,
                                                           Enum_Instances_Handler<VELDARO_DefaultAuthorizedPrivilege>* handler)
{
    return Instance_Provider_Frame::indexedEnum<Each_Frame>(model, handler);
}

}  // namespace cimple
