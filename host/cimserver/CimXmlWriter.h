// Writes CIM-XML: classes, instances, instance names and paths, and the
// message envelope of responses. Every element gets an explicit end tag and
// an empty text is written as <VALUE></VALUE>, which is what clients that
// reject self-closing elements need.
#ifndef HOST_CIMSERVER_CIM_XML_WRITER_H
#define HOST_CIMSERVER_CIM_XML_WRITER_H

#include "AnswerText.h"
#include "CimStatus.h"
#include "ClassTexts.h"
#include "ValueText.h"

#include <cimple/cimple.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cimserver {

class Staged;

// Property names to write (compared without regard to case); an absent list
// means every property. A filter serves one request at a time: what it keeps
// of a class is resolved on the class's first instance and remembered.
struct PropertyFilter {
    bool all = true;
    std::vector<std::string> names;
    bool includes(const char* name) const;
    // For each feature of the class, by index, whether the filter keeps it.
    const std::vector<bool>& kept_features(const cimple::Meta_Class* mc) const;

private:
    mutable std::vector<std::pair<const cimple::Meta_Class*, std::vector<bool>>> _resolved;
};

// How a class is written: LocalOnly, IncludeQualifiers and
// IncludeClassOrigin of the class operations, and GetClass's PropertyList
// (the properties and references written; methods are always written).
struct ClassOptions {
    bool local_only = true;
    bool include_qualifiers = true;
    bool include_class_origin = false;
    PropertyFilter properties;
};

class CimXmlWriter {
public:
    // host: the host name written into instance paths; name_space: the name
    // space of the request, used for instances that carry none. The writer
    // appends to out when given, to a text of its own otherwise. The texts
    // of the classes it writes come from texts when given (kept there for
    // later writers), else are made for this writer alone.
    //
    // How references inside instances and instance names are written: whole
    // paths (FULL: an indication a listener receives names the server), or
    // as local paths (LOCAL: an answer to a client, which resolves the
    // missing host as the server it asks).
    enum class References { FULL, LOCAL };
    CimXmlWriter(std::string host, std::string name_space, ClassTexts* texts = nullptr,
                 References references = References::FULL);
    CimXmlWriter(std::string host, std::string name_space, AnswerText& out, ClassTexts* texts = nullptr,
                 References references = References::FULL);
    CimXmlWriter(const CimXmlWriter&) = delete;
    CimXmlWriter& operator=(const CimXmlWriter&) = delete;

    static std::string escape(const std::string& text);
    // Appends text to out, escaped where it needs it.
    static void append_escaped(std::string& out, std::string_view text);
    static void append_escaped(AnswerText& out, std::string_view text);
    // Writes the same bytes at `at`, which has room for six bytes per byte
    // of text; returns the end of what it wrote.
    static char* escape_into(char* at, std::string_view text);

    AnswerText& out() { return _out; }

    void class_name(const char* name);
    // A class with the qualifiers of the server's class repository.
    void class_decl(const cimple::Meta_Class* mc, const ClassOptions& options);
    void instance(const cimple::Instance* inst, const PropertyFilter& filter);
    void instance_name(const cimple::Instance* inst);
    void instance_path(const cimple::Instance* inst);
    // The instance's name (its path when as_path) and then the instance.
    // An association's name holds its references, which the instance holds
    // again as properties: each is written once and its text copied the
    // second time.
    void name_and_instance(const cimple::Instance* inst, const PropertyFilter& filter, bool as_path);
    // A reference as a method's parameter: a whole INSTANCEPATH (the ends
    // of subscriptions without a host).
    void value_reference(const cimple::Instance* inst);
    // A reference inside an instance or an instance name (a reference
    // property, a key binding): under References::LOCAL a LOCALINSTANCEPATH,
    // the target's name space and name, else as value_reference.
    void inner_reference(const cimple::Instance* inst);
    // A method's output parameter (left out when it holds no value).
    void out_parameter(const cimple::Instance* method, const cimple::Meta_Feature* mf);

    // The message envelope of a response, written around what the
    // operation writes between open_response() and close_response().
    void open_response(const std::string& id, const std::string& name, bool intrinsic);
    void close_response(bool intrinsic);
    void error(const CimError& e);

private:
    // The class's texts: those of the class met last at once, the others
    // from the recent ones, the map or the store.
    const ClassText& text_of(const cimple::Meta_Class* mc)
    {
        return mc == _last.first ? *_last.second : find_text(mc);
    }
    const ClassText& find_text(const cimple::Meta_Class* mc);

    void open_value(std::string_view text);
    template <class Out>
    static void local_name_space_path(Out& out, std::string_view ns);
    // An instance name, and a reference inside an instance or a name (as
    // inner_reference), written into the text being staged.
    void name_into(Staged& staged, const cimple::Instance* inst);
    void reference_into(Staged& staged, const cimple::Instance* target);
    // The text of a local reference before its instance name, for the name
    // space; followed by padding, so that it is copied as a class's texts.
    struct LocalOpening {
        std::string name_space;
        std::string text;
        size_t size;
    };
    const LocalOpening& local_opening(std::string_view ns);
    void reference_property(const cimple::Instance* inst, const cimple::Meta_Reference* mr, const std::string& open);
    std::string_view name_space_of(const cimple::Instance* inst) const;

    std::string _host;
    std::string _name_space;
    AnswerText _own;
    TextRoom _room;
    AnswerText& _out;
    ClassTexts _own_texts;
    ClassTexts& _texts;
    // The classes met so far, found here without the store's lock.
    std::unordered_map<const cimple::Meta_Class*, const ClassText*> _class_texts;
    // The classes met last (an association and its ends alternate), in
    // front of the map.
    static constexpr size_t RECENT = 4;
    std::pair<const cimple::Meta_Class*, const ClassText*> _recent[RECENT] = {};
    size_t _recent_next = 0;
    std::pair<const cimple::Meta_Class*, const ClassText*> _last = {};
    // By name space: the text of an instance path before its instance name.
    std::vector<std::pair<std::string, std::string>> _path_openings;
    // The same for the local references of each name space, the one met
    // last first looked at.
    std::vector<LocalOpening> _local_openings;
    size_t _last_local = 0;
    References _references;
    // The references name_and_instance() wrote in the name, by target:
    // where their text is in the answer, to be copied into the instance.
    enum class Reuse { OFF, RECORD, COPY };
    struct Written {
        const cimple::Instance* target;
        size_t at;
        size_t size;
    };
    static constexpr size_t WRITTEN = 4;
    Written _written[WRITTEN] = {};
    size_t _written_count = 0;
    Reuse _reuse = Reuse::OFF;
};

} // namespace cimserver

#endif
