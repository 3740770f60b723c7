#pragma once
// Builds the ends of an index walk (pools by RAID group, SDPV entry, ...)
// through their resource on one view: whole where the request may hand them
// on (Association_Parent_Frame::wholeFarEnds()), from their keys alone where
// the resource can and they are only ever written as references. A
// resource that builds neither on a view nor from keys builds each end on a
// view of its own, as createInstance(out, index) does.
//
//   Indexed_End_Builder<VELDARO_SDPVPool, VELDARO_SDPVPool_Resource> ends(frame, pools);
//   eachEnd<VELDARO_SDPVPool>(range, [&](int i) { return ends(i); }, body);  // its view, opened at the first build
//   auto pool = ends.on(table, index);  // the caller's view

#include <optional>

#include "Association_End.h"
#include "Association_Parent_Frame.h"
#include "VELDARO_RefTable.h"

namespace cimple {

template <class Model, class Resource>
class Indexed_End_Builder {
public:
    static constexpr bool ON_VIEW =
        requires(Resource& r, Model*& out, const VELDARO_RefTable& table) { r.createInstance(out, 0, table); };
    static constexpr bool KEYS =
        requires(Resource& r, Model*& out, const VELDARO_RefTable& table) { r.createKeys(out, 0, table); };

    Indexed_End_Builder(const Association_Parent_Frame& frame, Resource& resource)
        : _frame(frame), _resource(resource), _whole(frame.wholeFarEnds())
    {
    }
    Indexed_End_Builder(const Indexed_End_Builder&) = delete;
    Indexed_End_Builder& operator=(const Indexed_End_Builder&) = delete;

    // The end of index i on the builder's view.
    Association_End<Model> operator()(int i)
    {
        if constexpr (!ON_VIEW && !KEYS) {
            return Association_End<Model>::build(_resource, i);
        } else {
            if (!_view)
                _view.emplace(_frame.storage().c_str());
            return on(*_view, i);
        }
    }

    // The end of index i on the caller's view.
    Association_End<Model> on(const VELDARO_RefTable& table, int i)
    {
        return Association_End<Model>::with([&](Model*& out) {
            if constexpr (KEYS)
                if (!_whole)
                    return _resource.createKeys(out, i, table);
            if constexpr (ON_VIEW)
                return _resource.createInstance(out, i, table);
            else
                return _resource.createInstance(out, i);
        });
    }

private:
    const Association_Parent_Frame& _frame;
    Resource& _resource;
    const bool _whole;
    std::optional<VELDARO_RefTable> _view;
};

}  // namespace cimple
