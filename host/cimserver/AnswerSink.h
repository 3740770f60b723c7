// Where the text of an operation's answer goes while it is written. The
// operations append to text() and call piece_done() after each whole piece
// (an instance, a name); a sink that streams may send the text so far at
// those points and start over with an empty text, so an answer never needs
// to be held whole.
#ifndef HOST_CIMSERVER_ANSWER_SINK_H
#define HOST_CIMSERVER_ANSWER_SINK_H

#include "AnswerText.h"

#include <cstddef>

namespace cimserver {

class AnswerSink {
public:
    virtual ~AnswerSink() = default;

    AnswerText& text() { return _text; }

    // The text so far ends with whole pieces.
    void piece_done()
    {
        offer();
        _piece_end = _text.size();
    }
    // True once part of the answer has been sent: what was sent stays.
    bool started() const { return _started; }
    // True once the client can no longer take the answer (it went away or
    // stopped reading): whatever is written from then on is thrown away.
    virtual bool abandoned() const { return false; }
    // Drops what follows the last whole piece.
    void drop_partial() { _text.resize(_piece_end); }
    // The text grew by a piece that is not offered yet (the writer holds
    // it back for now): a sink may give the text more room at once, so that
    // it does not grow by copying itself. The text stays as it is.
    virtual void grew() {}
    // Many pieces are likely to follow (the instances of an association
    // request, each some kilobytes): a sink may give the text a part's room
    // now from what it keeps, so that it does not grow by copying itself on
    // the way there. The text stays as it is.
    virtual void expect_pieces() {}
    // The request is about to wait (on an array): a sink that streams may
    // send the whole pieces written so far now. Nothing by default.
    virtual void send_so_far() {}

protected:
    // May send the text and clear it (setting _started). Nothing by default:
    // the answer is kept whole.
    virtual void offer() {}

    AnswerText _text;
    std::size_t _piece_end = 0;
    bool _started = false;
};

} // namespace cimserver

#endif
