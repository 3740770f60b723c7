// The text of instances and instance names as one writer writes them in
// turn: values of every kind and their edges, null scalars and arrays, and
// text that needs escaping, where one instance is null the other is not
// (a writer keeps fixed texts and value room from one instance to the next);
// and the same from writers on several threads that share the class texts
// of one store, each writer meeting the class made by another.
#include "ClassTexts.h"
#include "CimXmlWriter.h"
#include "Test_Schema.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace cimserver {
namespace {

using namespace cimple;

struct Owned {
    Test_Derived* inst = Test_Derived::create();
    ~Owned() { destroy(inst); }
};

// Two instances, one null where the other is not, and their texts.
struct Samples {
    Owned full;
    Owned sparse;
    std::string a_text, b_text, a_name, b_name;
    Samples();

    // Writes each instance and its name twice in turn; what differs from
    // the expected texts is reported with the writer's label.
    void check(CimXmlWriter& w, const std::string& label) const;
};

Samples::Samples()
{
    Test_Derived* a = full.inst;
    a->Name.set("x<y&'\"\x01");
    a->Count.set(std::numeric_limits<uint16>::max());
    a->Tags.clear();
    a->State.clear();
    a->Enabled.set(true);
    Datetime when;
    EXPECT_TRUE(when.set("20261212144416.123456-060"));
    a->When.set(when);
    a->Letter.set(char16(0x20AC));
    a->Big.set(std::numeric_limits<sint64>::min());
    a->Ratio.set(-0.1);
    Array<uint64> sizes;
    sizes.append(0);
    sizes.append(std::numeric_limits<uint64>::max());
    a->Sizes.set(sizes);

    Test_Derived* b = sparse.inst;
    b->Name.set("");
    b->Count.clear();
    Array<String> tags;
    tags.append("a&b");
    b->Tags.set(tags);
    b->State.set(7);
    b->Enabled.clear();
    b->When.clear();
    b->Letter.clear();
    b->Big.set(0);
    b->Ratio.clear();
    b->Sizes.set(Array<uint64>());

    a_text =
        "<INSTANCE CLASSNAME=\"Test_Derived\">"
        "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>x&lt;y&amp;&apos;&quot;?</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Count\" TYPE=\"uint16\"><VALUE>65535</VALUE></PROPERTY>"
        "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"></PROPERTY.ARRAY>"
        "<PROPERTY NAME=\"State\" TYPE=\"uint16\"></PROPERTY>"
        "<PROPERTY NAME=\"Enabled\" TYPE=\"boolean\"><VALUE>TRUE</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"When\" TYPE=\"datetime\"><VALUE>20261212144416.123456-060</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Letter\" TYPE=\"char16\"><VALUE>\xE2\x82\xAC</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Big\" TYPE=\"sint64\"><VALUE>-9223372036854775808</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Ratio\" TYPE=\"real64\"><VALUE>-0.10000000000000001</VALUE></PROPERTY>"
        "<PROPERTY.ARRAY NAME=\"Sizes\" TYPE=\"uint64\"><VALUE.ARRAY><VALUE>0</VALUE>"
        "<VALUE>18446744073709551615</VALUE></VALUE.ARRAY></PROPERTY.ARRAY>"
        "</INSTANCE>";
    b_text =
        "<INSTANCE CLASSNAME=\"Test_Derived\">"
        "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE></VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Count\" TYPE=\"uint16\"></PROPERTY>"
        "<PROPERTY.ARRAY NAME=\"Tags\" TYPE=\"string\"><VALUE.ARRAY><VALUE>a&amp;b</VALUE></VALUE.ARRAY>"
        "</PROPERTY.ARRAY>"
        "<PROPERTY NAME=\"State\" TYPE=\"uint16\"><VALUE>7</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Enabled\" TYPE=\"boolean\"></PROPERTY>"
        "<PROPERTY NAME=\"When\" TYPE=\"datetime\"></PROPERTY>"
        "<PROPERTY NAME=\"Letter\" TYPE=\"char16\"></PROPERTY>"
        "<PROPERTY NAME=\"Big\" TYPE=\"sint64\"><VALUE>0</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Ratio\" TYPE=\"real64\"></PROPERTY>"
        "<PROPERTY.ARRAY NAME=\"Sizes\" TYPE=\"uint64\"><VALUE.ARRAY></VALUE.ARRAY></PROPERTY.ARRAY>"
        "</INSTANCE>";
    a_name = "<INSTANCENAME CLASSNAME=\"Test_Derived\"><KEYBINDING NAME=\"Name\">"
                               "<KEYVALUE VALUETYPE=\"string\">x&lt;y&amp;&apos;&quot;?</KEYVALUE></KEYBINDING>"
                               "</INSTANCENAME>";
    b_name = "<INSTANCENAME CLASSNAME=\"Test_Derived\"><KEYBINDING NAME=\"Name\">"
                               "<KEYVALUE VALUETYPE=\"string\"></KEYVALUE></KEYBINDING></INSTANCENAME>";
}

void Samples::check(CimXmlWriter& w, const std::string& label) const
{
    for (int round = 0; round < 2; round++) {
        for (const auto& [inst, text, name] :
             {std::tuple{full.inst, a_text, a_name}, std::tuple{sparse.inst, b_text, b_name}}) {
            w.out().clear();
            w.instance(inst, PropertyFilter{});
            EXPECT_EQ(w.out().view(), text) << label << " round " << round;
            w.out().clear();
            w.instance_name(inst);
            EXPECT_EQ(w.out().view(), name) << label << " round " << round;
        }
    }
}

TEST(InstanceText, ValuesNullsAndEscapesAsWrittenOneInstanceAfterAnother)
{
    const Samples samples;
    CimXmlWriter w("host", "root/test");
    samples.check(w, "own texts");
}

// Long values, with and without characters to replace, up to and past the
// most room the writer asks of the answer's buffer for one value (beyond it
// the value is appended as it is escaped): the text is the same as for
// short ones.
TEST(InstanceText, LongValuesAreWrittenWhole)
{
    const Samples samples;
    CimXmlWriter w("host", "root/test");
    const std::string short_value = "<VALUE>x&lt;y&amp;&apos;&quot;?</VALUE>";
    const size_t at = samples.a_text.find(short_value);
    ASSERT_NE(at, std::string::npos);
    for (size_t length : {1000, 1364, 1366, 1400, 8200, 10880, 10940, 20000}) {
        for (const char* unit : {"abcdefgh", "a<b&c'\"\x01"}) {
            std::string value;
            while (value.size() < length)
                value += unit;
            value.resize(length);
            samples.full.inst->Name.set(value.c_str());
            std::string expected = samples.a_text;
            expected.replace(at, short_value.size(), "<VALUE>" + CimXmlWriter::escape(value) + "</VALUE>");
            w.out().clear();
            w.out() += "before";
            w.instance(samples.full.inst, PropertyFilter{});
            EXPECT_EQ(w.out().view(), "before" + expected) << length << " of " << unit;

            // The same values as an array's.
            const std::string short_tags = "<VALUE.ARRAY><VALUE>a&amp;b</VALUE></VALUE.ARRAY>";
            const std::string value_text = "<VALUE>" + CimXmlWriter::escape(value) + "</VALUE>";
            Array<String> tags;
            tags.append(value.c_str());
            tags.append("a&b");
            tags.append(value.c_str());
            samples.sparse.inst->Tags.set(tags);
            expected = samples.b_text;
            expected.replace(expected.find(short_tags), short_tags.size(),
                             "<VALUE.ARRAY>" + value_text + "<VALUE>a&amp;b</VALUE>" + value_text + "</VALUE.ARRAY>");
            w.out().clear();
            w.out() += "before";
            w.instance(samples.sparse.inst, PropertyFilter{});
            EXPECT_EQ(w.out().view(), "before" + expected) << length << " of " << unit << " in an array";
        }
    }
}

// Short texts are looked at sixteen bytes at once: a character that needs
// a replacement is found at every place of texts up to and past sixteen
// bytes, in text and char16 properties alike.
TEST(InstanceText, EveryCharacterOfShortTextsIsEscapedWherever)
{
    Owned o;
    CimXmlWriter w("host", "root/test");
    const std::string open = "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>";
    for (const char special : std::string("<>&\"'\x01\x1f")) {
        for (size_t length = 1; length <= 34; length++) {
            for (size_t at = 0; at < length; at++) {
                std::string text(length, 'a');
                text[at] = special;
                o.inst->Name.set(text.c_str());
                w.out().clear();
                w.instance(o.inst, PropertyFilter{});
                const std::string expected = open + CimXmlWriter::escape(text) + "</VALUE></PROPERTY>";
                ASSERT_NE(w.out().view().find(expected), std::string::npos) << length << " " << at << " " << int(special);
            }
        }
        o.inst->Letter.set(char16(static_cast<uint16>(static_cast<unsigned char>(special))));
        w.out().clear();
        w.instance(o.inst, PropertyFilter{});
        EXPECT_NE(w.out().view().find("TYPE=\"char16\"><VALUE>" + CimXmlWriter::escape(std::string(1, special)) + "</VALUE>"),
                  std::string::npos)
            << int(special);
    }
}

TEST(InstanceText, WritersOnSeveralThreadsShareOneStoresClassTexts)
{
    const Samples samples;
    ClassTexts store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&samples, &store, t] {
            for (int writer = 0; writer < 50; writer++) {
                CimXmlWriter w("host", "root/test", &store);
                samples.check(w, "thread " + std::to_string(t) + " writer " + std::to_string(writer));
            }
        });
    for (auto& thread : threads)
        thread.join();
}

