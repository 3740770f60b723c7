// Whether the enumeration of an association running on this thread must
// hand over its ends whole.
//
// An enumeration's associations are written with their ends as references,
// so a provider may build those ends from their keys alone. The one
// exception is the adapter answering associators for a source its provider
// cannot answer for: it enumerates the association and hands on the far
// ends it finds as the answer's instances. It opens a Whole_Ends_Scope
// around that enumeration.
#ifndef CIMPLE_WHOLE_ENDS_H
#define CIMPLE_WHOLE_ENDS_H

namespace cimple {

class Whole_Ends_Scope {
public:
    Whole_Ends_Scope();
    ~Whole_Ends_Scope();
    Whole_Ends_Scope(const Whole_Ends_Scope&) = delete;
    Whole_Ends_Scope& operator=(const Whole_Ends_Scope&) = delete;

    // True inside a scope on this thread.
    static bool active();

private:
    bool _outer;
};

} // namespace cimple

#endif
