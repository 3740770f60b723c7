#pragma once
// What one array of a Deferring_Walk hands over, held back while the walk
// may still drop it (the array may be deferred), then handed on.
//
// The stage holds at most LIMIT instances: when an array builds more
// without meeting a deferral, they are handed on and the rest of the array
// is built in place (Deferring_Walk::buildInPlace), so that a large array
// streams as it is built and a request never holds more than LIMIT
// instances back. While the walk does not defer (outside a request, in a
// nested walk, for the arrays deferred before) every instance passes
// straight through.

#include <cimple/cimple.h>

#include <cstddef>
#include <vector>

#include "Deferring_Walk.h"

namespace cimple {

template <class Model>
class Staged_Instances {
public:
    static constexpr std::size_t LIMIT = 100;

    Staged_Instances(Deferring_Walk& walk, Enum_Instances_Handler<Model>* out)
        : _walk(walk), _out(out), _handler(&Staged_Instances::take, this)
    {
    }
    ~Staged_Instances() { drop(); }
    Staged_Instances(const Staged_Instances&) = delete;
    Staged_Instances& operator=(const Staged_Instances&) = delete;

    // The handler the array's build hands its instances to.
    Enum_Instances_Handler<Model>* handler() { return &_handler; }

    // Hands on what is held, in the order it came.
    void publish()
    {
        std::vector<Model*> held;
        held.swap(_held);
        for (Model* instance : held)
            _out->handle(instance);
    }
    // Forgets what is held.
    void drop()
    {
        for (Model* instance : _held)
            destroy(instance);
        _held.clear();
    }

private:
    static bool take(Instance* instance, Enum_Instances_Status, void* data)
    {
        auto* self = static_cast<Staged_Instances*>(data);
        if (!instance)
            return true;
        Model* model = static_cast<Model*>(instance);
        if (!self->_walk.deferring())
            return self->_out->handle(model);
        if (self->_walk.visitDeferred()) {
            // The array is built again later: this one is not handed on.
            destroy(model);
            return true;
        }
        try {
            self->_held.push_back(model);
        } catch (...) {
            destroy(model);
            return false;
        }
        if (self->_held.size() >= LIMIT) {
            self->publish();
            self->_walk.buildInPlace();
        }
        return true;
    }

    Deferring_Walk& _walk;
    Enum_Instances_Handler<Model>* _out;
    Enum_Instances_Handler<Model> _handler;
    std::vector<Model*> _held;
};

}  // namespace cimple
