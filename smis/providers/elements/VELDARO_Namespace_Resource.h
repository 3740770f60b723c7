#pragma once
// Builds VELDARO_Namespace: two fixed instances, the name space in which the
// array classes live ("/root/kestris") and the interop name space ("interop").

#include <cimple/cimple.h>

#include "Element_List_Resource.h"
#include "VELDARO_Namespace.h"

namespace cimple {

class VELDARO_Namespace_Resource : public Element_Fixed_Set_Resource<VELDARO_Namespace> {
public:
    VELDARO_Namespace_Resource() = default;

    // Returns 0.
    int createNamespace();
};

}  // namespace cimple
