// FC ports: a list pair over the CA port tables.

#include "VELDARO_FCPort_Provider.h"

#include "Instance_Provider_Frame.h"
#include "VELDARO_FCPort_Resource.h"

namespace cimple {

namespace {

// A get builds the array's list and takes the port of the keys; an
// enumeration hands each port on as it is built (indexed pair), so that
// the texts and lists of one are freed before the next is made.
struct FCPort_Frame {
    using Model = VELDARO_FCPort;
    using Builder = VELDARO_FCPort_Resource;
    static int build(Builder& builder) { return builder.createFCPort(); }
    static Array<Model*>& list(Builder& builder) { return builder.instances(); }

    static int enumAll(const String& address, const VELDARO_RefTable& table, Enum_Instances_Handler<Model>* handler)
    {
        Builder builder(address);
        return builder.createEach(table, [&](Model* made) { Instance_Provider_Frame::deliver(handler, made); });
    }
};

}  // namespace

VELDARO_FCPort_Provider::VELDARO_FCPort_Provider() {}

VELDARO_FCPort_Provider::~VELDARO_FCPort_Provider() {}

Get_Instance_Status VELDARO_FCPort_Provider::get_instance(const VELDARO_FCPort* model, VELDARO_FCPort*& instance)
{
    return Instance_Provider_Frame::listGet<FCPort_Frame>(model, instance);
}

Enum_Instances_Status VELDARO_FCPort_Provider::enum_instances(const VELDARO_FCPort* model, Enum_Instances_Handler<VELDARO_FCPort>* handler)
{
    return Instance_Provider_Frame::indexedEnum<FCPort_Frame>(model, handler);
}

}  // namespace cimple
