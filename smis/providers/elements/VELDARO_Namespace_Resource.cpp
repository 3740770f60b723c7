// The name spaces of the object manager: "/root/kestris", where the arrays
// live, and "interop", where the server describes itself.

#include "VELDARO_Namespace_Resource.h"

#include "VELDARO_System_Resource.h"

namespace cimple {

namespace {

VELDARO_Namespace* newNamespace(const char* name)
{
    VELDARO_Namespace* made = Instance_Provider_Frame::newInstance<VELDARO_Namespace>();
    made->Caption.set("Namespace");
    made->Description.set("Namespace");
    made->ElementName.set(name);
    made->Name.set(name);
    made->CreationClassName.set("VELDARO_Namespace");
    made->SystemCreationClassName.set("VELDARO_System");
    made->SystemName.set(VELDARO_System_Resource::SERVER_NAME);
    made->ObjectManagerCreationClassName.set("VELDARO_ObjectManager");
    made->ObjectManagerName.set(VELDARO_System_Resource::SERVER_NAME);
    made->ClassType.set(2);
    made->ClassTypeVersion.set("2.18.1");
    return made;
}

}  // namespace

int VELDARO_Namespace_Resource::createNamespace()
{
    Auto_Mutex lock(_mutex);
    _list.append(newNamespace("/root/kestris"));
    // The interop name space, named as clients name it: a client that
    // discovers the server's name spaces from this class finds the one it
    // asked in among them.
    _list.append(newNamespace("interop"));
    return 0;
}

}  // namespace cimple