// An association's ends, as references in its instance and as the keys of
// its name: local paths to a client, whole ones (with the host) otherwise,
// each end in its own name space or the request's; a null end is an empty
// reference in the instance and no key binding in the name. Written one
// after the other into one growing answer, so that ends cross the room the
// text had; the name and the instance written in turn, and together (the
// ends' texts of the name copied into the instance).
TEST(InstanceText, AssociationEndsAsLocalAndWholePaths)
{
    Test_Base* antecedent = Test_Base::create();
    antecedent->Name.set("a<b");
    Test_Derived* dependent = Test_Derived::create();
    dependent->Name.set("d");
    dependent->__name_space = "roof/test"; // as long as the request's
    Test_Link* link = Test_Link::create();
    link->Antecedent = antecedent;
    link->Dependent = dependent;
    link->Weight.set(5);
    Test_Link* half = Test_Link::create();
    half->Antecedent = static_cast<Test_Base*>(clone(antecedent));
    half->Weight.clear();

    const std::string base_name = "<INSTANCENAME CLASSNAME=\"Test_Base\"><KEYBINDING NAME=\"Name\">"
                                  "<KEYVALUE VALUETYPE=\"string\">a&lt;b</KEYVALUE></KEYBINDING></INSTANCENAME>";
    const std::string derived_name = "<INSTANCENAME CLASSNAME=\"Test_Derived\"><KEYBINDING NAME=\"Name\">"
                                     "<KEYVALUE VALUETYPE=\"string\">d</KEYVALUE></KEYBINDING></INSTANCENAME>";
    const std::string request_ns = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"></NAMESPACE>"
                                   "<NAMESPACE NAME=\"test\"></NAMESPACE></LOCALNAMESPACEPATH>";
    const std::string other_ns = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"roof\"></NAMESPACE>"
                                 "<NAMESPACE NAME=\"test\"></NAMESPACE></LOCALNAMESPACEPATH>";
    auto local = [](const std::string& ns, const std::string& name) {
        return "<VALUE.REFERENCE><LOCALINSTANCEPATH>" + ns + name + "</LOCALINSTANCEPATH></VALUE.REFERENCE>";
    };
    auto whole = [](const std::string& ns, const std::string& name) {
        return "<VALUE.REFERENCE><INSTANCEPATH><NAMESPACEPATH><HOST>h&amp;st</HOST>" + ns + "</NAMESPACEPATH>" +
               name + "</INSTANCEPATH></VALUE.REFERENCE>";
    };
    const std::string open_a = "<PROPERTY.REFERENCE NAME=\"Antecedent\" REFERENCECLASS=\"Test_Base\">";
    const std::string open_d = "<PROPERTY.REFERENCE NAME=\"Dependent\" REFERENCECLASS=\"Test_Derived\">";
    const std::string close = "</PROPERTY.REFERENCE>";
    const std::string weight = "<PROPERTY NAME=\"Weight\" TYPE=\"uint32\"><VALUE>5</VALUE></PROPERTY>";
    const std::string null_weight = "<PROPERTY NAME=\"Weight\" TYPE=\"uint32\"></PROPERTY>";

    for (const auto references : {CimXmlWriter::References::LOCAL, CimXmlWriter::References::FULL})
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "together" : "in turn");
        const auto ref = references == CimXmlWriter::References::LOCAL ? +local : +whole;
        const std::string a = ref(request_ns, base_name);
        const std::string d = ref(other_ns, derived_name);
        const std::string expected =
            "<INSTANCENAME CLASSNAME=\"Test_Link\"><KEYBINDING NAME=\"Antecedent\">" + a +
            "</KEYBINDING><KEYBINDING NAME=\"Dependent\">" + d + "</KEYBINDING></INSTANCENAME>" +
            "<INSTANCE CLASSNAME=\"Test_Link\">" + open_a + a + close + open_d + d + close + weight + "</INSTANCE>" +
            "<INSTANCENAME CLASSNAME=\"Test_Link\"><KEYBINDING NAME=\"Antecedent\">" + a +
            "</KEYBINDING></INSTANCENAME>" + "<INSTANCE CLASSNAME=\"Test_Link\">" + open_a + a + close + open_d +
            close + null_weight + "</INSTANCE>";
        CimXmlWriter w("h&st", "root/test", nullptr, references);
        constexpr int ROUNDS = 300;
        for (int round = 0; round < ROUNDS; round++)
            for (const Test_Link* l : {link, half}) {
                if (together) {
                    w.name_and_instance(l, PropertyFilter{}, false);
                    continue;
                }
                w.instance_name(l);
                w.instance(l, PropertyFilter{});
            }
        ASSERT_EQ(w.out().view().substr(0, expected.size()), expected);
        ASSERT_EQ(w.out().size(), ROUNDS * expected.size());
        for (int round = 0; round < ROUNDS; round++)
            ASSERT_EQ(w.out().view().substr(round * expected.size(), expected.size()), expected) << round;
        w.out().clear();
        w.inner_reference(dependent);
        EXPECT_EQ(w.out().view(), d);
        // A key of the same size, changed since the end was last written.
        dependent->Name.set("e");
        w.out().clear();
        w.inner_reference(dependent);
        std::string e = d;
        e.replace(e.find(">d<"), 3, ">e<");
        EXPECT_EQ(w.out().view(), e);
        dependent->Name.set("d");
    }
    destroy(link);
    destroy(half);
}

// Written together, an association's name and instance are the same text
// as written in turn: as a path, with an end whose reference is longer than
// the room one value may ask, with an end the filter leaves out, and with
// one instance at both ends.
TEST(InstanceText, NameAndInstanceTogetherAsInTurn)
{
    Test_Base* antecedent = Test_Base::create();
    const std::string long_key = std::string(70000, '&') + "end";
    antecedent->Name.set(long_key.c_str());
    Test_Derived* dependent = Test_Derived::create();
    dependent->Name.set("d");
    Test_Link* link = Test_Link::create();
    link->Antecedent = antecedent;
    link->Dependent = dependent;
    link->Weight.set(5);
    Test_Link* loop = Test_Link::create();
    loop->Antecedent = static_cast<Test_Base*>(clone(dependent));
    loop->Dependent = static_cast<Test_Derived*>(clone(dependent));
    const PropertyFilter all;
    PropertyFilter without_antecedent;
    without_antecedent.all = false;
    without_antecedent.names = {"dependent", "weight"};
    for (const auto references : {CimXmlWriter::References::LOCAL, CimXmlWriter::References::FULL})
        for (const Test_Link* l : {link, loop})
            for (const PropertyFilter* filter : {&all, static_cast<const PropertyFilter*>(&without_antecedent)})
                for (const bool as_path : {false, true}) {
                    CimXmlWriter in_turn("host", "root/test", nullptr, references);
                    CimXmlWriter together("host", "root/test", nullptr, references);
                    for (int round = 0; round < 2; round++) {
                        if (as_path)
                            in_turn.instance_path(l);
                        else
                            in_turn.instance_name(l);
                        in_turn.instance(l, *filter);
                        together.name_and_instance(l, *filter, as_path);
                    }
                    EXPECT_EQ(together.out().view(), in_turn.out().view())
                        << (references == CimXmlWriter::References::LOCAL ? "local " : "whole ")
                        << (l == link ? "long end " : "one instance at both ends ") << (filter == &all ? "all " : "filtered ")
                        << (as_path ? "path" : "name");
                }
    destroy(link);
    destroy(loop);
}

} // namespace
} // namespace cimserver
